#include "sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace sound_synth {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2.0f * kPi;

using Buffer = std::vector<float>;

Buffer Silence(float seconds) { return Buffer(static_cast<size_t>(seconds * kRate), 0.0f); }

// A small xorshift generator of its own: the tool's noise must not depend on the game's generator.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xFFFFFF) / 8388608.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// Attack, then an exponential decay to silence by `length`.
float Pluck(float t, float attack, float length) {
  if (t < 0 || t >= length) return 0.0f;
  if (t < attack) return t / attack;
  float k = (t - attack) / (length - attack);
  return std::exp(-5.0f * k) * (1.0f - k);
}

float NoteHz(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

// A soft square-ish tone: the first odd harmonics only, so it stays round.
float Soft(float phase) { return std::sin(phase) + 0.25f * std::sin(3 * phase) + 0.08f * std::sin(5 * phase); }

// Adds a note whose pitch glides from `hz0` to `hz1`, shaped by Pluck.
void AddTone(Buffer& b, float start, float length, float hz0, float hz1, float gain, float attack,
             const std::function<float(float)>& wave) {
  float phase = 0;
  size_t from = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>(length * kRate);
  for (size_t i = 0; i < count && from + i < b.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    float hz = hz0 + (hz1 - hz0) * (t / length);
    phase += kTau * hz / kRate;
    b[from + i] += gain * Pluck(t, attack, length) * wave(phase);
  }
}

// Noise through a one-pole low-pass (`lowHz`) minus a slower one (`highHz`): a rough band.
void AddNoise(Buffer& b, float start, float length, float lowHz, float highHz, float gain, float attack, uint32_t seed) {
  Noise noise(seed);
  float a = 1.0f - std::exp(-kTau * lowHz / kRate);
  float h = 1.0f - std::exp(-kTau * highHz / kRate);
  float lp = 0, slow = 0;
  size_t from = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>(length * kRate);
  for (size_t i = 0; i < count && from + i < b.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    lp += a * (noise.Next() - lp);
    slow += h * (lp - slow);
    b[from + i] += gain * Pluck(t, attack, length) * (lp - slow);
  }
}

std::vector<int16_t> Finish(const Buffer& b, float peak) {
  float top = 1e-9f;
  for (float x : b) top = std::max(top, std::fabs(x));
  std::vector<int16_t> out(b.size());
  for (size_t i = 0; i < b.size(); ++i) out[i] = static_cast<int16_t>(std::lround(b[i] / top * peak * 32767.0f));
  return out;
}

Buffer Footstep() {
  Buffer b = Silence(0.09f);
  AddNoise(b, 0, 0.09f, 1800, 120, 1.0f, 0.003f, 11);
  AddTone(b, 0, 0.06f, 140, 70, 0.5f, 0.002f, [](float p) { return std::sin(p); });
  return b;
}

Buffer Jump() {
  Buffer b = Silence(0.22f);
  AddTone(b, 0, 0.22f, 260, 720, 0.8f, 0.01f, Soft);
  AddNoise(b, 0, 0.05f, 3000, 400, 0.3f, 0.002f, 23);
  return b;
}

Buffer Hit() {
  Buffer b = Silence(0.4f);
  AddTone(b, 0, 0.35f, 180, 55, 1.0f, 0.002f, [](float p) { return std::sin(p); });
  AddNoise(b, 0, 0.12f, 2500, 200, 0.8f, 0.001f, 37);
  AddTone(b, 0.02f, 0.25f, 620, 480, 0.25f, 0.005f, Soft);  // the "boing" of a cartoon knock
  return b;
}

Buffer Splash() {
  Buffer b = Silence(0.8f);
  AddNoise(b, 0, 0.8f, 3500, 300, 1.0f, 0.02f, 41);
  AddNoise(b, 0.05f, 0.5f, 900, 150, 0.6f, 0.05f, 43);
  for (int i = 0; i < 5; ++i) {  // bubbles: short upward blips
    float at = 0.15f + 0.09f * i;
    float hz = 500.0f + 140.0f * ((i * 7) % 5);
    AddTone(b, at, 0.07f, hz, hz * 1.8f, 0.18f, 0.005f, [](float p) { return std::sin(p); });
  }
  return b;
}

Buffer Beep(float hz, float length) {
  Buffer b = Silence(length);
  AddTone(b, 0, length, hz, hz, 1.0f, 0.005f, Soft);
  return b;
}

Buffer Fanfare() {
  Buffer b = Silence(1.9f);
  auto brass = [](float p) { return Soft(p) + 0.3f * std::sin(2 * p); };
  const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) AddTone(b, 0.14f * i, i == 3 ? 1.2f : 0.35f, NoteHz(notes[i]), NoteHz(notes[i]), 0.8f, 0.02f, brass);
  AddTone(b, 0.42f, 1.2f, NoteHz(10), NoteHz(10), 0.45f, 0.03f, brass);  // the held chord under the top
  AddTone(b, 0.42f, 1.2f, NoteHz(7), NoteHz(7), 0.4f, 0.03f, brass);
  AddNoise(b, 0.42f, 0.8f, 8000, 3000, 0.15f, 0.01f, 53);  // a cymbal's shimmer
  return b;
}

Buffer Click() {
  Buffer b = Silence(0.04f);
  AddTone(b, 0, 0.035f, 1800, 1200, 1.0f, 0.001f, [](float p) { return std::sin(p); });
  return b;
}

Buffer Coin() {
  Buffer b = Silence(0.45f);
  AddTone(b, 0, 0.08f, NoteHz(14), NoteHz(14), 0.8f, 0.002f, Soft);  // B5
  AddTone(b, 0.07f, 0.38f, NoteHz(19), NoteHz(19), 0.8f, 0.002f, Soft);  // E6
  return b;
}

// Four bars at 120 beats a minute in C major (C, A minor, F, G), eighth-note plucks, a walking
// bass and a short hook; every note ends inside the loop, so it repeats without a seam.
Buffer Music() {
  constexpr float kBeat = 0.5f;
  Buffer b = Silence(16 * kBeat);
  const int chords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};  // from A4
  const int bass[4] = {-33, -36, -28, -26};
  auto pluck = [](float p) { return std::sin(p) + 0.2f * std::sin(2 * p); };
  for (int bar = 0; bar < 4; ++bar) {
    for (int eighth = 0; eighth < 8; ++eighth) {
      float t = (bar * 4 + eighth * 0.5f) * kBeat;
      int note = chords[bar][eighth % 3];
      AddTone(b, t, 0.45f * kBeat, NoteHz(note), NoteHz(note), 0.22f, 0.005f, pluck);
    }
    for (int beat = 0; beat < 4; ++beat) {
      float t = (bar * 4 + beat) * kBeat;
      int note = bass[bar] + (beat == 3 ? 7 : 0);
      AddTone(b, t, 0.9f * kBeat, NoteHz(note), NoteHz(note), 0.45f, 0.01f, [](float p) { return std::sin(p); });
      AddNoise(b, t, 0.05f, 6000, 2000, beat % 2 ? 0.12f : 0.06f, 0.001f, 60 + bar * 4 + beat);  // hi-hat
    }
  }
  const float hook[][3] = {{0, 1, 3}, {1, 0.5f, 7}, {1.5f, 0.5f, 10}, {2, 2, 8},      // beat, beats, note
                           {8, 1, 5}, {9, 0.5f, 3}, {9.5f, 0.5f, 2}, {10, 1.8f, 3}};
  for (const auto& n : hook)
    AddTone(b, n[0] * kBeat, n[1] * kBeat * 0.95f, NoteHz(static_cast<int>(n[2])), NoteHz(static_cast<int>(n[2])), 0.2f, 0.02f, Soft);
  return b;
}

}  // namespace

std::vector<SynthesisedSound> SynthesiseAll() {
  return {
      {"footstep.wav", Finish(Footstep(), 0.7f)},
      {"jump.wav", Finish(Jump(), 0.6f)},
      {"hit.wav", Finish(Hit(), 0.8f)},
      {"splash.wav", Finish(Splash(), 0.7f)},
      {"countdown.wav", Finish(Beep(NoteHz(3), 0.18f), 0.6f)},
      {"countdown_go.wav", Finish(Beep(NoteHz(15), 0.45f), 0.7f)},
      {"finish.wav", Finish(Fanfare(), 0.8f)},
      {"click.wav", Finish(Click(), 0.5f)},
      {"coin.wav", Finish(Coin(), 0.6f)},
      {"music_loop.wav", Finish(Music(), 0.6f)},
  };
}

}  // namespace sound_synth
