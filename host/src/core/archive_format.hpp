// Binary layout of the UI archive and the hash that indexes it. Shared by the packer
// (which writes it at build time) and the host (which reads it in place, never copying).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillon::archive_format {

static_assert(std::endian::native == std::endian::little, "the archive is stored little-endian");

inline constexpr char kMagic[8] = {'Q', 'A', 'R', 'K', '0', '0', '0', '1'};

// Content kinds are fixed at pack time so that serving needs no extension parsing.
enum class ContentKind : std::uint16_t {
  Binary = 0,
  Html,
  JavaScript,
  Css,
  Json,
  Webp,
  Png,
  Svg,
  Icon,
  Woff2,
  Text,
};

struct Header {
  char magic[8];
  std::uint32_t count;         // number of entries == number of slots (minimal perfect hash)
  std::uint32_t bucket_count;  // pilots, one per bucket
  std::uint64_t seed;
  std::uint64_t pilots_offset;   // u32[bucket_count]
  std::uint64_t entries_offset;  // Entry[count], indexed by slot
  std::uint64_t total_size;
};

struct Entry {
  std::uint32_t key_offset;
  std::uint32_t key_length;
  std::uint32_t data_offset;
  std::uint32_t data_length;  // compressed (brotli) size
  std::uint32_t raw_length;   // size after decompression
  std::uint16_t kind;         // ContentKind
  std::uint16_t reserved;
};

static_assert(sizeof(Header) == 48);
static_assert(sizeof(Entry) == 24);

namespace detail {
inline std::uint64_t fold_multiply_portable(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_lo = a & 0xffffffffULL, a_hi = a >> 32;
  const std::uint64_t b_lo = b & 0xffffffffULL, b_hi = b >> 32;
  const std::uint64_t lo_lo = a_lo * b_lo, hi_lo = a_hi * b_lo, lo_hi = a_lo * b_hi, hi_hi = a_hi * b_hi;
  const std::uint64_t cross = (lo_lo >> 32) + (hi_lo & 0xffffffffULL) + lo_hi;
  const std::uint64_t high = hi_hi + (hi_lo >> 32) + (cross >> 32);
  const std::uint64_t low = (cross << 32) | (lo_lo & 0xffffffffULL);
  return low ^ high;
}

// The 128-bit product of a and b, folded to 64 bits (low half XOR high half). GCC and Clang
// have a 128-bit type; elsewhere (MSVC) the same product is built from 32-bit halves.
inline std::uint64_t fold_multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using uint128 = unsigned __int128;  // marked so -Wpedantic accepts it
  const uint128 r = static_cast<uint128>(a) * b;
  return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
#else
  return fold_multiply_portable(a, b);
#endif
}
inline constexpr std::uint64_t kP0 = 0xa0761d6478bd642fULL;
inline constexpr std::uint64_t kP1 = 0xe7037ed1a0b428dbULL;
inline constexpr std::uint64_t kP2 = 0x8ebc6af09c88c6e3ULL;
}  // namespace detail

// A fast 64-bit hash for short keys (paths): eight bytes per multiply.
inline std::uint64_t hash_key(std::string_view key, std::uint64_t seed) {
  using namespace detail;
  const auto* p = reinterpret_cast<const unsigned char*>(key.data());
  std::size_t n = key.size();
  std::uint64_t h = seed ^ fold_multiply(seed ^ kP0, n ^ kP1);
  while (n >= 16) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    h = fold_multiply(a ^ kP1 ^ h, b ^ kP2);
    p += 16;
    n -= 16;
  }
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (n >= 8) {
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);  // overlapping tail read keeps it branch-light
  } else if (n > 0) {
    std::memcpy(&a, p, n);
  }
  return fold_multiply(fold_multiply(a ^ kP1 ^ h, b ^ kP2 ^ key.size()), kP0 ^ seed);
}

inline std::uint64_t mix_pilot(std::uint64_t h, std::uint32_t pilot) {
  std::uint64_t x = h ^ (static_cast<std::uint64_t>(pilot) * 0x9e3779b97f4a7c15ULL);
  x ^= x >> 31;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 29;
  return x;
}

// The high 64 bits of x * n, from 32-bit halves (for compilers without a 128-bit type).
inline std::uint32_t reduce_portable(std::uint64_t x, std::uint32_t n) {
  const std::uint64_t low = (x & 0xffffffffULL) * n;
  const std::uint64_t high = (x >> 32) * n + (low >> 32);
  return static_cast<std::uint32_t>(high >> 32);
}

// Maps a 64-bit value onto [0, n) with one multiply (no division).
inline std::uint32_t reduce(std::uint64_t x, std::uint32_t n) {
#if defined(__SIZEOF_INT128__)
  __extension__ using uint128 = unsigned __int128;
  return static_cast<std::uint32_t>((static_cast<uint128>(x) * n) >> 64);
#else
  return reduce_portable(x, n);
#endif
}

inline std::uint32_t bucket_of(std::uint64_t h, std::uint32_t bucket_count) { return reduce(h, bucket_count); }

inline std::uint32_t slot_of(std::uint64_t h, std::uint32_t pilot, std::uint32_t count) {
  return reduce(mix_pilot(h, pilot), count);
}

}  // namespace quillon::archive_format
