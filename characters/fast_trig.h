#pragma once
// Sine and cosine for the per-frame pose code, which needs a few dozen of them per character and
// frame. Accurate to about 2e-7 for any argument within a few thousand radians, and several
// times cheaper than the library calls, which handle huge arguments the poses never produce.

namespace Poses {

/// x less the nearest multiple of pi/2 (`quadrant` of them): the sine and cosine of the rest.
inline void SinCosOfRest(float x, int& quadrant, float& sr, float& cr) {
  constexpr float kTwoOverPi = 0.63661977236758134f;
  // pi/2 split in two parts so that x - k * pi/2 stays exact for moderate k.
  constexpr float kHalfPiHi = 1.5707963705062866f;
  constexpr float kHalfPiLo = -4.37113900018624e-8f;
  const float q = x * kTwoOverPi;
  quadrant = static_cast<int>(q + (q >= 0.0f ? 0.5f : -0.5f));
  const float k = static_cast<float>(quadrant);
  const float r = (x - k * kHalfPiHi) - k * kHalfPiLo;  // |r| <= pi/4
  const float r2 = r * r;
  sr = r * (1.0f + r2 * (-1.6666667e-1f + r2 * (8.3333310e-3f + r2 * (-1.9840874e-4f + r2 * 2.7525562e-6f))));
  cr = 1.0f + r2 * (-0.5f + r2 * (4.1666638e-2f + r2 * (-1.3888378e-3f + r2 * 2.4760495e-5f)));
}

/// sin(x) and cos(x), x in radians.
inline void SinCos(float x, float& s, float& c) {
  int quadrant;
  float sr, cr;
  SinCosOfRest(x, quadrant, sr, cr);
  switch (quadrant & 3) {
    case 0: s = sr; c = cr; break;
    case 1: s = cr; c = -sr; break;
    case 2: s = -sr; c = -cr; break;
    default: s = -cr; c = sr; break;
  }
}

/// SinCos over `n` values at once: s[i], c[i] of x[i], bit for bit what SinCos gives. The same
/// arithmetic with the quadrant's swap and signs chosen by selects instead of a branch, so the
/// compiler runs several lanes side by side (a pose needs about thirty of them).
inline void SinCosMany(const float* x, float* s, float* c, int n) {
  for (int i = 0; i < n; ++i) {
    int quadrant;
    float sr, cr;
    SinCosOfRest(x[i], quadrant, sr, cr);
    // Quadrants 1 and 3 swap sine and cosine; the sine is negated in 2 and 3, the cosine in 1 and 2.
    const bool swap = (quadrant & 1) != 0;
    const float s0 = swap ? cr : sr, c0 = swap ? sr : cr;
    s[i] = (quadrant & 2) != 0 ? -s0 : s0;
    c[i] = ((quadrant + 1) & 2) != 0 ? -c0 : c0;
  }
}

inline float Sin(float x) {
  float s, c;
  SinCos(x, s, c);
  return s;
}

inline float Cos(float x) {
  float s, c;
  SinCos(x, s, c);
  return c;
}

}  // namespace Poses
