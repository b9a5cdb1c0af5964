/*
 * Checks which callbacks a component receives, in what order and in which frame, and what is left
 * after objects are destroyed or another scene is loaded. In many tests a Recorder appends its
 * callbacks to the fixture's journal; the test changes some state, steps frames, and compares the
 * entries gathered since it last emptied the journal. Activation callbacks arrive inside the call
 * that causes them, while Start, the updates and destruction wait for a frame, so it matters
 * whether a check stands before or after Step.
 */
#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "recorder.h"
#include "support/scene_test.h"

using testsupport::Journal;
using testsupport::Recorder;

namespace {

class Lifecycle : public testsupport::SceneTest {
 protected:
  Journal journal;
  // Hands over the entries and leaves the journal empty, so each comparison sees only what
  // happened since the previous call.
  Journal Take() { return std::exchange(journal, {}); }
};

// Counts its Update calls only: the other callbacks are not overridden.
class UpdateOnly : public engine::Component {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

}  // namespace

TEST_F(Lifecycle, CallbacksArriveInLifeOrder) {
  engine::GameObject& o = Create();
  o.AddComponent<Recorder>(journal, "r");
  EXPECT_EQ(Take(), (Journal{"r.Awake", "r.OnEnable"}));
  Step();
  // 1/60 s does not reach the 0.02 s physics step in the first frame.
  EXPECT_EQ(Take(), (Journal{"r.Start", "r.Update", "r.LateUpdate"}));
  // Two frames make about 0.033 s, which passes 0.02 s, so one physics step runs, ahead of Update.
  Step();
  EXPECT_EQ(Take(), (Journal{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
  Scene().Destroy(o);
  EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
  // The third frame reaches 0.05 s and passes the second physics step at 0.04 s. The object marked
  // for destruction still gets this whole frame before its last two callbacks.
  Step();
  EXPECT_EQ(Take(), (Journal{"r.FixedUpdate", "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectsAwakeOnFirstActivation) {
  engine::GameObject& o = Create();
  o.SetActive(false);
  o.AddComponent<Recorder>(journal, "r");
  Step(3);
  EXPECT_TRUE(Take().empty());
  o.SetActive(true);
  EXPECT_EQ(Take(), (Journal{"r.Awake", "r.OnEnable"}));
  o.SetActive(false);
  o.SetActive(true);
  // Switching off and on again does not repeat Awake.
  EXPECT_EQ(Take(), (Journal{"r.OnDisable", "r.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentsAwakeButNeitherStartNorUpdate) {
  engine::GameObject& o = Create();
  auto& r = o.AddComponent<Recorder>(journal, "r");
  r.SetEnabled(false);
  // Drops the entries made by adding and disabling the component; only the frames that follow
  // matter.
  Take();
  Step(2);
  EXPECT_TRUE(Take().empty());
  r.SetEnabled(true);
  Step();  // the third frame reaches a physics step; Start still comes first
  EXPECT_EQ(Take(), (Journal{"r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(Lifecycle, ParentDeactivationReachesChildren) {
  engine::GameObject& parent = Create("parent");
  engine::GameObject& child = Create("child", &parent.GetTransform());
  child.AddComponent<Recorder>(journal, "c");
  Take();
  parent.SetActive(false);
  // The two queries differ on purpose: the child's own switch is still on, but an inactive parent
  // makes it inactive in the tree.
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_EQ(Take(), (Journal{"c.OnDisable"}));
  // The child is already off through its parent, so this call brings no second OnDisable; the
  // empty journal below covers it too.
  child.SetActive(false);
  parent.SetActive(true);
  EXPECT_TRUE(Take().empty()) << "a child switched off itself stays off";
  child.SetActive(true);
  EXPECT_EQ(Take(), (Journal{"c.OnEnable"}));
}

TEST_F(Lifecycle, DestroyedObjectsReadNullAfterTheFrameWithTheirChildren) {
  engine::GameObject& parent = Create("parent");
  engine::GameObject& child = Create("child", &parent.GetTransform());
  auto& rec = child.AddComponent<Recorder>(journal, "c");
  // After the Step below, the plain references must no longer be used; only these handles can tell
  // that their objects are gone.
  engine::Ref<engine::GameObject> parentRef(parent), childRef(child);
  engine::Ref<Recorder> recRef(rec);
  Scene().Destroy(parent);
  EXPECT_TRUE(parentRef && childRef && recRef) << "still alive in the destroying frame";
  EXPECT_TRUE(child.IsDestroyPending());
  Step();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recRef);
  EXPECT_EQ(Scene().ObjectCount(), 0u);
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
  engine::GameObject& o = Create();
  auto& a = o.AddComponent<Recorder>(journal, "a");
  o.AddComponent<Recorder>(journal, "b");
  Step();
  Take();
  Scene().Destroy(a);
  Step();
  Journal j = Take();
  EXPECT_EQ(j.back(), "a.OnDestroy");
  EXPECT_EQ(o.ComponentCount(), 1u);
  Step();
  // Searching backwards from position 0 finds the label only at the very start, so this is a test
  // for the prefix "b.".
  for (const std::string& line : Take()) EXPECT_EQ(line.rfind("b.", 0), 0u) << line;
}

TEST_F(Lifecycle, OnlyOverriddenCallbacksStayInTheFrameLists) {
  engine::GameObject& o = Create();
  auto& u = o.AddComponent<UpdateOnly>();
  Step(5);
  EXPECT_EQ(u.updates, 5);
}

namespace {
// The first instance to awake claims the static reference; a later one finds it taken and destroys
// its own object. Because a Ref reads null once its object is gone, a new instance can claim the
// place afterwards.
struct Manager : engine::Component {
  static inline engine::Ref<Manager> Instance;
  void Awake() override {
    if (Instance && Instance.Get() != this) {
      GetScene().Destroy(Owner());
      // Leaves before the assignment below, which would otherwise replace the first instance with
      // the one being destroyed.
      return;
    }
    Instance = this;
  }
};
}  // namespace

TEST_F(Lifecycle, SecondManagerDestroysItsOwnObject) {
  // The static member outlives a single test, so the test starts by clearing it.
  Manager::Instance.Reset();
  auto& first = Create("first").AddComponent<Manager>();
  Create("second").AddComponent<Manager>();
  // Destruction is carried out in the frame, so the second object can be ruled out only after this
  // step.
  Step();
  EXPECT_EQ(Manager::Instance.Get(), &first);
  EXPECT_EQ(Scene().Find("second"), nullptr);
  EXPECT_NE(Scene().Find("first"), nullptr);
}

TEST_F(Lifecycle, SceneLoadKeepsOnlyWhatSurvives) {
  int built = 0;
  Scene().RegisterScene("Next", [&](engine::Scene& s) {
    ++built;
    s.CreateObject("fresh");
  });
  engine::GameObject& keeper = Create("keeper");
  // Not marked itself: it survives the load because its parent does.
  Create("child", &keeper.GetTransform());
  Scene().DontDestroyOnLoad(keeper);
  Create("doomed").AddComponent<Recorder>(journal, "d");
  EXPECT_TRUE(Scene().LoadScene("Next"));
  // The unknown name is refused without disturbing the accepted load: the builder still runs
  // exactly once and "Next" becomes active.
  EXPECT_FALSE(Scene().LoadScene("Missing"));
  Step();
  EXPECT_EQ(built, 1);
  EXPECT_NE(Scene().Find("keeper"), nullptr);
  EXPECT_NE(Scene().Find("child"), nullptr);
  EXPECT_NE(Scene().Find("fresh"), nullptr);
  EXPECT_EQ(Scene().Find("doomed"), nullptr);
  EXPECT_EQ(Take().back(), "d.OnDestroy");
  EXPECT_EQ(Scene().ActiveSceneName(), "Next");
}
