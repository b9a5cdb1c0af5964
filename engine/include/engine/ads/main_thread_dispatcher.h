#pragma once
// Hands work from other threads to the main thread. Ad network callbacks arrive on the networks'
// threads; they Post what they mean to do, and the main thread runs it when it drains the queue,
// once per frame at a fixed point (the AdServices system drains it in BeginFrame), so game state
// is only ever touched on the main thread and between updates.
//
// Replays: a network that knows in advance that it will answer (the simulated one) reserves a
// ticket on the main thread with the time its answer is due. Whatever its thread posts while it
// answers that ticket joins the ticket, and a drain runs due tickets in the order they were
// reserved, waiting for any that are due but not answered yet. So when a callback runs depends on
// the game's clock only, never on how fast the other thread was: a seeded headless run replays.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadDispatcher {
 public:
  using Task = std::function<void()>;
  using Ticket = uint64_t;

  /// Any thread: `task` runs on the main thread at the next drain (inside a ticket's answer: with
  /// that ticket, see above).
  void Post(Task task);

  /// Main thread: a place for tasks another thread will post, run at the first drain whose clock
  /// reads `dueTime` or later.
  Ticket Reserve(double dueTime);
  /// Any thread: while `scope` lives, Post on this thread adds to `ticket`; when it ends the
  /// ticket is answered (it may hold no task at all).
  class Answering {
   public:
    Answering(MainThreadDispatcher& dispatcher, Ticket ticket);
    ~Answering();
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;

   private:
    MainThreadDispatcher& dispatcher_;
    Ticket ticket_;
    Ticket outer_;
  };

  /// Main thread: runs the due tickets (in reservation order), then what was posted plainly.
  /// Tasks posted while draining wait for the next drain. A due ticket not answered within
  /// `patience` is left for a later drain. Returns how many tasks ran.
  size_t Drain(double now, std::chrono::milliseconds patience = std::chrono::milliseconds(2000));

  /// Tickets reserved and not run yet, and plain tasks waiting.
  size_t Waiting() const;

 private:
  struct Reserved {
    double due = 0;
    bool answered = false;
    std::vector<Task> tasks;
  };

  void Answer(Ticket ticket);

  mutable std::mutex mutex_;
  std::condition_variable answered_;
  std::map<Ticket, Reserved> reserved_;
  std::vector<Task> posted_;
  std::vector<Task> running_;  // keeps its capacity: an idle drain allocates nothing
  Ticket next_ = 1;
};

}  // namespace engine
