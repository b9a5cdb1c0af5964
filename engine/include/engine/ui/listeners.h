#pragma once
// The listeners of a control's event (a button's click, a slider's change). Unlike engine::Event
// the owner may drop every listener bound in code at once (RemoveAllListeners), which screens
// that rebind a button do. A listener may add or remove listeners while it runs: those added run
// from the next call on.

#include <functional>
#include <utility>
#include <vector>

namespace engine::ui {

template <typename... Args>
class Listeners {
 public:
  using Fn = std::function<void(Args...)>;

  void AddListener(Fn fn) { fns_.push_back(std::move(fn)); }
  void RemoveAllListeners() {
    fns_.clear();
    ++generation_;
  }
  size_t Count() const { return fns_.size(); }
  void Invoke(Args... args) {
    const size_t count = fns_.size();
    const unsigned generation = generation_;
    for (size_t i = 0; i < count && generation == generation_ && i < fns_.size(); ++i) {
      Fn fn = fns_[i];  // a listener may clear the list under us
      fn(args...);
    }
  }

 private:
  std::vector<Fn> fns_;
  unsigned generation_ = 0;
};

}  // namespace engine::ui
