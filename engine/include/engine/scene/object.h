#pragma once
// Base of everything that lives in a scene (objects and components). Each carries an id with a
// generation, so a Ref<T> kept across frames resolves to null once its target is destroyed,
// instead of dangling.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct ObjectId {
  uint32_t index = 0;       // slot in the registry; 0 is never used
  uint32_t generation = 0;  // bumped when the slot is freed
  constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object();
  /// A copy is a new object with its own id (used when a template is instantiated).
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectId Id() const { return id_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  /// Resolves an id to its live object, or null when it was destroyed.
  static Object* Resolve(ObjectId id);

 private:
  ObjectId id_;
  std::string name_;
};

/// A weak reference to a scene object or component that reads null after its destruction.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? target->Id() : ObjectId{}) {}
  Ref(T& target) : id_(target.Id()) {}

  T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return Get() == p; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

 private:
  ObjectId id_;
};

}  // namespace engine
