#pragma once
// How a surface is drawn: a shader kind and named properties. The main colour is "_Color" and the
// main texture "_MainTex". Each shader reads the properties it knows and ignores the others:
//   Lit       "_Color", "_MainTex", "_FillTexture" (multiplied in; the racers' shirt)
//   Unlit     "_Color", "_MainTex"
//   Sky       "_SkyColor", "_EquatorColor", "_GroundColor", "_CloudsLightColor",
//             "_CloudsShadowColor"; floats "_CloudCover", "_CloudSpeed"
//   Water     "_Color" (far and grazing), "_DeepColor" (near, looking down); float "_WaveScale"
//   Sprite    "_Color" x the sprite's own colour, "_MainTex" is the sprite
//   Particle  "_Color" x each particle's colour, "_MainTex"
// A missing colour reads as white, a missing texture as none (white), a missing float as 0.
// Materials are shared through shared_ptr: a change shows on every renderer that uses one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

enum class ShaderKind : uint8_t { Lit, Unlit, Sky, Water, Sprite, Particle };

class Material {
 public:
  static constexpr int kOpaqueQueue = 2000;
  static constexpr int kTransparentQueue = 3000;

  explicit Material(ShaderKind shader = ShaderKind::Lit, std::string name = "material");
  /// A copy with a new id; textures are shared.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  static std::shared_ptr<Material> Create(ShaderKind shader, Color color = Color::White(), std::string name = "material");
  /// A see-through copy: alpha-blended, drawn after opaque objects, main colour alpha = `alpha`.
  std::shared_ptr<Material> TransparentVariant(float alpha) const;

  const std::string& Name() const { return name_; }
  ShaderKind Shader() const { return shader_; }
  void SetShader(ShaderKind s) {
    shader_ = s;
    batchKey_ = 0;
  }

  /// Alpha-blended materials draw in the transparent pass, back to front.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t);
  /// Draw order between passes: below 2500 opaque, from 2500 up back-to-front blended.
  int RenderQueue() const { return renderQueue_; }

  Color GetColor() const { return GetColor("_Color"); }
  void SetColor(Color c) { SetColor("_Color", c); }
  std::shared_ptr<Texture> MainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

  bool HasColor(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, Color c);
  bool HasTexture(std::string_view name) const;
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t);
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float v);

  /// Unique per material.
  uint32_t Id() const { return id_; }
  /// Whether the shader takes "_Color" as a plain factor of the surface (Lit, Unlit), so that a
  /// renderer may hand the colour in with each instance instead.
  bool ColorPerInstance() const { return shader_ == ShaderKind::Lit || shader_ == ShaderKind::Unlit; }
  /// Batching key: materials with ColorPerInstance() that differ in nothing but "_Color" share
  /// one (the renderer draws them in one batch, each instance with its own colour); any other
  /// material has a key of its own.
  uint32_t BatchKey() const;

  template <typename T>
  struct Property {
    std::string name;
    T value;
  };
  const std::vector<Property<Color>>& Colors() const { return colors_; }

 private:
  std::string name_;
  ShaderKind shader_;
  bool transparent_ = false;
  int renderQueue_ = kOpaqueQueue;
  uint32_t id_;
  mutable uint32_t batchKey_ = 0;  // 0: to be looked up again (a property other than "_Color" changed)
  std::vector<Property<Color>> colors_;
  std::vector<Property<std::shared_ptr<Texture>>> textures_;
  std::vector<Property<float>> floats_;
};

}  // namespace engine
