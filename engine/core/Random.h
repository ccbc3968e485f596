#pragma once
// The engine's one random generator (xoshiro128** seeded through splitmix64), so the
// same seed gives the same draws on every platform and standard library.

#include <cstdint>
#include <string_view>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint64_t SeedValue() const { return seed_; }

  std::uint32_t NextU32();
  // Uniform float in [a, b], both ends included.
  float Range(float a, float b);
  // Uniform integer in [a, b), the maximum excluded; a when b <= a.
  int Range(int a, int b);
  // Uniform float in [0, 1].
  float Value01();
  // How 32 raw bits become a float in [0, 1]: all zeros give 0 and all ones give 1.
  static float UnitFromBits(std::uint32_t bits);
  // A generator of its own for one user (an object's path and what draws, say): seeded from
  // this generator's seed and the key (FNV-1a, the same on every platform), so a run draws
  // the same, two keys draw differently, and its draws never shift this generator's.
  Random Derived(std::string_view key, std::string_view more = {}) const;

 private:
  std::uint32_t s_[4];
  std::uint64_t seed_ = 1;
};

}  // namespace engine
