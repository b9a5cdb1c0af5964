/*
 * Checks how components are found along the object tree and how a tree is copied by Instantiate.
 * Each test builds a small tree by passing a parent transform to Create, puts components on chosen
 * nodes, and then looks at what a search returns or what the copy contains. Two helper components
 * make the results visible: one carries a number, the other a reference that has to be remapped
 * while copying.
 */
#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "recorder.h"
#include "support/scene_test.h"

namespace {

class Hierarchy : public testsupport::SceneTest {
 protected:
  testsupport::Journal journal;
};

// The number tells which object's component a search returned, and shows that a copy kept its
// state.
struct Marker : engine::Component {
  int value = 0;
  explicit Marker(int v = 0) : value(v) {}
};

// Points at a sibling object inside the same template; the copy must point at its own sibling.
struct Pointer : engine::Component {
  engine::Ref<engine::GameObject> target;
  bool sawChildInAwake = false;
  // Children present at this moment prove that the copy was complete before the callback ran.
  void Awake() override { sawChildInAwake = GetTransform().ChildCount() > 0; }
  // Runs on the copy. A target inside the template is exchanged for its counterpart; one outside
  // it comes back unchanged, as the inner Pointer of the test shows.
  void OnCloned(const engine::CloneMap& map) override { target = map.Map(target); }
};

}  // namespace

TEST_F(Hierarchy, ComponentLookupUpAndDownTheTree) {
  engine::GameObject& root = Create("root");
  engine::GameObject& mid = Create("mid", &root.GetTransform());
  engine::GameObject& leaf = Create("leaf", &mid.GetTransform());
  leaf.AddComponent<Marker>(3);
  root.AddComponent<Marker>(1);
  EXPECT_EQ(root.GetComponentInChildren<Marker>()->value, 1) << "the object itself comes first";
  // The middle object has no Marker of its own, so the search goes on down to the leaf.
  EXPECT_EQ(mid.GetComponentInChildren<Marker>()->value, 3);
  EXPECT_EQ(leaf.GetComponentInParent<Marker>()->value, 3);
  EXPECT_EQ(mid.GetComponentInParent<Marker>()->value, 1);
  mid.SetActive(false);
  // By default the search passes over inactive objects, here the starting one and all below it;
  // the argument true includes them.
  EXPECT_EQ(mid.GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(mid.GetComponentInChildren<Marker>(true)->value, 3);
  std::vector<Marker*> all;
  root.GetComponentsInChildren(all, true);
  EXPECT_EQ(all.size(), 2u);
}

TEST_F(Hierarchy, InstantiateCopiesTheTreeAndRepointsInnerReferences) {
  engine::GameObject& tmpl = Create("tmpl");
  engine::GameObject& inner = Create("inner", &tmpl.GetTransform());
  engine::GameObject& outside = Create("outside");
  inner.SetTag("Obstacle");
  inner.SetLayer(4);
  inner.GetTransform().SetLocalPosition({0, 2, 0});
  auto& p = tmpl.AddComponent<Pointer>();
  p.target = &inner;
  inner.AddComponent<Marker>(7);
  auto& q = inner.AddComponent<Pointer>();
  q.target = &outside;

  engine::GameObject& parent = Create("parent");
  // The copy keeps its local offsets under the new parent: the inner object at local (0, 2, 0)
  // must end up at world (10, 2, 0).
  parent.GetTransform().SetPosition({10, 0, 0});
  engine::GameObject& copy = Scene().Instantiate(tmpl, &parent.GetTransform());
  EXPECT_EQ(copy.Name(), "tmpl(Clone)");
  engine::Transform* innerCopy = copy.GetTransform().Find("inner");
  // Stops the test here, since the lines below dereference the pointer.
  ASSERT_NE(innerCopy, nullptr);
  EXPECT_NE(&innerCopy->Owner(), &inner);
  EXPECT_EQ(innerCopy->Owner().Tag(), "Obstacle");
  EXPECT_EQ(innerCopy->Owner().Layer(), 4);
  EXPECT_EQ(innerCopy->Owner().GetComponent<Marker>()->value, 7);
  EXPECT_NEAR(innerCopy->Position().x, 10.0f, 1e-5f);
  EXPECT_NEAR(innerCopy->Position().y, 2.0f, 1e-5f);
  auto* pc = copy.GetComponent<Pointer>();
  EXPECT_EQ(pc->target.Get(), &innerCopy->Owner()) << "a reference inside the template follows the copy";
  EXPECT_TRUE(pc->sawChildInAwake) << "Awake runs after the whole copy exists";
  EXPECT_EQ(innerCopy->Owner().GetComponent<Pointer>()->target.Get(), &outside);
}

TEST_F(Hierarchy, InstantiateOfAnInactiveTemplateStaysInactive) {
  engine::GameObject& tmpl = Create("tmpl");
  tmpl.SetActive(false);
  // Added while the object is inactive, so no callback is due yet. The copied Recorder writes to
  // the same journal under the same label, and the single pair of entries below comes from the
  // copy alone.
  tmpl.AddComponent<testsupport::Recorder>(journal, "r");
  engine::GameObject& copy = Scene().Instantiate(tmpl, {1, 2, 3}, engine::Quat::Identity());
  EXPECT_FALSE(copy.ActiveSelf());
  EXPECT_TRUE(journal.empty());
  copy.SetActive(true);
  EXPECT_EQ(journal, (testsupport::Journal{"r.Awake", "r.OnEnable"}));
  EXPECT_NEAR(copy.GetTransform().Position().z, 3.0f, 1e-6f);
}
