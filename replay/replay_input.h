#pragma once
// Plays back a recording's input: each frame, the events every source delivered in that frame of
// the recording, in their order. The input system applies only this source while it plays, so a
// live mouse in the window does not reach the game.

#include <cstddef>
#include <vector>

#include "engine/input/input_source.h"
#include "replay/replay_file.h"

namespace replay {

class ReplayInput : public engine::InputSource {
 public:
  explicit ReplayInput(const std::vector<InputRecord>& input) : input_(input) {}

  void Poll(engine::InputEvents& out) override;

 private:
  const std::vector<InputRecord>& input_;
  size_t next_ = 0;
};

}  // namespace replay
