#include "engine/net/http_client.h"

#include "curl_worker.h"

namespace engine {
namespace {
HttpClient* g_current = nullptr;
}

HttpClient::HttpClient(HttpDelivery delivery) : delivery_(delivery) { g_current = this; }

void HttpClient::BeginFrame() {
  // Every request carries its own total time-out, so the wait ends; the bound only guards
  // against a transfer libcurl never finishes.
  if (delivery_ == HttpDelivery::NextFrame && !callbacks_.empty()) WaitForCompletion(std::chrono::minutes(2));
  DeliverCompleted();
}

HttpClient::~HttpClient() {
  worker_.reset();
  if (g_current == this) g_current = nullptr;
}

HttpClient* HttpClient::Current() { return g_current; }

CurlWorker& HttpClient::Worker() {
  if (!worker_) worker_ = std::make_unique<CurlWorker>();
  return *worker_;
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Callback done) {
  RequestId id = nextId_++;
  callbacks_.emplace(id, std::move(done));
  Worker().Submit(id, std::move(request));
  return id;
}

void HttpClient::Cancel(RequestId id) {
  if (callbacks_.erase(id) == 0) return;
  Worker().Cancel(id);
}

bool HttpClient::WaitForCompletion(std::chrono::milliseconds limit) {
  return !worker_ || worker_->WaitIdle(limit);
}

size_t HttpClient::DeliverCompleted() {
  if (!worker_) return 0;
  worker_->TakeFinished(finished_);
  size_t delivered = 0;
  for (auto& [id, response] : finished_) {
    auto it = callbacks_.find(id);
    if (it == callbacks_.end()) continue;  // cancelled after it finished
    // Taken out first: the callback may send or cancel, which changes the map.
    Callback done = std::move(it->second);
    callbacks_.erase(it);
    if (done) done(response);
    ++delivered;
  }
  finished_.clear();
  return delivered;
}

}  // namespace engine
