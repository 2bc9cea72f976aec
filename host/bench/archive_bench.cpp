// Archive lookup against a std::unordered_map built at start, in one run, plus the cost of
// opening each and decompressing the largest entry. Set QUILLON_ARCHIVE to a packed archive
// (build/ui-archive.bin) to measure the real one; otherwise a catalog-shaped one is packed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive_writer.hpp"
#include "core/archive.hpp"
#include "core/asset_lookup.hpp"

namespace {

using quillon::Archive;

// Owns the archive bytes and the keys that the benchmarks look up. `keys` holds string copies in
// slot order, while an opened `Archive` only points into `blob`, so the blob must stay in place
// for as long as any benchmark uses such a view.
struct Fixture {
  std::vector<std::uint8_t> blob;
  std::vector<std::string> keys;
  Fixture() {
    if (const char* path = std::getenv("QUILLON_ARCHIVE")) {
      std::ifstream in(path, std::ios::binary);
      // A path that cannot be read leaves the blob empty. It is then shorter than an archive
      // header, so the open below fails and the run aborts instead of measuring nothing.
      blob.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      std::vector<quillon::packer::ArchiveInput> inputs;
      const auto add = [&](std::string key, std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        // The JSON text has 15 characters, so `i % 15` repeats it without its terminating NUL:
        // byte 14 is `}` and byte 15 is `{` again.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>("{\"name\":\"Item\"}"[i % 15]);
        inputs.push_back({key, std::move(bytes), quillon::kind_for_file_name(key)});
      };
      add("/index.html", 400);
      add("/assets/index-3f9a1c2b.js", 600'000);
      add("/assets/index-8d0e4a7f.css", 40'000);
      add("/ark/items.json", 3'000'000);
      add("/ark/dinos.json", 400'000);
      // With the five files above this makes 1362 inputs.
      for (int i = 0; i < 1357; ++i) add("/ark/icons/PrimalItem_Resource_" + std::to_string(i) + "_Icon.webp", 2000);
      quillon::packer::WriteOptions options;
      options.text_quality = 9;
      blob = quillon::packer::write_archive(std::move(inputs), options);
    }
    const auto archive = Archive::open(blob);
    if (!archive) std::abort();
    for (std::size_t slot = 0; slot < archive->size(); ++slot) keys.emplace_back(archive->at(slot).key);
  }
};

const Fixture& fixture() {
  // Built on the first call, ahead of the timed loop, then shared by the later benchmarks.
  static const Fixture instance;
  return instance;
}

void PerfectHashLookupAllKeys(benchmark::State& state) {
  const auto& f = fixture();
  // The unchecked dereference relies on `Fixture` having aborted on a blob that does not open.
  const auto archive = *Archive::open(f.blob);
  for (auto _ : state) {
    // Each key comes from the archive itself, so this times hits only, including the key
    // comparison.
    for (const auto& key : f.keys) benchmark::DoNotOptimize(archive.find(key));
  }
  // One iteration is a pass over all keys; counting keys makes the reported rate one per lookup.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * f.keys.size()));
}
BENCHMARK(PerfectHashLookupAllKeys);

void UnorderedMapLookupAllKeys(benchmark::State& state) {
  const auto& f = fixture();
  const auto archive = *Archive::open(f.blob);
  std::unordered_map<std::string, quillon::ArchiveEntry> map;
  // Filled before timing starts. The map owns its key strings, but the entries still view the
  // blob.
  for (std::size_t slot = 0; slot < archive.size(); ++slot) map.emplace(archive.at(slot).key, archive.at(slot));
  for (auto _ : state) {
    for (const auto& key : f.keys) benchmark::DoNotOptimize(map.find(key));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * f.keys.size()));
}
BENCHMARK(UnorderedMapLookupAllKeys);

// Start-up work: the archive checks its header; the map must be filled entry by entry.
void OpenArchive(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(Archive::open(f.blob));
}
BENCHMARK(OpenArchive);

void BuildUnorderedMapAtStart(benchmark::State& state) {
  const auto& f = fixture();
  const auto archive = *Archive::open(f.blob);
  for (auto _ : state) {
    // Declared inside the loop, so each iteration pays for freeing the map as well as for filling
    // it.
    std::unordered_map<std::string, quillon::ArchiveEntry> map;
    for (std::size_t slot = 0; slot < archive.size(); ++slot) map.emplace(archive.at(slot).key, archive.at(slot));
    benchmark::DoNotOptimize(map);
  }
}
BENCHMARK(BuildUnorderedMapAtStart);

void DecompressLargestEntry(benchmark::State& state) {
  const auto& f = fixture();
  const auto archive = *Archive::open(f.blob);
  // Slot 0 seeds the search, so the archive must hold at least one entry.
  quillon::ArchiveEntry largest = archive.at(0);
  for (std::size_t slot = 0; slot < archive.size(); ++slot) {
    // Compares decompressed sizes; on a tie the lower slot stays.
    if (archive.at(slot).raw_length > largest.raw_length) largest = archive.at(slot);
  }
  for (auto _ : state) benchmark::DoNotOptimize(quillon::decompress(largest));
  // Throughput counts bytes produced, not compressed bytes read.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * largest.raw_length));
  state.SetLabel(std::string(largest.key));
}
BENCHMARK(DecompressLargestEntry);

}  // namespace

BENCHMARK_MAIN();
