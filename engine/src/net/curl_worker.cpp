/*
 * Runs HTTP exchanges on a background thread through one libcurl multi handle. Submit and Cancel
 * only queue work under the mutex and wake the thread. The loop in Run takes both queues, turns
 * requests into Transfers, drops cancelled ones, lets libcurl move data and turns completed
 * exchanges into responses for TakeFinished. `unfinished_` rises in Submit and falls once per
 * request, in Finish or DropCancelled, which is what WaitIdle relies on.
 */
#include "curl_worker.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace engine {
namespace {

CURLM* Multi(void* multi) { return static_cast<CURLM*>(multi); }

void InitCurlOnce() {
  // Global init is not thread-safe and must precede every other call; it is never undone
  // because another part of the process may still use libcurl at exit.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl reads 0 as "no limit"; a request always has one.
long Milliseconds(float seconds) { return std::max(1L, std::lround(static_cast<double>(seconds) * 1000.0)); }

// libcurl also reports an HTTP/0.9 reply (bytes that are not HTTP) as an unsupported protocol,
// so the scheme is checked before the exchange starts.
bool HasHttpScheme(std::string_view url) {
  auto starts = [url](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

HttpError Classify(CURLcode code, bool overCap) {
  switch (code) {
    case CURLE_URL_MALFORMAT:
      return HttpError::InvalidRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return HttpError::ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Timeout;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpError::TooLarge;
    case CURLE_WRITE_ERROR:
      // WriteBody stops an oversized body by returning short, which libcurl reports as a write
      // error; the flag tells that case apart.
      return overCap ? HttpError::TooLarge : HttpError::Protocol;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpError::Tls;
    default:
      return HttpError::Protocol;
  }
}

}  // namespace

// Owns everything one exchange needs. The easy handle holds pointers into this object, so it lives
// on the heap at a fixed address and must leave the multi handle before it is deleted.
struct CurlWorker::Transfer {
  uint64_t id = 0;
  HttpRequest request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  bool overCap = false;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }
};

// Global set-up comes before the multi handle, and the thread starts last because Run uses that
// handle at once.
CurlWorker::CurlWorker() {
  InitCurlOnce();
  multi_ = curl_multi_init();
  thread_ = std::thread([this] { Run(); });
}

CurlWorker::~CurlWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  Wake();
  // After the join no other thread uses running_ or the multi handle, so both can be taken down
  // here without the lock.
  thread_.join();
  for (Transfer* t : running_) {
    curl_multi_remove_handle(Multi(multi_), t->easy);
    delete t;
  }
  curl_multi_cleanup(Multi(multi_));
}

// Counted here rather than when the thread picks it up, so WaitIdle also waits for requests still
// in the queue.
void CurlWorker::Submit(uint64_t id, HttpRequest request) {
  {
    std::lock_guard lock(mutex_);
    incoming_.emplace_back(id, std::move(request));
    ++unfinished_;
  }
  Wake();
}

void CurlWorker::Cancel(uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    cancels_.push_back(id);
  }
  Wake();
}

void CurlWorker::TakeFinished(std::vector<Finished>& out) {
  std::lock_guard lock(mutex_);
  out.swap(finished_);
}

// Returns false if the limit passes first. Finish stores the response and lowers the count under
// one lock, so after true the responses are ready for TakeFinished.
bool CurlWorker::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return unfinished_ == 0; });
}

// curl_multi_wakeup may be called from another thread, and a call made before the poll starts
// makes that poll return at once, so work queued in between is not left waiting.
void CurlWorker::Wake() { curl_multi_wakeup(Multi(multi_)); }

// Runs inside curl_multi_perform on the worker thread, so the body needs no lock. With a cap of 10
// and 8 bytes held, a chunk of 4 is refused whole.
size_t CurlWorker::WriteBody(char* data, size_t size, size_t count, void* transfer) {
  auto& t = *static_cast<Transfer*>(transfer);
  size_t n = size * count;
  // A body without a length, or longer than it said, is cut off here; returning short makes
  // libcurl abort the exchange.
  if (t.body.size() + n > t.request.maxBodyBytes) {
    t.overCap = true;
    return 0;
  }
  t.body.append(data, n);
  return n;
}

void CurlWorker::Run() {
  std::vector<std::pair<uint64_t, HttpRequest>> incoming;
  std::vector<uint64_t> cancels;
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      // Both local vectors were cleared by the last round, so the swap leaves empty queues and the
      // work runs without the lock.
      incoming.swap(incoming_);
      cancels.swap(cancels_);
    }
    // Start before dropping, so a request cancelled right after it was sent is found.
    StartIncoming(incoming);
    DropCancelled(cancels);
    int stillRunning = 0;
    curl_multi_perform(Multi(multi_), &stillRunning);
    CollectDone();
    // Sleeps until a socket is ready, a time-out is due or Wake is called.
    curl_multi_poll(Multi(multi_), nullptr, 0, 1000, nullptr);
  }
}

void CurlWorker::StartIncoming(std::vector<std::pair<uint64_t, HttpRequest>>& incoming) {
  for (auto& [id, request] : incoming) {
    auto* t = new Transfer;
    t->id = id;
    t->request = std::move(request);
    if (!HasHttpScheme(t->request.url)) {
      HttpResponse refused;
      refused.error = HttpError::InvalidRequest;
      refused.errorText = "only http:// and https:// addresses are served";
      // A refusal goes through Finish as well, so the caller gets a response and the count goes
      // down.
      Finish(*t, std::move(refused));
      delete t;
      continue;
    }
    const HttpRequest& r = t->request;
    CURL* e = t->easy = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is delivered as an ordinary response with its 3xx status.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM from a worker thread
    // Milliseconds rounds 0.0002 s to 0 and then lifts it to 1.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(r.connectTimeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(r.totalTimeout));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Refuses a declared length over the cap before any of the body arrives.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlWorker::WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    if (r.method != HttpMethod::Get) {
      // Replaces only the method word; the body is still sent the way POST sends it.
      if (r.method == HttpMethod::Put) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // libcurl does not copy this body, so it points into t->request, which lives as long as the
      // transfer. The explicit size lets it contain zero bytes.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      // No "Expect: 100-continue" round trip for larger bodies.
      t->headers = curl_slist_append(t->headers, "Expect:");
    }
    for (const HttpHeader& h : r.headers) {
      // To libcurl "Name:" without a value means "remove this header"; "Name;" sends it empty.
      std::string line = h.name + (h.value.empty() ? ";" : ": " + h.value);
      t->headers = curl_slist_append(t->headers, line.c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    running_.push_back(t);
    curl_multi_add_handle(Multi(multi_), e);
  }
  incoming.clear();
}

// A request no longer in running_ was already counted down by Finish, so skipping it avoids
// lowering the count twice.
void CurlWorker::DropCancelled(std::vector<uint64_t>& cancels) {
  for (uint64_t id : cancels) {
    auto it = std::find_if(running_.begin(), running_.end(), [id](Transfer* t) { return t->id == id; });
    if (it == running_.end()) continue;  // already finished: the client ignores its response
    Transfer* t = *it;
    running_.erase(it);
    curl_multi_remove_handle(Multi(multi_), t->easy);
    delete t;
    std::lock_guard lock(mutex_);
    --unfinished_;
    if (unfinished_ == 0) idle_.notify_all();
  }
  cancels.clear();
}

void CurlWorker::CollectDone() {
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    CURLcode code = msg->data.result;
    char* privateData = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &privateData);
    auto* t = reinterpret_cast<Transfer*>(privateData);
    HttpResponse response;
    // Any complete exchange lands here, a 404 included; callers see that in the status, not in
    // `error`.
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      response.status = static_cast<int>(status);
      response.body = std::move(t->body);
    } else {
      response.error = Classify(code, t->overCap);
      response.errorText = t->errorText[0] != '\0' ? t->errorText : curl_easy_strerror(code);
    }
    // `msg` is no longer valid after this call, which is why the handle and result were copied out
    // above.
    curl_multi_remove_handle(Multi(multi_), easy);
    running_.erase(std::find(running_.begin(), running_.end(), t));
    Finish(*t, std::move(response));
    delete t;
  }
}

void CurlWorker::Finish(Transfer& t, HttpResponse response) {
  std::lock_guard lock(mutex_);
  finished_.emplace_back(t.id, std::move(response));
  --unfinished_;
  if (unfinished_ == 0) idle_.notify_all();
}

}  // namespace engine
