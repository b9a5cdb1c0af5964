#pragma once
// The thread behind HttpClient: one libcurl multi handle that runs every exchange at once. The
// main thread hands it requests and takes finished responses; both queues sit behind one mutex
// and the multi handle is touched by the worker thread only.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/net/http_request.h"

namespace engine {

class CurlWorker {
 public:
  using Finished = std::pair<uint64_t, HttpResponse>;

  CurlWorker();
  /// Stops the thread; unfinished exchanges are dropped.
  ~CurlWorker();
  CurlWorker(const CurlWorker&) = delete;
  CurlWorker& operator=(const CurlWorker&) = delete;

  void Submit(uint64_t id, HttpRequest request);
  void Cancel(uint64_t id);
  /// Swaps the finished responses into `out` (which must be empty).
  void TakeFinished(std::vector<Finished>& out);
  /// Waits until nothing submitted is still running, or `limit` passes.
  bool WaitIdle(std::chrono::milliseconds limit);

 private:
  struct Transfer;

  static size_t WriteBody(char* data, size_t size, size_t count, void* transfer);
  void Run();
  void StartIncoming(std::vector<std::pair<uint64_t, HttpRequest>>& incoming);
  void DropCancelled(std::vector<uint64_t>& cancels);
  void CollectDone();
  void Finish(Transfer& t, HttpResponse response);
  void Wake();

  void* multi_ = nullptr;  // CURLM*, kept out of this header
  std::vector<Transfer*> running_;

  std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<std::pair<uint64_t, HttpRequest>> incoming_;
  std::vector<uint64_t> cancels_;
  std::vector<Finished> finished_;
  size_t unfinished_ = 0;  // submitted and neither finished nor cancelled
  bool stop_ = false;

  std::thread thread_;  // last: starts after every member above exists
};

}  // namespace engine
