/*
 * Drives the program frame by frame: advances the clock, runs physics in fixed steps, then the
 * scene's updates, with the systems' hooks around them. RunFrame() picks the frame's length, from
 * the config when headless and otherwise from the steady clock, and RunFrame(float) does the work.
 */
#include "engine/app/engine.h"

#include <thread>

#include "engine/time/time.h"

namespace engine {
namespace {
Engine* g_engine = nullptr;
}

Engine::Engine(EngineConfig config) : config_(config) {
  Time::Reset();
  Time::SetFixedDeltaTime(config_.physicsStep);
  scene_ = std::make_unique<Scene>();
  start_ = lastFrame_ = std::chrono::steady_clock::now();
  g_engine = this;
}

Engine::~Engine() {
  // The scene goes first, while the systems still exist.
  scene_->Clear();
  scene_.reset();
  // Last added first: a renderer goes before the window whose context it draws into.
  while (!systems_.empty()) systems_.pop_back();
  // Leaves the pointer alone if a later engine has taken it over.
  if (g_engine == this) g_engine = nullptr;
}

Engine* Engine::Current() { return g_engine; }

void Engine::RunFrame() {
  if (config_.headless) {
    RunFrame(config_.headlessFrameTime);
    return;
  }
  using clock = std::chrono::steady_clock;
  int fps = Time::TargetFrameRate();
  if (fps > 0 && !firstFrame_) {
    // Measured from the previous frame's start, so its work counts towards the wait: at 50 fps, a
    // frame that took 15 ms sleeps about 5.
    auto due = lastFrame_ + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    if (clock::now() < due) std::this_thread::sleep_until(due);
  }
  auto now = clock::now();
  float dt = firstFrame_ ? 1.0f / 60.0f : std::chrono::duration<float>(now - lastFrame_).count();
  lastFrame_ = now;
  firstFrame_ = false;
  // Time above the cap is dropped, not carried over, because lastFrame_ already holds the real
  // time.
  RunFrame(std::min(dt, config_.maxFrameTime));
}

void Engine::RunFrame(float unscaledFrameTime) {
  Time::State& t = Time::Mutable();
  t.unscaledDeltaTime = unscaledFrameTime;
  t.deltaTime = unscaledFrameTime * t.timeScale;
  t.unscaledTime += unscaledFrameTime;
  t.gameTime += t.deltaTime;
  t.realTime = config_.headless ? t.unscaledTime
                                : std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  ++t.frameCount;

  RoutineScheduler& routines = scene_->Routines();
  routines.BeginFrame(t.frameCount, t.gameTime);
  for (auto& s : systems_) s->BeginFrame();

  // What is left under one step waits for the next frame: 0.05 s added to an empty accumulator
  // with a 0.02 s step gives two steps and leaves 0.01.
  accumulator_ += std::min(t.deltaTime, t.maximumDeltaTime);
  StepPhysics();

  scene_->RunUpdate();
  routines.ResumeFrameWaits();
  scene_->RunLateUpdate();
  if (drawing_)
    for (auto& s : systems_) s->Render();
  routines.ResumeEndOfFrameWaits();
  scene_->EndFrame();
  for (auto& s : systems_) s->EndFrame();
}

void Engine::StepPhysics() {
  Time::State& t = Time::Mutable();
  // The step may change between steps (the game ties it to the time scale); a tiny tolerance
  // keeps float-rounded accumulations from dropping a step that is due.
  while (accumulator_ + 1e-7 >= t.fixedDeltaTime) {
    // Copied because a fixed update may change the step; the accumulator must lose the length that
    // was simulated.
    float step = t.fixedDeltaTime;
    t.inFixedStep = true;
    t.fixedTime += step;
    scene_->RunFixedUpdate();
    for (auto& s : systems_) s->PhysicsStep(step);
    scene_->Routines().ResumePhysicsStepWaits();
    t.inFixedStep = false;
    accumulator_ -= step;
    ++physicsSteps_;
  }
}

void Engine::RunFrames(int count) {
  // A quit takes effect between frames, so the current frame still runs to its end.
  for (int i = 0; i < count && !quit_; ++i) RunFrame();
}

void Engine::Run() {
  while (!quit_) RunFrame();
}

}  // namespace engine
