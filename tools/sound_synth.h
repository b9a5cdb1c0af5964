#pragma once
// The game's sound effects and music loop, synthesised from oscillators, envelopes and a seeded
// noise source: no recorded or downloaded material. The same build writes the same samples every
// time, so the files in content/audio can be checked against a fresh synthesis.

#include <cstdint>
#include <string>
#include <vector>

namespace sound_synth {

/// Sample rate of the synthesised files: plenty for these short, soft sounds and half the size of
/// the mix rate (the game resamples on load).
inline constexpr int kRate = 22050;

struct SynthesisedSound {
  std::string file;  // name inside content/audio
  std::vector<int16_t> samples;  // mono
};

/// Every sound of the game, in a fixed order.
std::vector<SynthesisedSound> SynthesiseAll();

}  // namespace sound_synth
