#pragma once
// A headless engine with scripted input, the UI router and one canvas, for toolkit tests.

#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/window/screen.h"
#include "support/scene_test.h"

namespace uitest {

using At = engine::ScriptedInput::At;

class UiTest : public testsupport::SceneTest {
 protected:
  UiTest() {
    engine::Screen::Reset();
    auto& input = Engine().AddSystem(std::make_unique<engine::InputSystem>());
    script_ = &input.AddSource(std::make_unique<engine::ScriptedInput>());
    input_ = &input;
    Engine().AddSystem(std::make_unique<engine::ui::UiSystem>());
    canvas_ = &Create("Canvas").AddComponent<engine::ui::Canvas>();
  }
  ~UiTest() override { engine::Screen::Reset(); }

  engine::ui::Element& Root() { return canvas_->Root(); }
  /// A tap on the next frame at a screen point, then two frames (press, release).
  void TapAt(engine::Vec2 p) {
    uint64_t next = engine::Time::FrameCount() + 1;
    script_->Tap(At::Frame(next), p);
    Step(2);
  }
  /// A child with a fixed size at a point of its parent (anchored at the bottom-left corner).
  static engine::ui::Element& Box(engine::ui::Element& parent, const char* name, engine::ui::Rect r) {
    engine::ui::Element& e = parent.AddChild(name);
    e.SetTransform(engine::ui::RectTransform::Fixed({0, 0}, {r.x, r.y}, {r.width, r.height}, {0, 0}));
    return e;
  }

  engine::ScriptedInput* script_ = nullptr;
  engine::InputSystem* input_ = nullptr;
  engine::ui::Canvas* canvas_ = nullptr;
};

}  // namespace uitest
