/*
 * Keeps one process-wide pointer to the store and routes each question through it; while none is
 * registered, Current answers from a neutral object built on first use.
 */
#include "race/store_queries.h"

#include "engine/render/texture.h"

namespace {

class NeutralStore final : public StoreQueries {
 public:
  std::shared_ptr<engine::Texture> ShirtInUse() const override {
    // Its own texture, so no AI shirt list ever holds it.
    static const std::shared_ptr<engine::Texture> shirt = engine::Texture::Solid(engine::Color::White(), "DefaultShirt");
    return shirt;
  }
  int CharacterInUse() const override { return 0; }
  int AnimationInUse() const override { return 0; }
  std::optional<engine::Color> ShirtColorOf(const engine::Texture*) const override { return std::nullopt; }
  std::vector<std::shared_ptr<engine::Texture>> AiShirts(bool) const override { return {}; }
};

// Not owned: the store must outlive its registration, since Current dereferences this pointer.
const StoreQueries* registered = nullptr;

}  // namespace

const StoreQueries& StoreQueries::Current() {
  static const NeutralStore neutral;
  return registered ? *registered : neutral;
}

void StoreQueries::Register(const StoreQueries* store) { registered = store; }

void StoreQueries::Unregister(const StoreQueries* store) {
  // A store that goes away after another has registered leaves the newer one in place.
  if (registered == store) registered = nullptr;
}
