#include "ads/network_listener.h"

#include "ads/ad_manager.h"
#include "ads/ad_trace.h"
#include "engine/ads/ad_services.h"

namespace ads {

engine::AdUnit::Listener OnMainThread(const AliveToken& alive, std::function<void(const engine::AdEvent&)> handle) {
  engine::AdServices* services = engine::AdServices::Current();
  if (!services) return {};
  engine::MainThreadDispatcher* dispatcher = &services->Dispatcher();
  std::weak_ptr<int> weak = alive;
  auto shared = std::make_shared<std::function<void(const engine::AdEvent&)>>(std::move(handle));
  // Runs on the network's thread: it only copies the event into the queue.
  return [dispatcher, weak, shared](const engine::AdEvent& event) {
    dispatcher->Post([weak, shared, event] {
      if (weak.expired()) return;
      AdTrace::Event(event);
      // The interstitial cooldown counts from the end of any full-screen advert.
      if (event.type == engine::AdEventType::Closed && event.kind != engine::AdKind::Banner)
        if (AdManager* manager = AdManager::instance.Get()) manager->FullScreenAdvertEnded();
      (*shared)(event);
    });
  };
}

engine::AdNetwork* FindNetwork(std::string_view name) {
  engine::AdServices* services = engine::AdServices::Current();
  return services ? services->Network(name) : nullptr;
}

}  // namespace ads
