/*
 * Installs the trace sink first, so it is in place before any advert object exists, then creates
 * the manager, the overlay with its view, and GameAds. An empty trace function leaves tracing off.
 */
#include "ads/ads_scene.h"

#include "ads/ad_manager.h"
#include "ads/ad_overlay.h"
#include "ads/ad_overlay_view.h"
#include "ads/ad_trace.h"
#include "ads/game_ads.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

void AddAdObjects(engine::Scene& scene, PublisherConfig config, std::function<void(std::string_view)> trace) {
  AdTrace::SetSink(std::move(trace));
  scene.CreateObject("AdManager").AddComponent<AdManager>();
  engine::GameObject& overlay = scene.CreateObject("AdOverlay");
  overlay.AddComponent<AdOverlay>();
  overlay.AddComponent<AdOverlayView>();
  scene.CreateObject("GameAds").AddComponent<GameAds>(std::move(config));
}
