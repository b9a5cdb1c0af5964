// Writes the game's sound effects and music loop into content/audio (see sound_synth.h).
//
//   synth_sounds [--out DIR]
//
// The manifest content/audio/sounds.json, which names each sound and sets its level, is authored
// by hand; this tool writes only the WAV files.

#include <cstdio>
#include <string>

#include "engine/audio/wav_file.h"
#include "engine/core/assets.h"
#include "sound_synth.h"

int main(int argc, char** argv) {
  std::string out = engine::Assets::Path("audio");
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::fputs("usage: synth_sounds [--out DIR]\n  --out DIR  folder to write the WAV files to (default: content/audio)\n",
                 stderr);
      return 2;
    }
  }
  int failed = 0;
  for (const sound_synth::SynthesisedSound& s : sound_synth::SynthesiseAll()) {
    engine::WavData data{sound_synth::kRate, 1, s.samples};
    std::string path = out + "/" + s.file;
    std::string error;
    if (engine::WriteWavFile(path, data, &error)) {
      std::printf("synth_sounds: %s (%.2f s)\n", path.c_str(), static_cast<double>(s.samples.size()) / sound_synth::kRate);
    } else {
      std::fprintf(stderr, "synth_sounds: %s\n", error.c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
