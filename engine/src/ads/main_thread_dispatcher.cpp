#include "engine/ads/main_thread_dispatcher.h"

namespace engine {

namespace {
// The ticket this thread is answering, if any. One thread answers one ticket at a time; nested
// scopes restore the outer one.
thread_local const MainThreadDispatcher* tAnsweringFor = nullptr;
thread_local MainThreadDispatcher::Ticket tAnswering = 0;
}  // namespace

void MainThreadDispatcher::Post(Task task) {
  std::lock_guard lock(mutex_);
  if (tAnsweringFor == this && tAnswering != 0) {
    auto it = reserved_.find(tAnswering);
    if (it != reserved_.end()) {
      it->second.tasks.push_back(std::move(task));
      return;
    }
  }
  posted_.push_back(std::move(task));
}

MainThreadDispatcher::Ticket MainThreadDispatcher::Reserve(double dueTime) {
  std::lock_guard lock(mutex_);
  Ticket ticket = next_++;
  reserved_[ticket].due = dueTime;
  return ticket;
}

MainThreadDispatcher::Answering::Answering(MainThreadDispatcher& dispatcher, Ticket ticket)
    : dispatcher_(dispatcher), ticket_(ticket), outer_(tAnsweringFor == &dispatcher ? tAnswering : 0) {
  tAnsweringFor = &dispatcher;
  tAnswering = ticket;
}

MainThreadDispatcher::Answering::~Answering() {
  dispatcher_.Answer(ticket_);
  tAnswering = outer_;
  if (outer_ == 0) tAnsweringFor = nullptr;
}

void MainThreadDispatcher::Answer(Ticket ticket) {
  {
    std::lock_guard lock(mutex_);
    auto it = reserved_.find(ticket);
    if (it == reserved_.end()) return;
    it->second.answered = true;
  }
  answered_.notify_all();
}

size_t MainThreadDispatcher::Drain(double now, std::chrono::milliseconds patience) {
  running_.clear();
  {
    std::unique_lock lock(mutex_);
    // Tickets are numbered in reservation order, so walking the map in key order runs them in
    // the order the main thread asked, whatever order the answers came in. A due ticket still
    // unanswered holds back the ones after it: running those first would reorder the game.
    auto deadline = std::chrono::steady_clock::now() + patience;
    for (auto it = reserved_.begin(); it != reserved_.end();) {
      if (it->second.due > now) {
        ++it;
        continue;
      }
      if (!it->second.answered) {
        Ticket ticket = it->first;
        answered_.wait_until(lock, deadline, [&] { return reserved_.at(ticket).answered; });
        it = reserved_.find(ticket);
        if (!it->second.answered) break;
      }
      for (Task& task : it->second.tasks) running_.push_back(std::move(task));
      it = reserved_.erase(it);
    }
    for (Task& task : posted_) running_.push_back(std::move(task));
    posted_.clear();
  }
  for (Task& task : running_) task();
  size_t ran = running_.size();
  running_.clear();
  return ran;
}

size_t MainThreadDispatcher::Waiting() const {
  std::lock_guard lock(mutex_);
  return reserved_.size() + posted_.size();
}

}  // namespace engine
