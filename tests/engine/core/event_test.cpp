/*
 * Checks how an event calls its handlers, above all when the list of handlers changes during a
 * call. A subscription ties a handler to the event: resetting or destroying it removes the
 * handler, so the tests keep each one in a variable for as long as the handler should run.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::Event;
using engine::Subscription;

TEST(Event, HandlersRunInSubscriptionOrderWithArguments) {
  Event<int, const std::string&> e;
  std::vector<std::string> calls;
  Subscription a = e.Subscribe([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  Subscription b = e.Subscribe([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  e.Invoke(1, "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x"}));
}

TEST(Event, ChangesDuringACallTakeEffectSafely) {
  Event<> e;
  std::vector<std::string> calls;
  // Declared ahead of the handlers because the first one captures them by reference and changes
  // them while it runs.
  Subscription first, second, third, late;
  first = e.Subscribe([&] {
    calls.push_back("first");
    first.Reset();   // leaves itself while running
    second.Reset();  // a later handler removed during the call does not run
    late = e.Subscribe([&] { calls.push_back("late"); });
  });
  second = e.Subscribe([&] { calls.push_back("second"); });
  third = e.Subscribe([&] { calls.push_back("third"); });
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  calls.clear();
  e.Invoke();  // the handler added during the first call runs from the next call on
  EXPECT_EQ(calls, (std::vector<std::string>{"third", "late"}));
  EXPECT_EQ(e.Count(), 2u);
}

TEST(Event, ADestroyedListenerLeavesAndAnEventMayDieFirst) {
  std::vector<int> calls;
  auto e = std::make_unique<Event<int>>();
  {
    struct Listener {
      Subscription sub;
    };
    auto listener = std::make_unique<Listener>();
    listener->sub = e->Subscribe([&](int v) { calls.push_back(v); });
    e->Invoke(1);
    // Destroying the listener destroys its subscription, so the 2 raised next reaches nobody.
    listener.reset();
    e->Invoke(2);
  }
  Subscription orphan = e->Subscribe([&](int v) { calls.push_back(v * 10); });
  e.reset();
  orphan.Reset();  // the event is gone: nothing to do, nothing to crash
  EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST(Event, NestedRaiseAndRemovalInsideIt) {
  Event<int> e;
  std::vector<int> calls;
  Subscription a, b;
  a = e.Subscribe([&](int depth) {
    calls.push_back(depth);
    if (depth == 0) e.Invoke(1);
  });
  b = e.Subscribe([&](int depth) {
    calls.push_back(100 + depth);
    if (depth == 1) a.Reset();
  });
  e.Invoke(0);
  // Handler a records 0 and raises 1; inside that, a records 1, then b records 101 and removes a,
  // whose outer call is still running. Back outside, b records 100.
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 101, 100}));
  EXPECT_EQ(e.Count(), 1u);
}
