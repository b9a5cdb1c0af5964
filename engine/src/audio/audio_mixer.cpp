#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The limiter lets its gain back up to 1 over about 0.2 s after a loud peak: slow enough not to
// pump on a fanfare, quick enough that a footstep after it is heard at its level.
constexpr float kLimiterRelease = 1.0f / (0.2f * Sound::kRate);

}  // namespace

AudioMixer::Voice* AudioMixer::Find(VoiceId voice) {
  if (!voice.Valid() || voice.index >= kVoices) return nullptr;
  Voice& v = voices_[voice.index];
  return v.active && v.generation == voice.generation ? &v : nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId voice) const {
  return const_cast<AudioMixer*>(this)->Find(voice);
}

int AudioMixer::PickVoice() const {
  for (int i = 0; i < kVoices; ++i)
    if (!voices_[i].active) return i;
  // Every voice busy: the effect closest to its end is the least missed.
  int best = -1;
  double bestLeft = 0;
  for (int i = 0; i < kVoices; ++i) {
    const Voice& v = voices_[i];
    if (v.params.bus == AudioBus::Music || v.params.loop) continue;
    double left = v.sound->Samples().size() - v.position;
    if (best < 0 || left < bestLeft) best = i, bestLeft = left;
  }
  return best;
}

VoiceId AudioMixer::Play(std::shared_ptr<const Sound> sound, const PlayParams& params) {
  if (!sound || sound->Samples().empty() || !(params.pitch > 0.0f)) return {};
  int slot = PickVoice();
  if (slot < 0) return {};
  Voice& v = voices_[slot];
  v.sound = std::move(sound);
  v.position = 0;
  v.params = params;
  v.params.volume = std::max(0.0f, params.volume);
  v.params.pan = std::clamp(params.pan, -1.0f, 1.0f);
  v.active = true;
  v.fadeLeft = -1;
  v.generation = static_cast<uint16_t>(v.generation == 0xFFFF ? 1 : v.generation + 1);
  return VoiceId{static_cast<uint16_t>(slot), v.generation};
}

void AudioMixer::Stop(VoiceId voice) {
  if (Voice* v = Find(voice); v && v->fadeLeft < 0) v->fadeLeft = kFadeFrames;
}

void AudioMixer::StopAll() {
  for (Voice& v : voices_)
    if (v.active && v.fadeLeft < 0) v.fadeLeft = kFadeFrames;
}

bool AudioMixer::IsPlaying(VoiceId voice) const { return Find(voice) != nullptr; }

void AudioMixer::SetVoiceVolume(VoiceId voice, float volume) {
  if (Voice* v = Find(voice)) v->params.volume = std::max(0.0f, volume);
}

int AudioMixer::ActiveVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void AudioMixer::SetBusVolume(AudioBus bus, float volume) { buses_[Index(bus)].volume = Clamp01(volume); }
void AudioMixer::SetBusMuted(AudioBus bus, bool muted) { buses_[Index(bus)].muted = muted; }
void AudioMixer::SetMasterVolume(float volume) { master_ = Clamp01(volume); }

bool AudioMixer::MixVoice(Voice& v, float* out, int frames) {
  const std::vector<float>& s = v.sound->Samples();
  const Bus& bus = buses_[Index(v.params.bus)];
  // A muted bus keeps its voices running silently, so music comes back in time when unmuted.
  float gain = bus.muted ? 0.0f : v.params.volume * bus.volume * master_;
  float left = gain * std::min(1.0f, 1.0f - v.params.pan);
  float right = gain * std::min(1.0f, 1.0f + v.params.pan);
  size_t n = s.size();
  if (v.params.pitch == 1.0f && v.fadeLeft < 0 && v.position == std::floor(v.position)) {
    // As recorded (most sounds, and the music): whole samples, no interpolation.
    size_t k = static_cast<size_t>(v.position);
    int i = 0;
    while (i < frames) {
      if (k >= n) {
        if (!v.params.loop) return false;
        k = 0;
      }
      int run = static_cast<int>(std::min<size_t>(static_cast<size_t>(frames - i), n - k));
      if (gain > 0.0f)
        for (int j = 0; j < run; ++j) {
          out[2 * (i + j)] += s[k + j] * left;
          out[2 * (i + j) + 1] += s[k + j] * right;
        }
      i += run;
      k += static_cast<size_t>(run);
    }
    v.position = static_cast<double>(k);
    return v.params.loop || k < n;
  }
  double step = v.params.pitch;
  for (int i = 0; i < frames; ++i) {
    if (v.position >= n) {
      if (!v.params.loop) return false;
      v.position = std::fmod(v.position, static_cast<double>(n));
    }
    size_t k = static_cast<size_t>(v.position);
    float frac = static_cast<float>(v.position - k);
    float b = k + 1 < n ? s[k + 1] : (v.params.loop ? s[0] : 0.0f);
    float x = s[k] + (b - s[k]) * frac;
    if (v.fadeLeft >= 0) {
      if (v.fadeLeft == 0) return false;
      x *= static_cast<float>(v.fadeLeft--) / kFadeFrames;
    }
    out[2 * i] += x * left;
    out[2 * i + 1] += x * right;
    v.position += step;
  }
  return true;
}

bool AudioMixer::SkipVoice(Voice& v, int frames) {
  double n = static_cast<double>(v.sound->Samples().size());
  if (v.fadeLeft >= 0) {
    if (v.fadeLeft <= frames) return false;
    v.fadeLeft -= frames;
  }
  v.position += v.params.pitch * frames;
  if (v.position < n) return true;
  if (!v.params.loop) return false;
  v.position = std::fmod(v.position, n);
  return true;
}

void AudioMixer::Skip(int frames) {
  if (frames <= 0) return;
  for (Voice& v : voices_) {
    if (v.active && !SkipVoice(v, frames)) {
      v.active = false;
      v.sound.reset();
    }
  }
}

void AudioMixer::Mix(float* out, int frames) {
  if (frames <= 0) return;
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  for (Voice& v : voices_) {
    if (!v.active) continue;
    if (!MixVoice(v, out, frames)) {
      v.active = false;
      v.sound.reset();
    }
  }
  // Instant attack, slow release: the gain drops at once to what keeps a peak under the ceiling,
  // so no sample ever reaches full scale. A quiet block at full gain needs no pass.
  float blockPeak = 0.0f;
  for (int i = 0; i < 2 * frames; ++i) blockPeak = std::max(blockPeak, std::fabs(out[i]));
  if (limiterGain_ >= 1.0f && blockPeak <= kCeiling) return;
  for (int i = 0; i < frames; ++i) {
    float peak = std::max(std::fabs(out[2 * i]), std::fabs(out[2 * i + 1]));
    if (peak * limiterGain_ > kCeiling) limiterGain_ = kCeiling / peak;
    out[2 * i] *= limiterGain_;
    out[2 * i + 1] *= limiterGain_;
    limiterGain_ = std::min(1.0f, limiterGain_ + kLimiterRelease);
  }
}

}  // namespace engine
