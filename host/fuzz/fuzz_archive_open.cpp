// A damaged archive must be refused or read within its bounds, never overrun. The input
// overwrites bytes of a valid archive, so the fuzzer starts past the magic check.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "archive_fixture.hpp"

namespace {
const std::vector<std::uint8_t>& valid_blob() {
  using quillon::testing::input;
  static const auto built = quillon::testing::build({
      input("/index.html", "<!doctype html>"),
      input("/assets/index-abc.js", "console.log(1)"),
      input("/ark/items.json", "[{\"name\":\"Stone\"}]"),
  });
  return built.blob;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::uint8_t> blob = valid_blob();
  if (input.ConsumeBool()) blob.resize(input.ConsumeIntegralInRange<std::size_t>(0, blob.size()));
  while (input.remaining_bytes() >= 3 && !blob.empty()) {
    const auto offset = input.ConsumeIntegralInRange<std::size_t>(0, blob.size() - 1);
    blob[offset] = input.ConsumeIntegral<std::uint8_t>();
  }
  const auto archive = quillon::Archive::open(blob);
  if (!archive) return 0;
  for (std::size_t slot = 0; slot < archive->size() && slot < 64; ++slot) {
    try {
      const auto entry = archive->at(slot);
      (void)archive->find(entry.key);
      if (entry.raw_length < (1U << 20)) (void)quillon::decompress(entry);
    } catch (const std::exception&) {
      // refused: that is the point
    }
  }
  (void)quillon::lookup_asset(*archive, "/index.html");
  return 0;
}
