#pragma once
// Trace lines of the rides: a ride's start and end, a swing's catch and miss (docs/trace.md).
// A driver subscribes each racer it watches; the lines go to the driver's trace sink.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"

class ActorControllerBase;

class MoveTrace {
 public:
  using Sink = std::function<void(std::string_view event, const std::string& fields)>;

  explicit MoveTrace(Sink sink) : sink_(std::move(sink)) {}
  /// Starts writing the lines of `racer` (again: only once per racer).
  void Watch(ActorControllerBase& racer);
  void Clear() { subs_.clear(); }

 private:
  Sink sink_;
  std::vector<engine::Subscription> subs_;
};
