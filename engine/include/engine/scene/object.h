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

class Object;

namespace detail {
// The registry's slot table as Resolve reads it. Refs are resolved a few hundred times a frame,
// so the lookup is inline: a bounds check and a generation compare, no call and no guard of a
// function-local static. Slot 0 is never handed out and its object stays null, so the default
// id reads null without a test of its own. The registry (object.cpp) rewrites the table whenever
// its storage moves or grows; before the first object exists the table is empty.
struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
struct ObjectTable {
  const ObjectSlot* slots = nullptr;
  uint32_t count = 0;
};
extern constinit ObjectTable g_objectTable;
}  // namespace detail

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
  static Object* Resolve(ObjectId id) {
    const detail::ObjectTable& table = detail::g_objectTable;
    if (id.index >= table.count) return nullptr;
    const detail::ObjectSlot& s = table.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }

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
