// Packs the UI build output (and the game catalog) into the archive the host embeds.
//   pack_archive OUTPUT DIR=PREFIX [DIR=PREFIX ...] [--synthetic N]
// Every file under DIR becomes the key PREFIX + its path relative to DIR.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "archive_writer.hpp"
#include "core/asset_lookup.hpp"

namespace fs = std::filesystem;
using quillon::packer::ArchiveInput;

namespace {

// Binary mode stops newline translation on Windows, and the stream buffer iterators keep
// whitespace that formatted reads would skip.
std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void add_tree(const fs::path& root, std::string prefix, std::vector<ArchiveInput>& inputs) {
  if (!fs::is_directory(root)) throw std::runtime_error("not a folder: " + root.string());
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  std::vector<fs::path> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());  // a stable order makes the archive reproducible
  for (const auto& file : files) {
    // generic_string uses forward slashes on Windows too, so keys do not depend on the build
    // platform.
    const std::string relative = fs::relative(file, root).generic_string();
    const std::string key = prefix + relative;
    inputs.push_back({key, read_file(file), quillon::kind_for_file_name(key)});
  }
}

// Small JSON entries standing in for a large catalog, for the start-up benchmark.
void add_synthetic(std::size_t count, std::vector<ArchiveInput>& inputs) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string key = "/synthetic/entry-" + std::to_string(i) + ".json";
    const std::string body = R"({"entry":)" + std::to_string(i) + "}";
    inputs.push_back({key, {body.begin(), body.end()}, quillon::archive_format::ContentKind::Json});
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 3) {
      std::cerr << "usage: pack_archive OUTPUT DIR=PREFIX [DIR=PREFIX ...] [--synthetic N]\n";
      return 2;
    }
    const fs::path output = argv[1];
    std::vector<ArchiveInput> inputs;
    for (int i = 2; i < argc; ++i) {
      const std::string arg = argv[i];
      // As the last argument, without a count, --synthetic falls through to the DIR=PREFIX parsing
      // and is rejected for having no equals sign.
      if (arg == "--synthetic" && i + 1 < argc) {
        add_synthetic(std::stoul(argv[++i]), inputs);
        continue;
      }
      // Splitting at the last equals sign lets DIR contain one but not PREFIX: "a=b=/x" reads
      // folder "a=b" under "/x".
      const auto eq = arg.rfind('=');
      if (eq == std::string::npos) throw std::runtime_error("expected DIR=PREFIX, got " + arg);
      add_tree(arg.substr(0, eq), arg.substr(eq + 1), inputs);
    }
    // Checked over all trees together, so any one of the DIR arguments may supply the page, and
    // before the costly compression starts.
    if (std::none_of(inputs.begin(), inputs.end(), [](const auto& in) { return in.key == "/index.html"; })) {
      throw std::runtime_error("the UI build has no /index.html");
    }
    const auto blob = quillon::packer::write_archive(std::move(inputs));
    // The blob goes to a sibling file first, so a run that throws before the rename leaves an
    // existing output as it was.
    const fs::path temporary = output.string() + ".tmp";
    {
      // The inner block closes the stream before the rename, because Windows can refuse to rename
      // a file that is still open.
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
      if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, output);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "pack_archive: " << error.what() << "\n";
    return 1;
  }
}
