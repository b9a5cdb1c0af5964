/*
 * Turns the registered renderers into batches ready for drawing. Build first sets the matrices,
 * frustum planes and camera axes that the later steps read. The Add methods then cull, writing a
 * small sortable Item and, for meshes and sprites, its instance data into scratch_. After sorting,
 * Emit copies the instances in draw order, so that each batch is one contiguous range of
 * instances_. Particle systems take a side path and write world-space vertices instead.
 */
#include "render/draw_list.h"

#include <algorithm>
#include <cstring>

#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "render/render_world.h"

namespace engine {
namespace {

InstanceData MakeInstance(const Mat4& m, Color c) {
  InstanceData d;
  std::memcpy(d.model, m.m, sizeof d.model);
  d.color[0] = c.r;
  d.color[1] = c.g;
  d.color[2] = c.b;
  d.color[3] = c.a;
  return d;
}

// The longest of the three axis columns: a scale of (1, 3, 2) gives 3. Growing a bounding sphere
// by the largest axis keeps it enclosing under uneven scale.
float MaxScale(const Mat4& m) {
  float best = 0;
  for (int c = 0; c < 3; ++c) best = std::max(best, Vec3{m.At(0, c), m.At(1, c), m.At(2, c)}.Magnitude());
  return best;
}

// Layers outside 0 to 31 have no bit in the mask and are drawn for every camera; testing the range
// first also avoids an undefined shift.
bool InMask(const Component& c, uint32_t mask) {
  int layer = c.Owner().Layer();
  return layer < 0 || layer > 31 || (mask & (1u << layer)) != 0;
}

}  // namespace

DrawList::DrawList() {
  opaque_.reserve(1024);
  transparent_.reserve(256);
  scratch_.reserve(1024);
  instances_.reserve(1024);
  particleVertices_.reserve(4096);
  batches_.reserve(256);
}

void DrawList::Build(const Camera& camera, float aspect) {
  opaque_.clear();
  transparent_.clear();
  scratch_.clear();
  instances_.clear();
  particleVertices_.clear();
  batches_.clear();
  stats_ = {};

  view_ = camera.ViewMatrix();
  projection_ = camera.ProjectionMatrix(aspect);
  viewProjection_ = projection_ * view_;
  // Frustum planes from the rows of the view-projection matrix (inside: dot(plane, p) >= 0).
  const Mat4& m = viewProjection_;
  // Each pair of planes comes from -w <= x <= w and its y and z counterparts. For example p = 3
  // gives row 1 with sign -1, so w - y >= 0, the top plane.
  for (int p = 0; p < 6; ++p) {
    int row = p / 2;
    float sign = (p % 2 == 0) ? 1.0f : -1.0f;
    float len = 0;
    for (int c = 0; c < 4; ++c) planes_[p][c] = m.At(3, c) + sign * m.At(row, c);
    // Unit normals make the plane test yield a distance in world units, which Visible compares
    // with a radius.
    len = Vec3{planes_[p][0], planes_[p][1], planes_[p][2]}.Magnitude();
    for (int c = 0; c < 4 && len > 0; ++c) planes_[p][c] /= len;
  }
  Quat q = camera.GetTransform().Rotation();
  cameraRight_ = q * Vec3::Right();
  cameraUp_ = q * Vec3::Up();

  AddMeshes(camera.cullingMask);
  AddSprites(camera.cullingMask);
  AddParticles(camera.cullingMask, camera);

  // Opaque order serves batching alone: equal state ends up adjacent, and the depth test settles
  // what covers what.
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.shader != b.shader) return a.shader < b.shader;
    if (a.materialId != b.materialId) return a.materialId < b.materialId;
    if (a.meshId != b.meshId) return a.meshId < b.meshId;
    return a.textureId < b.textureId;
  });
  std::sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;  // far first
    if (a.materialId != b.materialId) return a.materialId < b.materialId;
    return a.meshId < b.meshId;
  });
  Emit(opaque_, false);
  // Transparent batches must follow all opaque ones, because the renderer draws the sky when it
  // meets the first transparent batch.
  Emit(transparent_, true);
}

bool DrawList::Visible(Vec3 c, float r) const {
  for (const auto& p : planes_)
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
  return true;
}

void DrawList::AddMeshes(uint32_t mask) {
  for (MeshRenderer* r : RenderWorld::Get().meshes) {
    const Mesh* mesh = r->GetMesh().get();
    const Material* mat = r->SharedMaterial().get();
    if (!mesh || !mat || mesh->Indices().empty() || !InMask(*r, mask)) continue;
    Mat4 model = r->GetTransform().LocalToWorldMatrix();
    Vec3 centre = model.MultiplyPoint(mesh->BoundsCenter());
    if (!Visible(centre, mesh->BoundsRadius() * MaxScale(model))) {
      ++stats_.culled;
      continue;
    }
    ++stats_.visible;
    // The instance index is the size of scratch_ before the push below, so it names the entry
    // about to be added. Sorting then moves Items while the matrices stay put.
    Item it{mat->RenderQueue(), 0, view_.MultiplyPoint(centre).z, static_cast<uint32_t>(mat->Shader()), mat->BatchKey(),
            mesh->Id(), 0, mesh, mat, nullptr, nullptr, static_cast<uint32_t>(scratch_.size()), false};
    scratch_.push_back(MakeInstance(model, mat->ColorPerInstance() ? mat->GetColor() : Color::White()));
    (mat->RenderQueue() >= 2500 ? transparent_ : opaque_).push_back(it);
  }
}

void DrawList::AddSprites(uint32_t mask) {
  static const std::shared_ptr<Mesh> quad = Primitives::Quad();
  const Material* mat = SpriteRenderer::DefaultMaterial().get();
  for (SpriteRenderer* s : RenderWorld::Get().sprites) {
    // Fully transparent sprites would change no pixel, so they are skipped and not counted as
    // culled.
    if (!InMask(*s, mask) || s->GetColor().a <= 0.0f) continue;
    // The sprite's size is applied first, in local space, so the object's own rotation and scale
    // act on the sized quad.
    Mat4 model = s->GetTransform().LocalToWorldMatrix() * Mat4::TRS({}, Quat::Identity(), {s->Size().x, s->Size().y, 1});
    Vec3 centre = model.MultiplyPoint({});
    // Half the diagonal of a unit square is about 0.707, so 0.75 times the largest scale encloses
    // the quad.
    if (!Visible(centre, 0.75f * MaxScale(model))) {
      ++stats_.culled;
      continue;
    }
    ++stats_.visible;
    const Texture* tex = s->Sprite().get();
    Item it{mat->RenderQueue(), s->sortingOrder, view_.MultiplyPoint(centre).z, static_cast<uint32_t>(mat->Shader()),
            mat->BatchKey(), quad->Id(), tex ? tex->Id() : 0, quad.get(), mat, tex, nullptr,
            static_cast<uint32_t>(scratch_.size()), true};
    scratch_.push_back(MakeInstance(model, s->GetColor()));
    transparent_.push_back(it);
  }
}

void DrawList::AddParticles(uint32_t mask, const Camera&) {
  static const std::shared_ptr<Material> fallback = Material::Create(ShaderKind::Particle, Color::White(), "particles");
  for (ParticleSystem* ps : RenderWorld::Get().particles) {
    // There is no frustum test here, so a system with live particles is expanded even when out of
    // view.
    if (ps->ParticleCount() == 0 || !InMask(*ps, mask)) continue;
    const Material* mat = ps->material ? ps->material.get() : fallback.get();
    // The first particle's position stands for the whole system when it is sorted by depth.
    Vec3 centre = ps->Particles().front().position;
    // The queue is raised to at least the transparent one, so a material with a lower queue cannot
    // sort its particles ahead of other blended draws.
    Item it{std::max(mat->RenderQueue(), Material::kTransparentQueue), 0, view_.MultiplyPoint(centre).z,
            static_cast<uint32_t>(mat->Shader()), mat->BatchKey(), 0, 0, nullptr, mat, nullptr, ps, 0, true};
    transparent_.push_back(it);
  }
}

void DrawList::Emit(std::vector<Item>& items, bool transparent) {
  for (const Item& it : items) {
    if (it.particles) {
      EmitParticles(it);
      continue;
    }
    // Only the latest batch is a candidate, which preserves the sorted order: items A A B A become
    // three batches with counts 2, 1 and 1.
    Batch* last = batches_.empty() ? nullptr : &batches_.back();
    if (last && last->mesh == it.mesh && last->materialKey == it.materialId && last->texture == it.texture &&
        last->transparent == transparent) {
      ++last->count;
    } else {
      // Sprites leave the per-instance colour flag off: their tint is the sprite's own colour, so
      // the material's "_Color" still has to be applied.
      batches_.push_back({it.mesh, it.material, it.texture, static_cast<uint32_t>(instances_.size()), 1, transparent,
                          it.twoSided, it.material->ColorPerInstance() && it.texture == nullptr, it.materialId});
    }
    instances_.push_back(scratch_[it.instance]);
    ++stats_.instances;
  }
}

// Camera-facing quads, two triangles each, built here so the GPU side only copies them.
void DrawList::EmitParticles(const Item& item) {
  const ParticleSystem& ps = *item.particles;
  uint32_t first = static_cast<uint32_t>(particleVertices_.size());
  for (const ParticleSystem::Particle& p : ps.Particles()) {
    Color c = ps.ColorAt(p);
    Vec3 r = cameraRight_ * (p.size * 0.5f), u = cameraUp_ * (p.size * 0.5f);
    // The corners run bottom left, bottom right, top right, top left, and size is the full edge
    // length. The two triangles share the diagonal a to d.
    ParticleVertex a{p.position - r - u, {0, 0}, c}, b{p.position + r - u, {1, 0}, c};
    ParticleVertex d{p.position + r + u, {1, 1}, c}, e{p.position - r + u, {0, 1}, c};
    particleVertices_.insert(particleVertices_.end(), {a, b, d, a, d, e});
  }
  stats_.particles += ps.ParticleCount();
  // For particles first and count are in vertices, six per particle, so three particles give a
  // count of 18.
  batches_.push_back({nullptr, item.material, nullptr, first, static_cast<uint32_t>(particleVertices_.size()) - first,
                      true, true, false, item.materialId});
}

}  // namespace engine
