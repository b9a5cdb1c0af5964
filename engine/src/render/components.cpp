// Registration of the render components with the render world, and their small accessors.
#include <algorithm>

#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "render/render_world.h"

namespace engine {

RenderWorld& RenderWorld::Get() {
  // A function-local static is built on first use, so components can register without depending on
  // the order of static initialisation.
  static RenderWorld world;
  return world;
}

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : mesh_(std::move(mesh)), material_(std::move(material)) {}
// A copy shares the mesh and a shared material, but a private material is duplicated, so that
// tinting one object does not tint its clone.
MeshRenderer::MeshRenderer(const MeshRenderer& other) : Component(other), mesh_(other.mesh_), material_(other.material_) {
  if (other.instanced_ && material_) {
    material_ = std::make_shared<Material>(*material_);
    instanced_ = true;
  }
}
// The destructor removes the entry as well as OnDisable, so the world never keeps a dangling
// pointer. Remove therefore has to accept a component that is no longer listed.
MeshRenderer::~MeshRenderer() { RenderWorld::Remove(RenderWorld::Get().meshes, *this); }
void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  // The new material counts as shared again, so the next GetMaterial call copies it before handing
  // it out.
  instanced_ = false;
}
// The first call replaces the shared material with a private copy, or a default one if there is
// none; later calls return that same copy. Code that only reads should use SharedMaterial, which
// leaves sharing intact.
const std::shared_ptr<Material>& MeshRenderer::GetMaterial() {
  if (!instanced_) {
    material_ = material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
    instanced_ = true;
  }
  return material_;
}
void MeshRenderer::OnEnable() { RenderWorld::Add(RenderWorld::Get().meshes, *this); }
void MeshRenderer::OnDisable() { RenderWorld::Remove(RenderWorld::Get().meshes, *this); }

SpriteRenderer::SpriteRenderer(std::shared_ptr<Texture> sprite, Vec2 size) : sprite_(std::move(sprite)), size_(size) {}
SpriteRenderer::SpriteRenderer(const SpriteRenderer& other)
    : Component(other), sortingOrder(other.sortingOrder), sprite_(other.sprite_), color_(other.color_), size_(other.size_) {}
SpriteRenderer::~SpriteRenderer() { RenderWorld::Remove(RenderWorld::Get().sprites, *this); }
const std::shared_ptr<Material>& SpriteRenderer::DefaultMaterial() {
  static const std::shared_ptr<Material> m = Material::Create(ShaderKind::Sprite, Color::White(), "sprite");
  return m;
}
void SpriteRenderer::OnEnable() { RenderWorld::Add(RenderWorld::Get().sprites, *this); }
void SpriteRenderer::OnDisable() { RenderWorld::Remove(RenderWorld::Get().sprites, *this); }

// The fields are copied one by one, so a new camera field must be added here or clones will lose
// it.
Camera::Camera(const Camera& other)
    : Component(other), projection(other.projection), fieldOfView(other.fieldOfView),
      orthographicSize(other.orthographicSize), nearClip(other.nearClip), farClip(other.farClip), clear(other.clear),
      backgroundColor(other.backgroundColor), depth(other.depth), cullingMask(other.cullingMask) {}
Camera::~Camera() { RenderWorld::Remove(RenderWorld::Get().cameras, *this); }
void Camera::OnEnable() { RenderWorld::Add(RenderWorld::Get().cameras, *this); }
void Camera::OnDisable() { RenderWorld::Remove(RenderWorld::Get().cameras, *this); }
// The first camera tagged MainCamera wins; otherwise the one with the lowest depth, the earlier on
// a tie. Untagged depths 1, 0, 0 pick the second. With no camera registered the result is null.
Camera* Camera::Main() {
  Camera* best = nullptr;
  for (Camera* c : RenderWorld::Get().cameras) {
    if (c->CompareTag("MainCamera")) return c;
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

Light::Light(const Light& other)
    : Component(other), color(other.color), intensity(other.intensity), role(other.role) {}
Light::~Light() { RenderWorld::Remove(RenderWorld::Get().lights, *this); }
void Light::OnEnable() { RenderWorld::Add(RenderWorld::Get().lights, *this); }
void Light::OnDisable() { RenderWorld::Remove(RenderWorld::Get().lights, *this); }
namespace {
// Returns the light registered first among those of this role, or null, which callers of Main and
// Fill must handle.
Light* FirstOfRole(LightRole role) {
  for (Light* light : RenderWorld::Get().lights)
    if (light->role == role) return light;
  return nullptr;
}
}  // namespace

Light* Light::Main() { return FirstOfRole(LightRole::Key); }
Light* Light::Fill() { return FirstOfRole(LightRole::Fill); }
Vec3 Light::Direction() const { return GetTransform().Forward(); }

}  // namespace engine
