#pragma once
// The asynchronous HTTP client. Requests go to one worker thread that runs every exchange at once
// (libcurl's multi interface); sending never waits on the network. Finished exchanges are queued
// and their callbacks run on the main thread in the client's BeginFrame, so game code hears of a
// response at the same point of a frame as it hears of input, never in the middle of an update.
// Headless runs may ask for every answer in the frame after its request (HttpDelivery::NextFrame).
//
//   auto& http = engine.AddSystem(std::make_unique<engine::HttpClient>());
//   engine::HttpRequest request;
//   request.url = "https://example.org/api/config";
//   request.headers.push_back({"Accept", "application/json"});
//   http.Send(std::move(request), [](const engine::HttpResponse& r) {
//     if (r.Ok()) Use(r.body); else engine::Log::Info("config: {}", engine::ToString(r.error));
//   });
//
// TLS peers are always verified against the system's certificate authorities; redirects are not
// followed. The client writes nothing to the log: callers decide what a failure means to them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app/engine.h"
#include "engine/net/http_request.h"

namespace engine {

class CurlWorker;

/// When finished exchanges reach their callbacks.
enum class HttpDelivery {
  /// At the start of each frame, whatever has finished by then (a windowed game: the frame never
  /// waits for the network).
  WhenFinished,
  /// At the start of the frame after the request, always: that frame first waits for every
  /// exchange in flight (at most its time-out). A headless run steps game time with no wall
  /// clock, so it could not otherwise tell in which frame an answer lands; this way a run
  /// replays the same with any network, and a season completed in a second of wall time still
  /// finds its login answered.
  NextFrame,
};

class HttpClient : public EngineSystem {
 public:
  using Callback = std::function<void(const HttpResponse&)>;
  /// Names one exchange, for Cancel. 0 is never a valid id.
  using RequestId = uint64_t;

  explicit HttpClient(HttpDelivery delivery = HttpDelivery::WhenFinished);
  /// Stops the worker; exchanges still in flight end without their callbacks.
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// The client of the running engine (the last one created and still alive), or null.
  static HttpClient* Current();

  /// Queues `request`; `done` runs later on the main thread, in BeginFrame, exactly once (unless
  /// the exchange is cancelled or the client destroyed first). Costs the caller a few copies and a
  /// wake-up of the worker, never network time.
  RequestId Send(HttpRequest request, Callback done);
  /// Drops the exchange: its callback will not run. Unknown or finished ids are ignored.
  void Cancel(RequestId id);

  /// Exchanges sent whose callbacks have not run yet.
  size_t Pending() const { return callbacks_.size(); }
  /// Blocks until every exchange sent so far has finished on the worker (its callback is then
  /// due at the next BeginFrame), or `limit` passes. Returns whether all finished. For tests and
  /// tools; the game never waits.
  bool WaitForCompletion(std::chrono::milliseconds limit);
  /// Runs the callbacks of the exchanges that have finished. Returns how many ran.
  size_t DeliverCompleted();

  /// Delivers finished exchanges (see HttpDelivery).
  void BeginFrame() override;

 private:
  CurlWorker& Worker();

  HttpDelivery delivery_;
  std::unique_ptr<CurlWorker> worker_;  // started by the first Send
  std::unordered_map<RequestId, Callback> callbacks_;
  // Swapped with the worker's queue each frame; both keep their capacity, so a frame with
  // nothing to deliver allocates nothing.
  std::vector<std::pair<RequestId, HttpResponse>> finished_;
  RequestId nextId_ = 1;
};

}  // namespace engine
