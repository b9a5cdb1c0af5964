#pragma once
// Callback types of the timed-callback handler and of the game's per-frame hooks.

#include <functional>

#include "engine/core/event.h"

namespace ToolScripts {

/// Called once per frame with the seconds of scaled game time since the routine began;
/// returning true keeps the routine going.
using CustomUpdateDelegate = std::function<bool(float elapsedTime)>;

/// Called once per frame; returning true means: keep waiting.
using CustomWaitDelegate = std::function<bool()>;

/// A plain parameterless action.
using Action = std::function<void()>;

/// An action taking one float.
using FloatAction = std::function<void(float)>;

/// Parameterless multicast callback (the game manager's per-frame hook lists). Listeners keep the
/// engine::Subscription that Subscribe returns; an event without listeners is a no-op to invoke.
using CustomActionEvent = engine::Event<>;

}  // namespace ToolScripts
