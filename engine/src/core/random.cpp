/*
 * Draws pseudo-random numbers from one global state of four words, which starts at fixed values.
 * InitState spreads a seed over that state, NextUInt advances it, and the other draws are built on
 * NextUInt. Since they all share it, an extra draw anywhere shifts what follows; GetState and
 * SetState save and replay a sequence.
 */
#include "engine/core/random.h"

#include <cmath>

namespace engine {
namespace {

Random::State g_state{{0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u}};

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t SplitMix32(uint32_t& x) {
  uint32_t z = (x += 0x9E3779B9u);
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}

}  // namespace

void Random::InitState(uint32_t seed) {
  uint32_t x = seed;
  for (auto& word : g_state.s) word = SplitMix32(x);
  // From an all-zero state the xors, shifts and rotations in NextUInt would yield nothing but
  // zeros for ever.
  if ((g_state.s[0] | g_state.s[1] | g_state.s[2] | g_state.s[3]) == 0) g_state.s[0] = 1;
}

uint32_t Random::NextUInt() {
  uint32_t* s = g_state.s;
  uint32_t result = Rotl(s[1] * 5, 7) * 9;
  uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
  return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float min, float max) {
  float t = Value();
  float v = min + (max - min) * t;
  // Keep rounding from stepping outside the closed range.
  float lo = min < max ? min : max, hi = min < max ? max : min;
  return Clamp(v, lo, hi);
}

int Random::Range(int min, int max) {
  // max is exclusive, and an empty or reversed range returns min without using up a draw.
  if (max <= min) return min;
  // The difference is taken in 64 bits because it can exceed the int range.
  uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
  // Lemire's multiply-shift with rejection: unbiased for every span.
  uint64_t m = static_cast<uint64_t>(NextUInt()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  // Only a low part below span can need rejecting, so the slow modulo is usually skipped. The
  // threshold is 2^32 mod span, for instance 4 for a span of 6.
  if (low < span) {
    uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(NextUInt()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

Vec3 Random::OnUnitSphere() {
  // Uniform on the sphere: uniform height and uniform angle.
  float z = Range(-1.0f, 1.0f);
  float angle = Range(0.0f, 2.0f * kPi);
  float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

// Volume grows with the cube of the radius, so the cube root keeps points from crowding at the
// centre.
Vec3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

Vec2 Random::InsideUnitCircle() {
  float angle = Range(0.0f, 2.0f * kPi);
  // Area grows with the square of the radius: a value of 0.25 gives radius 0.5, which encloses a
  // quarter of the disc.
  float r = std::sqrt(Value());
  return {r * std::cos(angle), r * std::sin(angle)};
}

Random::State Random::GetState() { return g_state; }
void Random::SetState(const State& state) { g_state = state; }

}  // namespace engine
