#pragma once
// The ad networks of the running app and the dispatcher that brings their callbacks to the main
// thread. An engine system: the app adds it once and installs its networks; game code reaches it
// through Current() (null when the app added none: no adverts).
//
//   auto& ads = engine.AddSystem(std::make_unique<engine::AdServices>());
//   ads.Install(engine::CreateSimulatedAdNetwork(settings, ads.Dispatcher()));
//   if (engine::AdNetwork* admob = engine::AdServices::Current()->Network("AdMob")) ...

#include <memory>
#include <string_view>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/ads/main_thread_dispatcher.h"
#include "engine/app/engine.h"

namespace engine {

class AdServices : public EngineSystem {
 public:
  AdServices();
  /// Networks go first (their threads stop), then the dispatcher with whatever it still holds.
  ~AdServices() override;
  AdServices(const AdServices&) = delete;
  AdServices& operator=(const AdServices&) = delete;

  /// The services of the running app (the last created and still alive), or null.
  static AdServices* Current();

  MainThreadDispatcher& Dispatcher() { return dispatcher_; }
  /// Adds a network; a second one of the same name replaces the first.
  AdNetwork& Install(std::unique_ptr<AdNetwork> network);
  /// The network of that name, or null.
  AdNetwork* Network(std::string_view name) const;

  /// Runs the network callbacks due by this frame's real-time clock (the fixed point of the
  /// frame at which adverts reach the game).
  void BeginFrame() override;

 private:
  MainThreadDispatcher dispatcher_;
  std::vector<std::unique_ptr<AdNetwork>> networks_;
  AdServices* previous_ = nullptr;
};

}  // namespace engine
