// Key pairs and signatures made by the real minisign command, in a throwaway folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillon::testing {

// Owns a temporary folder for keys, signed files and signatures. Names passed to its methods are
// relative to that folder, and the destructor deletes it with all its contents, private keys
// included.
class MinisignFolder {
 public:
  MinisignFolder() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, which then
    // holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-minisign-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
  }
  // A copy would delete the same folder a second time, and too early for the other owner.
  MinisignFolder(const MinisignFolder&) = delete;
  MinisignFolder& operator=(const MinisignFolder&) = delete;
  ~MinisignFolder() {
    // The overload with an error code reports failure without throwing, as a destructor must not
    // let an exception escape.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

  // Makes key pair NAME (NAME.pub, NAME.key) without a password.
  void make_key(const std::string& name) const {
    // Paths are put between single quotes for the shell, so a name must not contain one. The same
    // goes for the trusted comment in sign.
    run("minisign -G -W -f -p '" + path(name + ".pub").string() + "' -s '" + path(name + ".key").string() + "' >/dev/null");
  }

  // Signs FILE with key NAME; returns the signature file's text.
  std::string sign(const std::string& key, const std::string& file, bool legacy,
                   const std::string& trusted_comment = "release") const {
    // The signature is named after the signed file and not the key, so signing the same file again
    // reuses that path. Callers keep the returned text instead.
    const auto signature = path(file + ".minisig");
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + path(key + ".key").string() + "' -m '" +
        path(file).string() + "' -x '" + signature.string() + "' -t '" + trusted_comment + "' >/dev/null");
    return read(signature);
  }

  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  static void run(const std::string& command) {
    // A shell reports a command it cannot find with a non-zero status, so a machine without
    // minisign ends up here as well.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);  // NOLINT(cert-env33-c)
  }
  std::filesystem::path dir_;
};

}  // namespace quillon::testing
