#pragma once
// Shared pieces of the online tests: a headless engine with the HTTP client, a reference backend
// on a free port, settings that point at it, and a capture of the log.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "engine/store/key_value_store.h"
#include "online/online_settings.h"
#include "support/reference_backend.h"
#include "support/scene_test.h"

namespace onlinetest {

/// Every log line while it lives, with the filter opened to information lines.
class LogCapture {
 public:
  struct Line {
    engine::LogLevel level;
    std::string text;
  };
  LogCapture() : filter_(engine::Log::Filter()) {
    engine::Log::SetFilter(engine::LogLevel::Info);
    old_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() {
    engine::Log::SetSink(old_);
    engine::Log::SetFilter(filter_);
  }
  /// Lines holding `text`, at `level`.
  int Count(std::string_view text, engine::LogLevel level) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Line& l : lines_) n += l.level == level && l.text.find(text) != std::string::npos;
    return n;
  }
  bool Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const Line& l : lines_)
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  std::string All() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const Line& l : lines_) all += l.text + "\n";
    return all;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  engine::Log::Sink old_;
  engine::LogLevel filter_;
};

inline OnlineSettings SettingsFor(const testsupport::ReferenceBackend& backend, std::string serverKey) {
  OnlineSettings s;
  s.address = backend.Address();
  s.serverKey = std::move(serverKey);
  s.titleId = "RACE1";
  s.leaderboardId = "seasons";
  s.connectTimeout = 1.0f;
  s.requestTimeout = 1.5f;  // generous: the build machine may be busy
  return s;
}

/// A headless engine with the HTTP client and a fresh in-memory store, and a backend to talk to.
class OnlineTest : public testsupport::SceneTest {
 protected:
  static constexpr const char* kServerKey = "test-server-key";

  OnlineTest() : backend_(Options()) {
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    http_ = &Engine().AddSystem(std::make_unique<engine::HttpClient>());
  }
  void SetUp() override { ASSERT_TRUE(backend_.Start()); }

  static testsupport::ReferenceBackend::Options Options() {
    testsupport::ReferenceBackend::Options o;
    o.serverKey = kServerKey;
    o.slowMilliseconds = 3000;  // past the settings' 1.5 s request time-out
    return o;
  }
  OnlineSettings Settings() const { return SettingsFor(backend_, kServerKey); }

  /// Steps frames until every exchange has been answered and delivered (or 10 s pass).
  void Settle() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      http_->WaitForCompletion(std::chrono::milliseconds(50));
      Step();
    } while (http_->Pending() > 0 && std::chrono::steady_clock::now() < until);
    Step();
  }

  testsupport::ReferenceBackend backend_;
  engine::HttpClient* http_ = nullptr;
};

}  // namespace onlinetest
