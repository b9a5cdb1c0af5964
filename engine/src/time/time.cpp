/*
 * Serves the clock values from one shared state that is written through Mutable; apart from the
 * setters and Reset, the functions here only read it.
 */
#include "engine/time/time.h"

#include <algorithm>

namespace engine {
namespace {
Time::State g_time;
}

// Inside a fixed step this yields the fixed step's length, so the same caller code works in both
// kinds of update.
float Time::DeltaTime() { return g_time.inFixedStep ? g_time.fixedDeltaTime : g_time.deltaTime; }
float Time::UnscaledDeltaTime() { return g_time.unscaledDeltaTime; }
float Time::TimeScale() { return g_time.timeScale; }
// Negative scales become 0, so this setter cannot make time run backwards.
void Time::SetTimeScale(float scale) { g_time.timeScale = std::max(0.0f, scale); }
float Time::GameTime() { return static_cast<float>(g_time.inFixedStep ? g_time.fixedTime : g_time.gameTime); }
double Time::GameTimeAsDouble() { return g_time.inFixedStep ? g_time.fixedTime : g_time.gameTime; }
float Time::UnscaledTime() { return static_cast<float>(g_time.unscaledTime); }
float Time::RealtimeSinceStartup() { return static_cast<float>(g_time.realTime); }
uint64_t Time::FrameCount() { return g_time.frameCount; }
float Time::FixedDeltaTime() { return g_time.fixedDeltaTime; }
// The floor of 0.0001 keeps a zero or negative step from being stored.
void Time::SetFixedDeltaTime(float step) { g_time.fixedDeltaTime = std::max(step, 1e-4f); }
float Time::FixedTime() { return static_cast<float>(g_time.fixedTime); }
bool Time::InFixedTimeStep() { return g_time.inFixedStep; }
int Time::TargetFrameRate() { return g_time.targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { g_time.targetFrameRate = fps; }
float Time::MaximumDeltaTime() { return g_time.maximumDeltaTime; }
Time::State& Time::Mutable() { return g_time; }
// Also discards the configured scale, fixed step and target rate.
void Time::Reset() { g_time = State{}; }

}  // namespace engine
