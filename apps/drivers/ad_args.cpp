/*
 * Takes the advert options out of the command line and sets up what they ask for: simulated
 * networks, a one-shot advert preview and a settings server inside this process. The AdArgs that
 * ExtractAdArgs returns feed the set-up calls. The server listens on its own thread, which the
 * publisher object owns and ends in its destructor, so the object must live as long as its
 * settings are to be served.
 */
#include "drivers/ad_args.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "ads/game_ads.h"
#include "ads/simulated_networks_file.h"
#include "engine/ads/ad_services.h"
#include "engine/app/engine.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

AdArgs ExtractAdArgs(std::vector<std::string>& args, std::vector<std::string>& errors) {
  AdArgs out;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--local-publisher") {
      out.localPublisher = true;
    } else if (args[i] == "--ad-preview") {
      // Taking the value also moves i on, so it is not read as an option itself; as the last
      // argument the option has no value and v is null.
      const std::string* v = i + 1 < args.size() ? &args[++i] : nullptr;
      if (!v || (*v != "interstitial" && *v != "rewarded"))
        errors.push_back("--ad-preview expects interstitial or rewarded");
      else
        out.preview = *v;
      out.localPublisher = true;
    } else if (args[i] == "--ad-fill") {
      const std::string* v = i + 1 < args.size() ? &args[++i] : nullptr;
      float fill = -1.0f;
      auto [end, ec] = v ? std::from_chars(v->data(), v->data() + v->size(), fill) : std::from_chars_result{};
      // The number must use up the whole text: "0.5x" parses as 0.5 but stops before the x and is
      // refused.
      if (!v || ec != std::errc() || end != v->data() + v->size() || fill < 0.0f || fill > 1.0f)
        errors.push_back("--ad-fill expects a number from 0 to 1");
      else
        out.fillRate = fill;
    } else {
      rest.push_back(args[i]);
    }
  }
  args = std::move(rest);
  return out;
}

std::string AdUsage() {
  return "  --ad-fill P        every simulated ad network fills a load with chance P (0..1)\n"
         "  --local-publisher  serve the publisher settings (content/ads/local_publisher_settings.json)\n"
         "                     from 127.0.0.1, so the networks start and test adverts show\n"
         "  --ad-preview KIND  show one test advert (interstitial or rewarded) as soon as one is loaded\n";
}

void AddSimulatedAdNetworks(engine::Engine& engine, uint32_t seed, const AdArgs& args) {
  auto& services = engine.AddSystem(std::make_unique<engine::AdServices>());
  InstallSimulatedNetworks(services, LoadSimulatedNetworks(DefaultSimulatedNetworksPath()), seed, args.fillRate);
}

namespace {

/// Shows one advert of the asked kind once the networks have one loaded.
class AdPreview : public engine::Component {
 public:
  explicit AdPreview(bool rewarded) : rewarded_(rewarded) {}
  // Waits until the networks run, shows one advert, then destroys its own object so that no second
  // one follows.
  void Update() override {
    GameAds* ads = GameAds::Instance.Get();
    if (!ads || !ads->NetworksStarted()) return;
    if (rewarded_ && ads->GetReloadedRewarded()) {
      ads->Show_RewardedVideo(0);
      GetScene().Destroy(Owner());
    } else if (!rewarded_ && waited_++ > kFramesToLoad) {
      // The count starts once the networks run. As waited_ is raised after the comparison, values
      // 0 to 240 wait and the 242nd such frame shows the advert.
      ads->ShowInterstital();
      GetScene().Destroy(Owner());
    }
  }

 private:
  // Interstitials have no loaded flag of their own in the rotation: a few seconds of frames let
  // the networks answer.
  static constexpr int kFramesToLoad = 240;
  bool rewarded_;
  int waited_ = 0;
};

class HttplibPublisher final : public LocalPublisher {
 public:
  explicit HttplibPublisher(std::string settings) : settings_(std::move(settings)) {
    server_.Get("/api/config/trovikandroid", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(settings_, "application/json");
    });
    server_.Get("/generate_204", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  }
  ~HttplibPublisher() override {
    // Stopping makes the listening call return; joining first would wait for a thread that does
    // not end. The thread is not joinable when binding failed.
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  bool Listen() {
    // Binding happens on the caller's thread, so port_ is settled before the server thread starts
    // and Address can use it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // cpp-httplib 0.11 has no wait_until_ready.
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The wait above ends after at most 500 sleeps of 2 ms, about one second.
    return server_.is_running();
  }
  std::string Address() const override { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::string settings_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace

void AddAdPreview(engine::Scene& scene, const AdArgs& args) {
  if (!args.preview.empty()) scene.CreateObject("AdPreview").AddComponent<AdPreview>(args.preview == "rewarded");
}

std::unique_ptr<LocalPublisher> LocalPublisher::Start() {
  std::string path = engine::Assets::Path("ads/local_publisher_settings.json");
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    engine::Log::Warning("Local publisher: cannot read {}; it serves an empty list", path);
  }
  std::stringstream text;
  text << file.rdbuf();
  // An unreadable file becomes an empty JSON array, a valid answer with no settings in it.
  std::string settings = file ? text.str() : "[]";
  auto publisher = std::make_unique<HttplibPublisher>(std::move(settings));
  if (!publisher->Listen()) {
    engine::Log::Warning("Local publisher: no port on 127.0.0.1 could be bound");
    return nullptr;
  }
  return publisher;
}
