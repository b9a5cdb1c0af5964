#include "engine/ads/main_thread_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using engine::MainThreadDispatcher;

TEST(MainThreadDispatcher, PlainPostsFromOtherThreadsRunOnTheDrainingThreadOnly) {
  MainThreadDispatcher dispatcher;
  std::vector<std::thread::id> ranOn;
  std::vector<std::thread> posters;
  for (int i = 0; i < 4; ++i)
    posters.emplace_back([&] {
      for (int k = 0; k < 25; ++k) dispatcher.Post([&] { ranOn.push_back(std::this_thread::get_id()); });
    });
  for (auto& t : posters) t.join();
  EXPECT_TRUE(ranOn.empty());
  EXPECT_EQ(dispatcher.Drain(0.0), 100u);
  ASSERT_EQ(ranOn.size(), 100u);
  for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(dispatcher.Drain(0.0), 0u);
}

TEST(MainThreadDispatcher, TicketsRunWhenDueInReservationOrderWhateverOrderTheyWereAnswered) {
  MainThreadDispatcher dispatcher;
  std::vector<int> order;
  auto first = dispatcher.Reserve(1.0);
  auto second = dispatcher.Reserve(1.0);
  auto later = dispatcher.Reserve(5.0);
  // Answered backwards, each from its own thread.
  for (auto answer : {std::pair{later, 3}, {second, 2}, {first, 1}}) {
    auto ticket = answer.first;  // clang 14 cannot capture structured bindings
    int value = answer.second;
    std::thread([&, ticket, value] {
      MainThreadDispatcher::Answering answering(dispatcher, ticket);
      dispatcher.Post([&order, value] { order.push_back(value); });
    }).join();
  }
  EXPECT_EQ(dispatcher.Drain(0.5), 0u);
  EXPECT_EQ(dispatcher.Drain(1.0), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  dispatcher.Drain(5.0);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(dispatcher.Waiting(), 0u);
}

TEST(MainThreadDispatcher, ADueTicketIsWaitedForAndHoldsBackTheOnesAfterIt) {
  MainThreadDispatcher dispatcher;
  std::vector<int> order;
  auto slow = dispatcher.Reserve(0.0);
  auto quick = dispatcher.Reserve(0.0);
  {
    MainThreadDispatcher::Answering answering(dispatcher, quick);
    dispatcher.Post([&] { order.push_back(2); });
  }
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    MainThreadDispatcher::Answering answering(dispatcher, slow);
    dispatcher.Post([&] { order.push_back(1); });
  });
  dispatcher.Drain(0.0);  // waits for the slow answer instead of running the quick one first
  late.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(MainThreadDispatcher, AnUnansweredTicketPastPatienceIsLeftForALaterDrain) {
  MainThreadDispatcher dispatcher;
  int ran = 0;
  auto never = dispatcher.Reserve(0.0);
  auto after = dispatcher.Reserve(0.0);
  { MainThreadDispatcher::Answering a(dispatcher, after); dispatcher.Post([&] { ran += 10; }); }
  dispatcher.Post([&] { ran += 1; });
  EXPECT_EQ(dispatcher.Drain(0.0, std::chrono::milliseconds(5)), 1u);  // the plain post only
  EXPECT_EQ(ran, 1);
  { MainThreadDispatcher::Answering a(dispatcher, never); }  // answered with nothing
  dispatcher.Drain(0.0);
  EXPECT_EQ(ran, 11);
}

TEST(MainThreadDispatcher, TasksPostedWhileDrainingWaitForTheNextDrain) {
  MainThreadDispatcher dispatcher;
  int depth = 0;
  dispatcher.Post([&] {
    ++depth;
    dispatcher.Post([&] { ++depth; });
  });
  dispatcher.Drain(0.0);
  EXPECT_EQ(depth, 1);
  dispatcher.Drain(0.0);
  EXPECT_EQ(depth, 2);
}

}  // namespace
