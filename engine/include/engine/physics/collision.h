#pragma once
// What a contact start hands to OnCollisionEnter: the other side of the contact as seen from the
// receiving object. The pointers are valid for the duration of the callback only.

#include <span>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint {
  /// World position, midway between the two surfaces.
  Vec3 point;
  /// Unit normal pointing from the other collider into the receiving one.
  Vec3 normal;
  /// Signed gap between the surfaces (negative while penetrating).
  float separation = 0;
};

struct Collision {
  static constexpr int kMaxContacts = 4;

  /// The collider that was hit, and the receiver's own collider that touched it.
  Collider* collider = nullptr;
  Collider* thisCollider = nullptr;
  /// The other collider's object (not its rigid body's object, when that differs).
  GameObject* gameObject = nullptr;
  /// The rigid body the other collider belongs to, or null for static scenery.
  Rigidbody* rigidbody = nullptr;
  /// Velocity of the other side minus that of the receiver, at the first contact point, taken
  /// before the step resolved the contact.
  Vec3 relativeVelocity;
  ContactPoint contacts[kMaxContacts];
  int contactCount = 0;

  std::span<const ContactPoint> Contacts() const { return {contacts, static_cast<size_t>(contactCount)}; }
  const ContactPoint& GetContact(int i) const { return contacts[i]; }
  /// The other collider's object tag.
  const std::string& Tag() const;
  bool CompareTag(std::string_view tag) const;
};

}  // namespace engine
