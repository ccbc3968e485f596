/*
 * Turns a 64-bit seed into a repeatable stream of draws. Seed spreads the seed over the four state
 * words, NextU32 steps that state, and the float and integer draws are built on NextU32. They
 * share one stream, so the order of calls decides what a caller gets.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint32_t Rotl(std::uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
  seed_ = seed;
  std::uint64_t x = seed;
  std::uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
  // An all-zero state would stay zero through every step, so one bit is forced on.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t Random::NextU32() {
  std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

float Random::UnitFromBits(std::uint32_t bits) {
  // The top 24 bits over 2^24 - 1 steps: 0 and 1 are both reachable.
  return static_cast<float>(bits >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::Value01() {
  return UnitFromBits(NextU32());
}

float Random::Range(float a, float b) {
  float t = Value01();
  // Returns b itself, since a + (b - a) can round to a neighbouring value.
  if (t >= 1.0f) return b;
  return a + (b - a) * t;
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Lemire's multiply-shift, with rejection for an unbiased draw.
  std::uint64_t m = static_cast<std::uint64_t>(NextU32()) * span;
  std::uint32_t low = static_cast<std::uint32_t>(m);
  if (low < span) {
    // Equals 2^32 % span. For span 10 it is 6: draws whose low half is below 6 are redrawn, which
    // leaves the ten results equally likely.
    std::uint32_t threshold = static_cast<std::uint32_t>((0x100000000ull - span) % span);
    while (low < threshold) {
      m = static_cast<std::uint64_t>(NextU32()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(a + static_cast<std::int64_t>(m >> 32));
}

Random Random::Derived(std::string_view key, std::string_view more) const {
  // Starts from seed_ and not the moving state, so earlier draws don't change the result.
  std::uint64_t hash = 14695981039346656037ull;
  for (std::string_view text : {key, more})
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return Random(seed_ ^ hash);
}

}  // namespace engine
