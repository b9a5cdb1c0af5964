#include "engine/scene/object.h"

#include <vector>

namespace engine {
namespace detail {
constinit ObjectTable g_objectTable;
}  // namespace detail

namespace {

using Slot = detail::ObjectSlot;

// One registry per process; slot 0 stays empty so that a default id never resolves.
struct Registry {
  std::vector<Slot> slots{Slot{}};
  std::vector<uint32_t> freeSlots;

  Registry() { Publish(); }
  void Publish() { detail::g_objectTable = {slots.data(), static_cast<uint32_t>(slots.size())}; }

  ObjectId Add(Object* o) {
    uint32_t index;
    if (!freeSlots.empty()) {
      index = freeSlots.back();
      freeSlots.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.push_back({});
      Publish();
    }
    slots[index].object = o;
    return {index, slots[index].generation};
  }
  void Remove(ObjectId id) {
    if (id.index == 0 || id.index >= slots.size()) return;
    Slot& s = slots[id.index];
    if (s.generation != id.generation) return;
    s.object = nullptr;
    ++s.generation;
    freeSlots.push_back(id.index);
  }
};

Registry& TheRegistry() {
  static Registry* registry = new Registry();  // outlives every static object that dies late
  return *registry;
}

}  // namespace

Object::Object() : id_(TheRegistry().Add(this)) {}
Object::Object(const Object& other) : id_(TheRegistry().Add(this)), name_(other.name_) {}
Object::~Object() { TheRegistry().Remove(id_); }

}  // namespace engine
