/*
 * Turns a list of keyed files into one blob laid out as header, pilot table, entry table, key
 * bytes and compressed data. write_archive rejects bad keys, has find_perfect_hash try seeds until
 * every key owns a slot, and has compress_all run brotli on worker threads; only then are offsets
 * fixed and bytes copied. The chosen seed and pilots are stored in the blob, since a key's slot
 * can be recomputed only with the same values and the same hash functions from archive_format.
 */
#include "archive_writer.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <unordered_set>

namespace quillon::packer {

namespace fmt = archive_format;

namespace {

// A bucket that fits under none of these 4,194,304 pilots makes try_seed give up, and
// find_perfect_hash moves on to the next seed.
constexpr std::uint32_t kMaxPilot = 1U << 22;
constexpr int kSeedAttempts = 64;

// Aims at three keys per bucket, rounded up: 7 keys give (7 + 2) / 3 = 3 buckets. The search and
// write_archive both call this, and they must get the same count or keys land in the wrong
// buckets.
std::uint32_t bucket_count_for(std::size_t n) { return static_cast<std::uint32_t>(std::max<std::size_t>(1, (n + 2) / 3)); }

// The seed depends on the attempt number alone, so the same keys in the same order give the same
// table on every run.
std::uint64_t seed_for(int attempt) {
  std::uint64_t x = 0x51ed2700c0ffee00ULL + static_cast<std::uint64_t>(attempt) * 0x9e3779b97f4a7c15ULL;
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return x;
}

// One attempt of the pilot search (hash and displace, largest buckets first).
bool try_seed(const std::vector<std::string>& keys, std::uint64_t seed, std::vector<std::uint32_t>& pilots) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  const std::uint32_t buckets = bucket_count_for(n);
  std::vector<std::uint64_t> hashes(n);
  std::vector<std::vector<std::uint32_t>> members(buckets);
  for (std::uint32_t i = 0; i < n; ++i) {
    hashes[i] = fmt::hash_key(keys[i], seed);
    members[fmt::bucket_of(hashes[i], buckets)].push_back(i);
  }
  std::vector<std::uint32_t> order(buckets);
  std::iota(order.begin(), order.end(), 0U);
  // Big buckets need several free slots under a single pilot, so they go first while the table is
  // still open; single keys can fill the gaps left over. The stable sort keeps equal sizes in
  // index order, which keeps the result repeatable.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return members[a].size() > members[b].size(); });

  pilots.assign(buckets, 0);
  std::vector<bool> taken(n, false);
  std::vector<std::uint32_t> slots;
  for (const std::uint32_t bucket : order) {
    const auto& keys_in_bucket = members[bucket];
    // Sizes only fall from here, so the first empty bucket ends the work; the remaining pilots
    // stay 0.
    if (keys_in_bucket.empty()) break;
    bool placed = false;
    for (std::uint32_t pilot = 0; pilot < kMaxPilot && !placed; ++pilot) {
      slots.clear();
      placed = true;
      for (const std::uint32_t key : keys_in_bucket) {
        const std::uint32_t slot = fmt::slot_of(hashes[key], pilot, n);
        // A slot can clash with an earlier bucket (taken) or with a key of this same bucket
        // (slots). Slots are marked taken only once the whole bucket fits, so a rejected pilot
        // leaves nothing to undo.
        if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) {
          placed = false;
          break;
        }
        slots.push_back(slot);
      }
      if (placed) {
        pilots[bucket] = pilot;
        for (const std::uint32_t slot : slots) taken[slot] = true;
      }
    }
    if (!placed) return false;
  }
  return true;
}

std::vector<std::uint8_t> compress(const ArchiveInput& input, const WriteOptions& options) {
  // Any kind not listed here is compressed as text, so a new binary kind has to be added to this
  // test to get the binary quality.
  const bool text = input.kind != fmt::ContentKind::Webp && input.kind != fmt::ContentKind::Png &&
                    input.kind != fmt::ContentKind::Woff2 && input.kind != fmt::ContentKind::Binary &&
                    input.kind != fmt::ContentKind::Icon;
  std::size_t size = BrotliEncoderMaxCompressedSize(input.bytes.size());
  if (size == 0) size = input.bytes.size() + 1024;  // the bound is undefined for tiny or huge inputs
  std::vector<std::uint8_t> out(size);
  // size goes in as the capacity of out and comes back as the compressed length, which is why out
  // is trimmed afterwards.
  const int ok = BrotliEncoderCompress(text ? options.text_quality : options.binary_quality, BROTLI_DEFAULT_WINDOW,
                                       text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC, input.bytes.size(),
                                       input.bytes.data(), &size, out.data());
  if (ok != BROTLI_TRUE) throw std::runtime_error("brotli could not compress " + input.key);
  out.resize(size);
  return out;
}

std::vector<std::vector<std::uint8_t>> compress_all(const std::vector<ArchiveInput>& inputs,
                                                    const WriteOptions& options) {
  std::vector<std::vector<std::uint8_t>> out(inputs.size());
  // Workers draw indexes from this counter, so each input is compressed once and each out[i] has
  // one writer; out is sized beforehand and needs no lock.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::string failure;
  std::mutex failure_mutex;
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one worker.
  const unsigned threads = options.threads != 0 ? options.threads : std::max(1U, std::thread::hardware_concurrency());
  std::vector<std::jthread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < inputs.size() && !failed; i = next++) {
        try {
          // An exception leaving a thread would end the process, so its message is kept and
          // rethrown by the caller's thread. The other workers finish their current input and then
          // stop.
          out[i] = compress(inputs[i], options);
        } catch (const std::exception& error) {
          std::lock_guard lock(failure_mutex);
          failure = error.what();
          failed = true;
        }
      }
    });
  }
  // Destroying the jthreads joins them; before that, out and failure may still be written to.
  workers.clear();
  if (failed) throw std::runtime_error(failure);
  return out;
}

template <typename T>
void put(std::vector<std::uint8_t>& blob, std::size_t offset, const T& value) {
  std::memcpy(blob.data() + offset, &value, sizeof value);
}

// Throws rather than wrapping: 4,294,967,296 would otherwise be stored as 0.
std::uint32_t narrow(std::size_t value) {
  if (value > UINT32_MAX) throw std::runtime_error("the UI archive exceeds 4 GiB");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

PerfectHash find_perfect_hash(const std::vector<std::string>& keys) {
  PerfectHash result;
  for (int attempt = 0; attempt < kSeedAttempts; ++attempt) {
    result.seed = seed_for(attempt);
    // With no keys the first seed is accepted and the pilot table is empty, matching the bucket
    // count of 0 that write_archive puts in the header.
    if (keys.empty() || try_seed(keys, result.seed, result.pilots)) {
      if (keys.empty()) result.pilots.clear();
      return result;
    }
  }
  throw std::runtime_error("no perfect hash found for the archive keys");
}

std::vector<std::uint8_t> write_archive(std::vector<ArchiveInput> inputs, const WriteOptions& options) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> keys;
  keys.reserve(inputs.size());
  for (const auto& input : inputs) {
    if (input.key.empty() || input.key.front() != '/') throw std::invalid_argument("archive key must start with /: " + input.key);
    // Equal keys hash alike under every seed and could never get separate slots, so they must be
    // caught before the search.
    if (!seen.insert(input.key).second) throw std::invalid_argument("duplicate archive key " + input.key);
    keys.push_back(input.key);
  }
  const PerfectHash phf = find_perfect_hash(keys);
  const auto compressed = compress_all(inputs, options);

  const auto n = narrow(inputs.size());
  const std::size_t pilots_offset = sizeof(fmt::Header);
  const std::size_t entries_offset = pilots_offset + phf.pilots.size() * sizeof(std::uint32_t);
  std::size_t cursor = entries_offset + std::size_t{n} * sizeof(fmt::Entry);
  std::vector<fmt::Entry> entries(n);
  std::vector<std::size_t> key_offsets(n);
  std::vector<std::size_t> data_offsets(n);
  // All keys come first, then all data. For "/index.html" and "/a.js" the second key starts 11
  // bytes after the first, and the data 16 bytes after it.
  for (std::uint32_t i = 0; i < n; ++i) {
    key_offsets[i] = cursor;
    cursor += inputs[i].key.size();
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    data_offsets[i] = cursor;
    cursor += compressed[i].size();
  }
  std::vector<std::uint8_t> blob(cursor);

  const std::uint32_t buckets = n == 0 ? 0 : bucket_count_for(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint64_t h = fmt::hash_key(inputs[i].key, phf.seed);
    const std::uint32_t slot = fmt::slot_of(h, phf.pilots[fmt::bucket_of(h, buckets)], n);
    // Entries are placed by hash slot while keys and data stay in input order; the stored offsets
    // link the two.
    entries[slot] = fmt::Entry{narrow(key_offsets[i]),
                               narrow(inputs[i].key.size()),
                               narrow(data_offsets[i]),
                               narrow(compressed[i].size()),
                               narrow(inputs[i].bytes.size()),
                               static_cast<std::uint16_t>(inputs[i].kind),
                               0};
    std::memcpy(blob.data() + key_offsets[i], inputs[i].key.data(), inputs[i].key.size());
    std::copy(compressed[i].begin(), compressed[i].end(), blob.begin() + static_cast<std::ptrdiff_t>(data_offsets[i]));
  }

  fmt::Header header{};
  std::memcpy(header.magic, fmt::kMagic, sizeof header.magic);
  header.count = n;
  header.bucket_count = buckets;
  header.seed = phf.seed;
  header.pilots_offset = pilots_offset;
  header.entries_offset = entries_offset;
  header.total_size = blob.size();
  put(blob, 0, header);
  for (std::size_t b = 0; b < phf.pilots.size(); ++b) put(blob, pilots_offset + b * sizeof(std::uint32_t), phf.pilots[b]);
  for (std::uint32_t s = 0; s < n; ++s) put(blob, entries_offset + s * sizeof(fmt::Entry), entries[s]);
  return blob;
}

}  // namespace quillon::packer
