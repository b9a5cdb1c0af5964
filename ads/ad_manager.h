#pragma once
// The advert availability holder, as far as start-up uses it.
// Awaiting the ad layer: the mediation events and availability flags join this class.

class AdManager {
 public:
  /// Seconds between interstitials; start-up overwrites it with the tuning value.
  static inline float interstitialCooldown = 30.0f;
};
