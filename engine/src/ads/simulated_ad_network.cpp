#include "engine/ads/simulated_ad_network.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/ads/ad_presenter.h"
#include "engine/time/time.h"

namespace engine {

namespace {

// Error codes in the style of the SDKs: 0 internal, 1 invalid request, 3 no fill.
constexpr int kNotStartedCode = 0;
constexpr int kInvalidUnitCode = 1;
constexpr int kNothingLoadedCode = 4;
constexpr int kCannotPresentCode = 5;

/// The network's thread: runs answers one after another, in the order they were asked for.
class Worker {
 public:
  Worker() : thread_([this] { Run(); }) {}
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Push(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      // Jobs still queued at shutdown are answered, so no reserved ticket waits forever.
      if (jobs_.empty()) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::thread thread_;  // last: starts after the queue exists
};

/// State a slot shares with the worker's answers.
struct SlotCore {
  AdKind kind = AdKind::Interstitial;
  std::string unitId;
  int height = 50;
  // Main thread only: changed by the answers' tasks when they run in a drain.
  bool loading = false;
  bool loaded = false;
  bool visible = false;
  // Guards the listener: an answer calls it holding the lock, so Dispose waits for a call in
  // flight and no event is raised after it returns.
  std::mutex listenerMutex;
  AdUnit::Listener listener;
  std::atomic<bool> disposed{false};
};

/// Everything a slot needs of its network; slots hold it weakly, so a slot that outlives its
/// network only stops answering.
class NetworkCore {
 public:
  NetworkCore(SimulatedAdNetworkSettings settings, MainThreadDispatcher& dispatcher)
      : settings_(std::move(settings)), dispatcher_(dispatcher), state_(Mix(settings_.seed)),
        jitter_(Mix(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()))) {
    if (!settings_.clock) settings_.clock = [] { return static_cast<double>(Time::RealtimeSinceStartup()); };
    if (settings_.failures.empty()) settings_.failures.push_back({});
    settings_.fillRate = std::clamp(settings_.fillRate, 0.0f, 1.0f);
    settings_.maxLatency = std::max(settings_.minLatency, settings_.maxLatency);
  }

  const SimulatedAdNetworkSettings& Settings() const { return settings_; }
  void Start(std::string_view key) { started_ = !key.empty(); }
  bool Started() const { return started_; }

  /// Main thread: a float in [0, 1) from the network's own seeded sequence.
  double Draw() { return static_cast<double>(Next(state_) >> 11) * 0x1.0p-53; }
  double Now() const { return settings_.clock(); }

  /// Main thread: reserves the answer, due after `delay` seconds; the worker raises `event` and
  /// the answer first applies `apply` to the slot's state (on the main thread, when it runs).
  void Answer(const std::shared_ptr<SlotCore>& slot, double delay, AdEvent event, std::function<void(SlotCore&)> apply) {
    event.network = settings_.name;
    event.kind = slot->kind;
    event.unitId = slot->unitId;
    MainThreadDispatcher::Ticket ticket = dispatcher_.Reserve(Now() + delay);
    int pause = settings_.jitterMs > 0 ? static_cast<int>(Next(jitter_) % static_cast<uint64_t>(settings_.jitterMs + 1)) : 0;
    MainThreadDispatcher* dispatcher = &dispatcher_;
    worker_.Push([dispatcher, ticket, slot, pause, event = std::move(event), apply = std::move(apply)] {
      if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      MainThreadDispatcher::Answering answering(*dispatcher, ticket);
      if (apply)
        dispatcher->Post([slot, apply] {
          if (!slot->disposed) apply(*slot);
        });
      std::lock_guard lock(slot->listenerMutex);
      if (!slot->disposed && slot->listener) slot->listener(event);
    });
  }

 private:
  static uint64_t Mix(uint64_t seed) { return seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull; }
  // splitmix64: small, fast and the same on every platform.
  static uint64_t Next(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  SimulatedAdNetworkSettings settings_;
  MainThreadDispatcher& dispatcher_;
  uint64_t state_;
  uint64_t jitter_;  // unseeded on purpose: only the worker's pauses, never an outcome
  bool started_ = false;
  Worker worker_;  // last: its thread stops first
};

AdEvent Failure(AdEventType type, int code, std::string message) {
  AdEvent event;
  event.type = type;
  event.errorCode = code;
  event.message = std::move(message);
  return event;
}

/// The operations all three kinds share; `Base` is the kind's interface.
template <typename Base>
class SimulatedSlot : public Base {
 public:
  SimulatedSlot(std::weak_ptr<NetworkCore> network, AdKind kind, std::string unitId, int height)
      : network_(std::move(network)), slot_(std::make_shared<SlotCore>()) {
    slot_->kind = kind;
    slot_->unitId = std::move(unitId);
    slot_->height = height;
  }
  ~SimulatedSlot() override { Dispose(); }

  void SetListener(AdUnit::Listener listener) override {
    std::lock_guard lock(slot_->listenerMutex);
    slot_->listener = std::move(listener);
  }

  void Load() override {
    auto network = network_.lock();
    if (!network || slot_->disposed || slot_->loaded || slot_->loading) return;
    const SimulatedAdNetworkSettings& s = network->Settings();
    // Every load draws the same three numbers, so one slot's outcome never shifts another's.
    double latency = s.minLatency + network->Draw() * (s.maxLatency - s.minLatency);
    bool filled = network->Draw() < s.fillRate;
    const SimulatedAdFailure& failure = s.failures[static_cast<size_t>(network->Draw() * static_cast<double>(s.failures.size()))];
    AdEvent event;
    if (!network->Started()) {
      event = Failure(AdEventType::FailedToLoad, kNotStartedCode, "SDK not started (no app id or key)");
      filled = false;
    } else if (slot_->unitId.empty()) {
      event = Failure(AdEventType::FailedToLoad, kInvalidUnitCode, "Invalid ad unit id");
      filled = false;
    } else if (!filled) {
      event = Failure(AdEventType::FailedToLoad, failure.code, failure.message);
    }
    slot_->loading = true;
    network->Answer(slot_, latency, event, [filled](SlotCore& core) {
      core.loading = false;
      core.loaded = filled;
    });
  }

  bool IsLoaded() const override { return slot_->loaded && !slot_->disposed; }

  void Dispose() override {
    slot_->disposed = true;
    std::lock_guard lock(slot_->listenerMutex);
    slot_->listener = nullptr;
  }

 protected:
  /// Shows a full-screen advert through the game's presenter.
  void ShowFullScreen(float seconds) {
    auto network = network_.lock();
    if (!network || slot_->disposed) return;
    if (!slot_->loaded) {
      network->Answer(slot_, 0.0, Failure(AdEventType::FailedToShow, kNothingLoadedCode, "No advert loaded"), nullptr);
      return;
    }
    slot_->loaded = false;  // an advert is shown once
    AdPresentation advert{network->Settings().name, slot_->kind, slot_->unitId, seconds};
    std::weak_ptr<NetworkCore> weakNetwork = network_;
    std::shared_ptr<SlotCore> slot = slot_;
    AdPresenter* presenter = AdPresenter::Current();
    bool presented = presenter && presenter->Present(advert, [weakNetwork, slot](const AdPresentationResult& result) {
      auto net = weakNetwork.lock();
      if (!net || slot->disposed) return;
      if (result.clicked) net->Answer(slot, 0.0, AdEvent{AdEventType::Clicked}, nullptr);
      if (slot->kind == AdKind::Rewarded && result.watchedToEnd) {
        AdEvent reward{AdEventType::Rewarded};
        reward.rewardLabel = "reward";
        reward.rewardAmount = 1;
        net->Answer(slot, 0.0, reward, nullptr);
      }
      net->Answer(slot, 0.0, AdEvent{AdEventType::Closed}, nullptr);
    });
    if (!presented) {
      network->Answer(slot_, 0.0, Failure(AdEventType::FailedToShow, kCannotPresentCode, "Nothing can present the advert"), nullptr);
      return;
    }
    network->Answer(slot_, 0.0, AdEvent{AdEventType::Shown}, nullptr);
  }

  std::weak_ptr<NetworkCore> network_;
  std::shared_ptr<SlotCore> slot_;
};

class SimulatedInterstitial final : public SimulatedSlot<InterstitialAd> {
 public:
  using SimulatedSlot::SimulatedSlot;
  void Show() override {
    auto network = network_.lock();
    if (network) ShowFullScreen(network->Settings().interstitialSeconds);
  }
};

class SimulatedRewarded final : public SimulatedSlot<RewardedAd> {
 public:
  using SimulatedSlot::SimulatedSlot;
  void Show() override {
    auto network = network_.lock();
    if (network) ShowFullScreen(network->Settings().rewardedSeconds);
  }
};

class SimulatedBanner final : public SimulatedSlot<BannerAd> {
 public:
  using SimulatedSlot::SimulatedSlot;
  ~SimulatedBanner() override { Hide(); }

  void Show(BannerPosition position) override {
    auto network = network_.lock();
    if (!network || slot_->disposed) return;
    if (!slot_->loaded) {
      network->Answer(slot_, 0.0, Failure(AdEventType::FailedToShow, kNothingLoadedCode, "No banner loaded"), nullptr);
      return;
    }
    slot_->visible = true;
    if (AdPresenter* presenter = AdPresenter::Current()) presenter->ShowBanner(network->Settings().name, position, slot_->height);
    network->Answer(slot_, 0.0, AdEvent{AdEventType::Shown}, nullptr);
  }
  void Hide() override {
    if (!slot_->visible) return;
    slot_->visible = false;
    if (AdPresenter* presenter = AdPresenter::Current()) presenter->HideBanner();
  }
  bool Visible() const override { return slot_->visible; }
  int Height() const override { return slot_->height; }
  void Dispose() override {
    Hide();
    SimulatedSlot::Dispose();
  }
};

class SimulatedAdNetwork final : public AdNetwork {
 public:
  SimulatedAdNetwork(SimulatedAdNetworkSettings settings, MainThreadDispatcher& dispatcher)
      : name_(settings.name), core_(std::make_shared<NetworkCore>(std::move(settings), dispatcher)) {}

  const std::string& Name() const override { return name_; }
  void Initialise(std::string_view key) override { core_->Start(key); }
  std::unique_ptr<BannerAd> CreateBanner(std::string unitId, int height) override {
    return std::make_unique<SimulatedBanner>(core_, AdKind::Banner, std::move(unitId), height);
  }
  std::unique_ptr<InterstitialAd> CreateInterstitial(std::string unitId) override {
    return std::make_unique<SimulatedInterstitial>(core_, AdKind::Interstitial, std::move(unitId), 0);
  }
  std::unique_ptr<RewardedAd> CreateRewarded(std::string unitId) override {
    return std::make_unique<SimulatedRewarded>(core_, AdKind::Rewarded, std::move(unitId), 0);
  }

 private:
  std::string name_;
  std::shared_ptr<NetworkCore> core_;
};

}  // namespace

std::unique_ptr<AdNetwork> CreateSimulatedAdNetwork(SimulatedAdNetworkSettings settings, MainThreadDispatcher& dispatcher) {
  return std::make_unique<SimulatedAdNetwork>(std::move(settings), dispatcher);
}

}  // namespace engine
