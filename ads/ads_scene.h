#pragma once
// Adds the advert objects to the game's first scene: the mediation sink (AdManager), the
// rotation with the publisher settings (GameAds) and the test-advert overlay. All three live for
// the whole run.

#include <functional>
#include <string_view>

#include "ads/publisher_config.h"

namespace engine {
class Scene;
}

/// Adds the objects; `trace` (may be empty) receives the advert trace lines.
void AddAdObjects(engine::Scene& scene, PublisherConfig config, std::function<void(std::string_view)> trace);
