#pragma once
// Multicast events. Handlers run in subscription order. A handler may subscribe or unsubscribe
// (itself or others) while the event is being raised: handlers added during a call first run on
// the next call; handlers removed during a call are not run later in that call.
// A Subscription is the listener's handle: it unsubscribes when destroyed, so a component that
// keeps its subscriptions as members leaves every event when it dies.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct EventCoreBase {
  virtual ~EventCoreBase() = default;
  virtual void Remove(uint64_t id) = 0;
};
}  // namespace detail

/// Move-only handle of one handler's place in one event.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::EventCoreBase> core, uint64_t id) : core_(std::move(core)), id_(id) {}
  Subscription(Subscription&& o) noexcept : core_(std::move(o.core_)), id_(std::exchange(o.id_, 0)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      core_ = std::move(o.core_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  /// Leaves the event (no-op when already left or when the event is gone).
  void Reset() {
    if (id_ != 0) {
      if (auto core = core_.lock()) core->Remove(id_);
      id_ = 0;
    }
    core_.reset();
  }
  bool Active() const { return id_ != 0 && !core_.expired(); }

 private:
  std::weak_ptr<detail::EventCoreBase> core_;
  uint64_t id_ = 0;
};

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : core_(std::make_shared<Core>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  /// Adds a handler at the end of the order; keep the returned handle as long as it should run.
  Subscription Subscribe(Handler handler) {
    uint64_t id = ++core_->nextId;
    core_->entries.push_back(std::make_unique<Entry>(Entry{id, std::move(handler)}));
    return Subscription(core_, id);
  }
  /// Runs every handler present when the call began, in subscription order.
  void Invoke(Args... args) {
    std::shared_ptr<Core> keep = core_;  // a handler may destroy the event's owner
    Core& c = *keep;
    size_t count = c.entries.size();
    ++c.depth;
    for (size_t i = 0; i < count && i < c.entries.size(); ++i) {
      // Entries are heap-stable and only freed at depth 0, so a handler that subscribes or
      // unsubscribes (even itself) never moves or destroys the callable that is running.
      Entry* e = c.entries[i].get();
      if (e->id != 0) e->handler(args...);
    }
    if (--c.depth == 0 && c.dirty) c.Compact();
  }
  void operator()(Args... args) { Invoke(args...); }
  size_t Count() const {
    size_t n = 0;
    for (auto& e : core_->entries) n += e->id != 0;
    return n;
  }
  void Clear() {
    for (auto& e : core_->entries) e->id = 0;
    core_->dirty = true;
    if (core_->depth == 0) core_->Compact();
  }

 private:
  struct Entry {
    uint64_t id;
    Handler handler;
  };
  struct Core final : detail::EventCoreBase {
    std::vector<std::unique_ptr<Entry>> entries;
    uint64_t nextId = 0;
    int depth = 0;
    bool dirty = false;
    void Remove(uint64_t id) override {
      for (auto& e : entries)
        if (e->id == id) {
          e->id = 0;
          dirty = true;
        }
      if (depth == 0) Compact();
    }
    void Compact() {
      std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return e->id == 0; });
      dirty = false;
    }
  };
  std::shared_ptr<Core> core_;
};

}  // namespace engine
