#include "engine/scene/object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

// One registry per process; slot 0 stays empty so that a default id never resolves.
struct Registry {
  std::vector<Slot> slots{Slot{}};
  std::vector<uint32_t> freeSlots;

  ObjectId Add(Object* o) {
    uint32_t index;
    if (!freeSlots.empty()) {
      index = freeSlots.back();
      freeSlots.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.push_back({});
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

Object* Object::Resolve(ObjectId id) {
  Registry& r = TheRegistry();
  if (id.index == 0 || id.index >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

}  // namespace engine
