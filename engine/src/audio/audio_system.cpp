#include "engine/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/time/time.h"

namespace engine {

namespace {

AudioSystem* g_current = nullptr;

constexpr int kChannels = 2;
// The most one frame mixes: a stall longer than this is not caught up with (the device plays a
// short gap instead of a burst of late sounds).
constexpr int kMaxFramesPerFrame = Sound::kRate / 4;

uint32_t OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning("Audio: no sound device ({}); playing silently", SDL_GetError());
    return 0;
  }
  SDL_AudioSpec want{};
  want.freq = Sound::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = 1024;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    Log::Warning("Audio: the sound device did not open ({}); playing silently", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  SDL_PauseAudioDevice(id, 0);
  return id;
}

}  // namespace

AudioSystem::AudioSystem(const AudioConfig& config) : config_(config) {
  mix_.resize(static_cast<size_t>(kMaxFramesPerFrame) * kChannels);
  pcm_.resize(mix_.size());
  if (config_.device) device_ = OpenDevice();
  if (!config_.recordPath.empty()) {
    std::string error;
    if (!recorder_.Open(config_.recordPath, Sound::kRate, kChannels, &error))
      Log::Warning("Audio: the recording is not written: {}", error);
  }
}

std::unique_ptr<AudioSystem> AudioSystem::Create(const AudioConfig& config) {
  return std::unique_ptr<AudioSystem>(new AudioSystem(config));
}

AudioSystem::~AudioSystem() {
  recorder_.Close();
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (g_current == this) g_current = nullptr;
}

int AudioSystem::FramesForThisFrame() {
  if (device_ != 0) {
    // Keep the device's queue `latency` seconds ahead of what it plays.
    int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_) / (sizeof(int16_t) * kChannels));
    int target = static_cast<int>(config_.latency * Sound::kRate);
    return std::clamp(target - queued, 0, kMaxFramesPerFrame);
  }
  // No device: the frame's own length, carrying the fraction over, so a recording is exactly as
  // long as the run's unscaled time.
  pending_ += static_cast<double>(Time::UnscaledDeltaTime()) * Sound::kRate;
  int frames = static_cast<int>(pending_);
  pending_ -= frames;
  return std::min(frames, kMaxFramesPerFrame);
}

void AudioSystem::EndFrame() {
  int frames = FramesForThisFrame();
  if (frames <= 0) return;
  framesMixed_ += static_cast<uint64_t>(frames);
  if (device_ == 0 && !recorder_.IsOpen()) {
    mixer_.Skip(frames);  // nobody listens: keep the voices' time, spare the mixing
    return;
  }
  mixer_.Mix(mix_.data(), frames);
  size_t count = static_cast<size_t>(frames) * kChannels;
  for (size_t i = 0; i < count; ++i) pcm_[i] = ToPcm16(mix_[i]);
  std::span<const int16_t> block(pcm_.data(), count);
  if (device_ != 0) SDL_QueueAudio(device_, block.data(), static_cast<uint32_t>(count * sizeof(int16_t)));
  recorder_.Write(block);
}

AudioSystem& AddAudioSystem(Engine& engine, const AudioConfig& config) {
  AudioSystem& system = engine.AddSystem(AudioSystem::Create(config));
  Audio::SetCurrent(&system);
  return system;
}

AudioMixer* Audio::Mixer() { return g_current ? &g_current->Mixer() : nullptr; }
void Audio::SetCurrent(AudioSystem* system) { g_current = system; }

}  // namespace engine
