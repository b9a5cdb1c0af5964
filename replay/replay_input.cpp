#include "replay/replay_input.h"

#include "engine/time/time.h"

namespace replay {

namespace {
// Touches of different recorded sources must stay apart in one source; their own numbers are
// small, so the source goes in the low bits. Game code sees only the finger ids the input system
// hands out, which do not depend on these numbers.
constexpr int64_t kSources = 64;
}  // namespace

void ReplayInput::Poll(engine::InputEvents& out) {
  uint64_t frame = engine::Time::FrameCount();
  while (next_ < input_.size() && input_[next_].frame < frame) ++next_;
  for (; next_ < input_.size() && input_[next_].frame == frame; ++next_) {
    const InputRecord& r = input_[next_];
    switch (r.kind) {
      case InputRecord::Kind::Pointer: {
        engine::PointerEvent e = r.pointer;
        if (e.kind == engine::PointerKind::Touch) e.id = e.id * kSources + r.source;
        out.pointers.push_back(e);
        break;
      }
      case InputRecord::Kind::Key: out.keys.push_back(r.key); break;
      case InputRecord::Kind::Text: out.text += r.text; break;
    }
  }
}

}  // namespace replay
