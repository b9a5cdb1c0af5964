#pragma once
// One advert slot of an ad network: the operations every kind shares. A slot is created for an
// ad-unit id (or placement), loads one advert at a time and reports through its listener, on the
// network's own thread (see ad_event.h).

#include <functional>

#include "engine/ads/ad_event.h"

namespace engine {

class AdUnit {
 public:
  using Listener = std::function<void(const AdEvent&)>;

  /// Destroying a slot disposes it.
  virtual ~AdUnit() = default;

  /// Who hears this slot's events; called on the network's thread, never on the main thread.
  /// Set before Load; replacing it while a load is in flight is allowed.
  virtual void SetListener(Listener listener) = 0;
  /// Starts loading an advert; the outcome arrives as Loaded or FailedToLoad. Loading while one is
  /// already loaded or loading does nothing.
  virtual void Load() = 0;
  /// An advert is loaded and not shown yet. Safe on the main thread at any time.
  virtual bool IsLoaded() const = 0;
  /// Frees the slot: no event is raised after Dispose returns.
  virtual void Dispose() = 0;
};

}  // namespace engine
