#pragma once
// Shared pieces of the animator tests: controllers written inline as JSON, an animator on a
// scene object, and a capture of the log's warnings.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animator/animator.h"
#include "engine/animator/animator_controller_loader.h"
#include "engine/core/log.h"
#include "support/scene_test.h"

namespace animtest {

/// Collects warning and error lines while alive.
class LogCapture {
 public:
  LogCapture() {
    old_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level != engine::LogLevel::Info) lines.emplace_back(line);
    });
  }
  ~LogCapture() { engine::Log::SetSink(std::move(old_)); }
  bool Contains(std::string_view text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  engine::Log::Sink old_;
};

/// A controller from inline JSON; the test fails when the text does not load cleanly.
inline std::shared_ptr<const engine::AnimatorController> Controller(const std::string& json) {
  engine::AnimatorControllerLoad load = engine::ParseAnimatorController(json, "test.json");
  EXPECT_TRUE(load.Ok()) << load.error;
  EXPECT_TRUE(load.warnings.empty()) << load.warnings.front();
  return load.controller;
}

class AnimatorTest : public testsupport::SceneTest {
 protected:
  engine::Animator& Make(const std::string& json) {
    engine::Animator& a = Create("model").AddComponent<engine::Animator>();
    a.SetController(Controller(json));
    return a;
  }
  /// Steps the animator alone by `count` updates of `dt` seconds.
  static void Run(engine::Animator& a, int count, float dt = 0.1f) {
    for (int i = 0; i < count; ++i) a.Evaluate(dt);
  }
  static std::string StateOf(const engine::Animator& a, int layer) {
    return std::string(a.GetCurrentStateInfo(layer).name);
  }
};

}  // namespace animtest
