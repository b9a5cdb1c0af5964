#pragma once
// What racers ask of the store: the character, shirt and finish dance the player has in use, the
// colour that belongs to a shirt texture, and the shirts the AI racers draw from. The store (in
// ui/) registers itself once it has read its items; scenes without a store (tests, benchmarks,
// tools) get the neutral answers of the default below: the plain white default shirt, model 0,
// dance 0, and no colour of its own for any texture.
//
// Racers below the user interface (race/, bonus/) call these functions instead of reaching the
// store's panel.

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine {
class Texture;
}

class StoreQueries {
 public:
  virtual ~StoreQueries() = default;
  /// The texture of the shirt in use.
  virtual std::shared_ptr<engine::Texture> ShirtInUse() const = 0;
  /// The character model id in use.
  virtual int CharacterInUse() const = 0;
  /// The finish dance id in use.
  virtual int AnimationInUse() const = 0;
  /// The colour of the shirt item that owns `texture`; none for a texture no item owns.
  virtual std::optional<engine::Color> ShirtColorOf(const engine::Texture* texture) const = 0;
  /// The shirts AI racers wear: the plain ones, or the rarer special ones. Empty: the race keeps
  /// its own lists.
  virtual std::vector<std::shared_ptr<engine::Texture>> AiShirts(bool special) const = 0;

  /// The registered store, else the neutral default.
  static const StoreQueries& Current();
  /// Called by the store when its items are ready and when it goes away.
  static void Register(const StoreQueries* store);
  static void Unregister(const StoreQueries* store);

  /// Raised with the new texture whenever the player puts on a shirt (the bonus crowd wears it
  /// too).
  static inline engine::Event<std::shared_ptr<engine::Texture>> ShirtInUseChanged;
};

namespace store_queries {
// Plain shortcuts for callers that need one answer.
inline std::shared_ptr<engine::Texture> ShirtInUse() { return StoreQueries::Current().ShirtInUse(); }
inline int CharacterInUse() { return StoreQueries::Current().CharacterInUse(); }
inline int AnimationInUse() { return StoreQueries::Current().AnimationInUse(); }
}  // namespace store_queries
