/*
 * Stores position, rotation and scale relative to a parent and derives world values on demand.
 * Each write goes through Touch, which takes a new stamp and marks the node and its descendants
 * dirty; the next world read recomputes from the topmost dirty ancestor down. World setters
 * convert their input to local values through the parent. Code that writes the local fields
 * directly must call Touch itself.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/scene/game_object.h"

namespace engine {

namespace {
// Shared by all transforms, so stamps of different nodes can be compared.
uint64_t g_transformStamp = 0;
}

uint64_t Transform::Version() const {
  // Every own change takes a fresh, larger stamp, so the largest stamp up the chain grows
  // whenever this node or any ancestor changes, without touching the subtree on each write.
  if (!dirty_) return worldVersion_;
  // While dirty, the cached stamp is out of date: own stamp 5, parent 9 and grandparent 7 give 9.
  uint64_t v = version_;
  for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
  return v;
}

void Transform::Touch() {
  version_ = ++g_transformStamp;
  MarkDirty();
}

void Transform::MarkDirty() {
  // World values are refreshed from the root down, so a clean node has only clean ancestors and
  // an already dirty node has only dirty descendants: the walk stops there.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  if (!dirty_) return;
  if (parent_) {
    parent_->UpdateWorld();
    worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
    worldScale_ = Scale(parent_->worldScale_, localScale_);
    // With an unrotated parent at x = 10 and scale 2, local x = 1 lands at 10 + 2 * 1 = 12.
    worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * Scale(parent_->worldScale_, localPosition_);
    worldVersion_ = std::max(version_, parent_->worldVersion_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
    worldVersion_ = version_;
  }
  dirty_ = false;
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(Quat q) {
  // Normalised on every write, so rounding errors from repeated products don't build up.
  localRotation_ = q.Normalized();
  Touch();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touch();
}

Vec3 Transform::Position() const {
  UpdateWorld();
  return worldPosition_;
}
Quat Transform::Rotation() const {
  UpdateWorld();
  return worldRotation_;
}
Vec3 Transform::LossyScale() const {
  UpdateWorld();
  return worldScale_;
}

void Transform::SetPosition(Vec3 p) {
  // On an axis where the parent's world scale is 0 the local value becomes 0, so the requested
  // position can't be reached there.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
  SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = (parent_ ? parent_->Rotation().Inverse() * q : q).Normalized();
  // One Touch for both values, so the subtree is marked only once.
  Touch();
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
  Vec3 d = worldPoint - Position();
  // A target at the transform's own position gives no direction, and the rotation is left alone.
  if (d.SqrMagnitude() > 0.0f) SetRotation(Quat::LookRotation(d, up));
}

void Transform::Translate(Vec3 delta, Space space) {
  SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
  Quat r = Quat::Euler(eulerDegrees);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * r);
  else
    SetRotation(r * Rotation());
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  UpdateWorld();
  return worldPosition_ + worldRotation_ * Scale(worldScale_, local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  UpdateWorld();
  // Undoes TransformPoint in reverse order: x = 12 under a node at 10 with scale 2 gives (12 - 10)
  // / 2 = 1.
  Vec3 p = worldRotation_.Inverse() * (world - worldPosition_);
  auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
  return {safeDiv(p.x, worldScale_.x), safeDiv(p.y, worldScale_.y), safeDiv(p.z, worldScale_.z)};
}

Mat4 Transform::LocalToWorldMatrix() const {
  UpdateWorld();
  return Mat4::TRS(worldPosition_, worldRotation_, worldScale_);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // Refusing itself and its own descendants keeps the tree free of cycles, which the walks up and
  // down rely on.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
  // World values must be read before relinking, while they still follow from the old parent.
  Vec3 p = Position();
  Quat r = Rotation();
  Vec3 s = LossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = (parent_ ? parent_->Rotation().Inverse() * r : r).Normalized();
    Vec3 ps = parent_ ? parent_->LossyScale() : Vec3::One();
    // World scale 2 under a parent of 4 gives 0.5. For a parent scale of 0 the world value is kept
    // as the local one.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
    localScale_ = {safeDiv(s.x, ps.x), safeDiv(s.y, ps.y), safeDiv(s.z, ps.z)};
  }
  Touch();
  // Comes last, since it may run activation callbacks that should see the finished move.
  owner_->OnParentChanged();
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

// Follows names separated by slashes, taking the first child that matches at each level without
// backtracking. An empty path or a missing name gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* node = this;
  while (!path.empty() && node) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : node->children_)
      if (c->owner_->Name() == name) {
        next = c;
        break;
      }
    node = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(node == this ? nullptr : node);
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace engine
