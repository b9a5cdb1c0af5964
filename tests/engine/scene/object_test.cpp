#include "engine/scene/object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using engine::Object;
using engine::ObjectId;
using engine::Ref;

// Ids that were never handed out, or that point past every slot, read null.
TEST(ObjectRegistry, IdsThatNameNoObjectReadNull) {
  Object live;
  struct Case {
    const char* what;
    ObjectId id;
  };
  const Case cases[] = {
      {"default id", ObjectId{}},
      {"slot 0 with a generation", ObjectId{0, 1}},
      {"live slot, older generation", ObjectId{live.Id().index, live.Id().generation - 1}},
      {"live slot, newer generation", ObjectId{live.Id().index, live.Id().generation + 1}},
      {"index past the table", ObjectId{live.Id().index + 1'000'000, 1}},
      {"largest index", ObjectId{0xffffffffu, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Object::Resolve(c.id), nullptr) << c.what;
  EXPECT_EQ(Object::Resolve(live.Id()), &live);
}

// A freed slot is reused under a new generation: the old ref stays null, the new one resolves.
// Refs made before the registry grew (its storage moved) still resolve afterwards.
TEST(ObjectRegistry, RefsSurviveGrowthAndSlotReuse) {
  auto first = std::make_unique<Object>();
  Ref<Object> firstRef(*first);
  ObjectId firstId = first->Id();
  first.reset();
  EXPECT_EQ(firstRef.Get(), nullptr);

  Object reused;
  EXPECT_EQ(reused.Id().index, firstId.index) << "the freed slot is handed out again";
  EXPECT_NE(reused.Id().generation, firstId.generation);
  EXPECT_EQ(firstRef.Get(), nullptr) << "an old ref never reaches the slot's new object";
  EXPECT_EQ(Ref<Object>(reused).Get(), &reused);

  // Enough objects to move the registry's storage several times over.
  std::vector<std::unique_ptr<Object>> many;
  std::vector<Ref<Object>> refs;
  for (int i = 0; i < 5000; ++i) {
    many.push_back(std::make_unique<Object>());
    refs.emplace_back(*many.back());
  }
  EXPECT_EQ(Ref<Object>(reused).Get(), &reused);
  for (size_t i = 0; i < many.size(); ++i) ASSERT_EQ(refs[i].Get(), many[i].get()) << i;
  for (size_t i = 0; i < many.size(); i += 2) many[i].reset();
  for (size_t i = 0; i < many.size(); ++i) ASSERT_EQ(refs[i].Get(), many[i].get()) << i;
}

}  // namespace
