/*
 * Stores a material's colours, textures and floats as name-value lists and boils its state down to
 * a key for batching. The setters here zero the cached key, except for a change of "_Color", and
 * the next BatchKey call rebuilds it: the properties are sorted into a byte string, which is
 * looked up in one table for the whole process. Getters fall back to white, null or zero for a
 * name that was not set.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "render/gpu_release.h"

namespace engine {
namespace {
// Linear search that gives v.end() for an unknown name; as a template it serves const and mutable
// lists alike.
template <typename Vec>
auto FindProp(Vec& v, std::string_view name) {
  return std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.name == name; });
}
template <typename T>
void Append(std::string& out, const T& value) {
  // Raw bytes mean that floats are compared bit for bit: 0.0 and -0.0 make different states.
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// The name-sorted properties of one kind, as bytes; `skip` leaves one name out.
template <typename Props, typename Write>
void AppendSorted(std::string& out, const Props& props, std::string_view skip, Write write) {
  // Sorting makes the bytes independent of the order in which properties were set; sorting
  // pointers leaves the material's own list as it is.
  std::vector<const typename Props::value_type*> sorted;
  for (const auto& p : props)
    if (p.name != skip) sorted.push_back(&p);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
  for (const auto* p : sorted) {
    out += p->name;
    // Marks where the name ends and the bytes of the value begin.
    out += '\0';
    write(out, p->value);
  }
}

// Keys of the material states seen so far. Keys of one-of-a-kind materials have the top bit set.
uint32_t KeyOf(const std::string& state) {
  static std::unordered_map<std::string, uint32_t> keys;
  // The size is read before the insert, so the first state gets 1 and the second 2, and zero stays
  // free to mean "not computed". Entries are not removed, so a state keeps its key for the whole
  // run.
  auto [it, added] = keys.try_emplace(state, static_cast<uint32_t>(keys.size() + 1));
  return it->second;
}
constexpr uint32_t kOwnKey = 0x80000000u;

}  // namespace

uint32_t Material::BatchKey() const {
  if (batchKey_) return batchKey_;
  // Without per-instance colour the key comes from the material's own id: id 5 gives 0x80000005.
  // Table keys have that top bit masked off, so the two kinds can't collide.
  if (!ColorPerInstance()) return batchKey_ = kOwnKey | id_;
  std::string state;
  Append(state, shader_);
  Append(state, transparent_);
  Append(state, renderQueue_);
  // Materials that differ only in "_Color" get the same key. SetColor relies on this when it keeps
  // the cached key for that name.
  AppendSorted(state, colors_, "_Color", [](std::string& out, Color c) { Append(out, c); });
  AppendSorted(state, textures_, "", [](std::string& out, const std::shared_ptr<Texture>& t) {
    Append(out, t ? t->Id() : 0u);
  });
  AppendSorted(state, floats_, "", [](std::string& out, float v) { Append(out, v); });
  return batchKey_ = KeyOf(state) & ~kOwnKey;
}

Material::Material(ShaderKind shader, std::string name) : name_(std::move(name)), shader_(shader), id_(NextRenderId()) {}

// The copy shares the texture objects but takes a new id, because keys built from ids must differ
// between materials.
Material::Material(const Material& other)
    : name_(other.name_), shader_(other.shader_), transparent_(other.transparent_), renderQueue_(other.renderQueue_),
      id_(NextRenderId()), colors_(other.colors_), textures_(other.textures_), floats_(other.floats_) {}

std::shared_ptr<Material> Material::Create(ShaderKind shader, Color color, std::string name) {
  auto m = std::make_shared<Material>(shader, std::move(name));
  m->SetColor(color);
  if (shader == ShaderKind::Sprite || shader == ShaderKind::Particle) m->SetTransparent(true);
  return m;
}

std::shared_ptr<Material> Material::TransparentVariant(float alpha) const {
  auto m = std::make_shared<Material>(*this);
  m->name_ += " (transparent)";
  m->SetTransparent(true);
  Color c = GetColor();
  // Replaces the colour's alpha, it does not scale it.
  c.a = Clamp01(alpha);
  m->SetColor(c);
  return m;
}

void Material::SetTransparent(bool t) {
  transparent_ = t;
  batchKey_ = 0;
  // Overwrites whatever queue the material had, even when the flag itself does not change.
  renderQueue_ = t ? kTransparentQueue : kOpaqueQueue;
}

bool Material::HasColor(std::string_view name) const { return FindProp(colors_, name) != colors_.end(); }
Color Material::GetColor(std::string_view name) const {
  auto it = FindProp(colors_, name);
  return it == colors_.end() ? Color::White() : it->value;
}
void Material::SetColor(std::string_view name, Color c) {
  if (name != "_Color") batchKey_ = 0;
  auto it = FindProp(colors_, name);
  if (it != colors_.end()) {
    it->value = c;
  } else {
    colors_.push_back({std::string(name), c});
  }
}
bool Material::HasTexture(std::string_view name) const { return FindProp(textures_, name) != textures_.end(); }
std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  auto it = FindProp(textures_, name);
  return it == textures_.end() ? nullptr : it->value;
}
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
  batchKey_ = 0;
  auto it = FindProp(textures_, name);
  if (it != textures_.end()) {
    it->value = std::move(t);
  } else {
    textures_.push_back({std::string(name), std::move(t)});
  }
}
float Material::GetFloat(std::string_view name) const {
  auto it = FindProp(floats_, name);
  return it == floats_.end() ? 0.0f : it->value;
}
void Material::SetFloat(std::string_view name, float v) {
  batchKey_ = 0;
  auto it = FindProp(floats_, name);
  if (it != floats_.end()) {
    it->value = v;
  } else {
    floats_.push_back({std::string(name), v});
  }
}

}  // namespace engine
