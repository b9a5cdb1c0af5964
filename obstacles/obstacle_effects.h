#pragma once
// The pictures of the obstacle effects, made once: the hammers' shock-wave ring and the crack
// marks of hammers and cannon balls, and the particle template of the explosion bursts.

#include <memory>

#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"

namespace ObstacleEffects {

std::shared_ptr<engine::Texture> WaveTexture();
std::shared_ptr<engine::Texture> CrackTexture();
/// A sprite lying flat on the deck at `localPosition` below `parent`, hidden (alpha 0) until an
/// effect shows it.
engine::SpriteRenderer& AddDeckSprite(engine::GameObject& parent, const char* name, engine::Vec3 localPosition,
                                      std::shared_ptr<engine::Texture> texture, float size);
/// A switched-off particle template under `parent`: a small unlit cube that can fade.
engine::GameObject& AddExplosionPrefab(engine::GameObject& parent);

}  // namespace ObstacleEffects
