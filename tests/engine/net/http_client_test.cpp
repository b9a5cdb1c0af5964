// The HTTP client against servers on 127.0.0.1: answers, transport failures, the body cap, TLS
// verification, cancellation, and callbacks that run on the main thread in the frame loop only.

#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/app/engine.h"
#include "engine/scene/component.h"
#include "support/local_http_server.h"

namespace {

using engine::HttpClient;
using engine::HttpError;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;
using namespace std::chrono_literals;

// Gives each test its own server on this machine and a client to call it. Handlers run on the
// server's threads while the test body runs on its own, so the state they share, release_, is
// guarded by mutex_. Callbacks need no such guard, because the client runs them inside
// DeliverCompleted on the test's thread.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.Server();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    // The pattern lets only digits through to stoi, and the captured number becomes the status of
    // the reply.
    s.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("status body", "text/plain");
    });
    // Echoes what arrived, so a test sees the request as the server saw it.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      // Method, X-Test, Content-Type and body, joined by bars. An absent header leaves its slot
      // empty, as in "GET|abc||".
      res.set_content(req.method + "|" + req.get_header_value("X-Test") + "|" +
                          req.get_header_value("Content-Type") + "|" + req.body,
                      "text/plain");
    };
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Put("/echo", echo);
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Holds the reply until TearDown sets release_, or for 10 s at most. The predicate covers
      // spurious wake-ups and a release that came before the wait began.
      released_.wait_for(lock, 10s, [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      // set_content announces the length, 524288 bytes, so the client can know before the body
      // arrives that it is over a smaller cap.
      res.set_content(std::string(512 * 1024, 'x'), "text/plain");
    });
    // No length announced: the cap must stop the body as it streams in.
    s.Get("/huge-chunked", [](const httplib::Request&, httplib::Response& res) {
      // Called again and again with the number of bytes sent so far: 32 chunks of 16 KiB, then
      // done. Under a 64 KiB cap the fourth chunk just fits and the fifth goes over.
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 512 * 1024) {
          sink.done();
          return true;
        }
        std::string chunk(16 * 1024, 'y');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    // Comes after the routes, so no request can meet a server without them. A fatal failure here
    // keeps the test body from running.
    ASSERT_TRUE(server_.Start());
  }
  // Frees the handlers still waiting in /slow, which would otherwise hold their server threads for
  // the full 10 s. The flag is set under the lock so that a handler about to wait can't miss it,
  // and notify_all is needed because one test leaves several waiting.
  void TearDown() override {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }

  HttpRequest Get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return r;
  }
  /// Sends and waits for the answer, delivered the way a frame delivers it.
  HttpResponse Exchange(HttpRequest request) {
    std::optional<HttpResponse> got;
    client_.Send(std::move(request), [&](const HttpResponse& r) { got = r; });
    // Completion alone does not fill got; the callback runs in the DeliverCompleted call that
    // follows.
    EXPECT_TRUE(client_.WaitForCompletion(10s));
    client_.DeliverCompleted();
    EXPECT_TRUE(got.has_value());
    // The expectation above doesn't stop the test, so an empty response stands in for one that
    // never came.
    return got.value_or(HttpResponse{});
  }

  testsupport::LocalHttpServer server_;
  HttpClient client_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

TEST_F(HttpClientTest, AnswersKeepTheirStatusAndBody) {
  HttpResponse ok = Exchange(Get(server_.Url("/hello")));
  EXPECT_EQ(ok.error, HttpError::None);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "hello");
  EXPECT_TRUE(ok.Ok());

  // A server error is an answer, not a transport failure; callers read the status.
  for (int status : {201, 404, 500, 503}) {
    SCOPED_TRACE(status);
    HttpResponse r = Exchange(Get(server_.Url("/status/" + std::to_string(status))));
    EXPECT_EQ(r.error, HttpError::None);
    EXPECT_EQ(r.status, status);
    // Of these statuses just 201 counts as Ok, though all four are answers without a transport
    // error.
    EXPECT_EQ(r.Ok(), status < 300);
  }
}

TEST_F(HttpClientTest, MethodsHeadersAndBodiesArriveAsSent) {
  struct Case {
    HttpMethod method;
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      {HttpMethod::Get, "", "GET|abc||"},
      {HttpMethod::Post, R"({"id":"x"})", R"(POST|abc|application/json|{"id":"x"})"},
      {HttpMethod::Put, R"({"objects":[]})", R"(PUT|abc|application/json|{"objects":[]})"},
      // Bodies past libcurl's 100-continue threshold go in one exchange too.
      {HttpMethod::Post, std::string(2 * 1024 * 1024, 'b'), "POST|abc|application/json|" + std::string(2 * 1024 * 1024, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::ToString(c.method)) + " " + std::to_string(c.body.size()));
    HttpRequest r = Get(server_.Url("/echo"));
    r.method = c.method;
    r.headers.push_back({"X-Test", "abc"});
    // The GET case sends no Content-Type, so its empty slot in the echo also shows that the client
    // adds none by itself.
    if (c.method != HttpMethod::Get) r.headers.push_back({"Content-Type", "application/json"});
    r.body = c.body;
    // The echo returns the 2 MiB body plus 26 bytes for the method and headers, so the cap has to
    // be above 2 MiB.
    r.maxBodyBytes = 4 * 1024 * 1024;
    HttpResponse got = Exchange(std::move(r));
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, c.expected);
  }
}

TEST_F(HttpClientTest, TransportFailuresNameTheirCause) {
  // Neither server sends an HTTP status line, one replying with other text and one with nothing;
  // both count as Protocol errors.
  testsupport::RawSocketServer garbage("this is not http at all\r\n\r\n");
  testsupport::RawSocketServer silent("");
  struct Case {
    const char* name;
    std::string url;
    float totalTimeout;
    HttpError expected;
  };
  const Case cases[] = {
      {"slow past the total time-out", server_.Url("/slow"), 0.3f, HttpError::Timeout},
      {"refused", "http://127.0.0.1:" + std::to_string(testsupport::RefusedPort()) + "/", 5.0f,
       HttpError::ConnectFailed},
      {"declared body over the cap", server_.Url("/huge"), 5.0f, HttpError::TooLarge},
      {"streamed body over the cap", server_.Url("/huge-chunked"), 5.0f, HttpError::TooLarge},
      {"garbage reply", garbage.Url("/"), 5.0f, HttpError::Protocol},
      {"closed without a reply", silent.Url("/"), 5.0f, HttpError::Protocol},
      {"scheme other than http", "file:///etc/hostname", 5.0f, HttpError::InvalidRequest},
      {"malformed url", "http://[::1/", 5.0f, HttpError::InvalidRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest r = Get(c.url);
    // The short limit of 0.3 s is for /slow, whose handler waits far longer. The other cases get 5
    // s, so that their own cause shows before a time-out can.
    r.totalTimeout = c.totalTimeout;
    r.maxBodyBytes = 64 * 1024;
    HttpResponse got = Exchange(std::move(r));
    EXPECT_EQ(got.error, c.expected) << engine::ToString(got.error) << ": " << got.errorText;
    // Holds for the bodies over the cap too, although the server did answer those: the caller sees
    // neither the status nor a partial body.
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.body.empty());
    EXPECT_FALSE(got.errorText.empty());
    EXPECT_FALSE(got.Ok());
  }
}

TEST_F(HttpClientTest, BodyExactlyAtTheCapIsKept) {
  HttpRequest r = Get(server_.Url("/huge"));
  // The cap is inclusive: 524288 bytes pass under a cap of 524288. The same route fails with
  // TooLarge at 64 KiB above.
  r.maxBodyBytes = 512 * 1024;
  HttpResponse got = Exchange(std::move(r));
  EXPECT_EQ(got.error, HttpError::None);
  EXPECT_EQ(got.body.size(), 512u * 1024u);
}

TEST_F(HttpClientTest, CallbacksRunOnlyWhenDeliveredOnTheCallingThread) {
  int calls = 0;
  std::thread::id ranOn;
  client_.Send(Get(server_.Url("/hello")), [&](const HttpResponse&) {
    ++calls;
    ranOn = std::this_thread::get_id();
  });
  ASSERT_TRUE(client_.WaitForCompletion(10s));
  EXPECT_EQ(calls, 0) << "a finished exchange waits for delivery";
  // Pending still counts an exchange that has finished but not been delivered; it drops to 0 only
  // after delivery.
  EXPECT_EQ(client_.Pending(), 1u);
  EXPECT_EQ(client_.DeliverCompleted(), 1u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // A second delivery finds nothing, so a callback runs once per exchange.
  EXPECT_EQ(client_.DeliverCompleted(), 0u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(client_.Pending(), 0u);
}

TEST_F(HttpClientTest, CancelledExchangesNeverCallBack) {
  int calls = 0;
  auto slow = client_.Send(Get(server_.Url("/slow")), [&](const HttpResponse&) { ++calls; });
  auto fast = client_.Send(Get(server_.Url("/hello")), [&](const HttpResponse&) { ++calls; });
  client_.Cancel(slow);
  // The server still holds /slow at this point, so what has stopped is the client's side of that
  // exchange.
  ASSERT_TRUE(client_.WaitForCompletion(10s)) << "a cancelled exchange stops at once";
  client_.Cancel(fast);  // finished but not yet delivered
  // Cancelling after completion also discards the waiting answer, so there is nothing left to
  // deliver.
  EXPECT_EQ(client_.DeliverCompleted(), 0u);
  EXPECT_EQ(calls, 0);
  client_.Cancel(12345);  // unknown ids are ignored
}

TEST_F(HttpClientTest, CallbacksMaySendTheNextExchange) {
  std::vector<std::string> bodies;
  client_.Send(Get(server_.Url("/hello")), [&](const HttpResponse& first) {
    bodies.push_back(first.body);
    // Send is called while DeliverCompleted is still running callbacks, so delivery has to cope
    // with new exchanges being added from inside it.
    client_.Send(Get(server_.Url("/status/500")), [&](const HttpResponse& second) { bodies.push_back(second.body); });
  });
  // One round for each exchange, since the second is not sent until the first round delivers.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(client_.WaitForCompletion(10s));
    client_.DeliverCompleted();
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{"hello", "status body"}));
}

TEST_F(HttpClientTest, DestroyingTheClientDropsExchangesInFlight) {
  int calls = 0;
  {
    // The inner scope makes the destructor run before calls is checked. The three handlers stay
    // blocked until TearDown, so none of the exchanges can have been answered by then.
    HttpClient client;
    for (int i = 0; i < 3; ++i) client.Send(Get(server_.Url("/slow")), [&](const HttpResponse&) { ++calls; });
    // Leaves scope with the server still holding all three.
  }
  EXPECT_EQ(calls, 0);
}

TEST(HttpClientTls, UntrustedCertificatesAreRefused) {
  // A self-signed certificate for 127.0.0.1, made for this run: curl must not trust it.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("http_tls_" + std::to_string(::getpid()));
  // The process id in the name keeps test runs going on at the same time from overwriting each
  // other's key and certificate.
  std::filesystem::create_directories(dir);
  std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                        "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "openssl (scripts/bootstrap installs it)";
  httplib::SSLServer server(cert.c_str(), key.c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
  // Binding comes before the thread starts, so the port is already known for the URL.
  int port = server.bind_to_any_port("127.0.0.1");
  // listen_after_bind blocks until stop is called, so it needs a thread of its own. The loop below
  // waits for it, or the request could fail to connect instead of failing on the certificate.
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(2ms);

  HttpClient client;
  std::optional<HttpResponse> got;
  HttpRequest r;
  r.url = "https://127.0.0.1:" + std::to_string(port) + "/";
  client.Send(r, [&](const HttpResponse& response) { got = response; });
  EXPECT_TRUE(client.WaitForCompletion(10s));
  client.DeliverCompleted();
  // stop has to come before join, because the thread ends only when listening does.
  server.stop();
  thread.join();
  std::filesystem::remove_all(dir);

  // Fatal checks wait until the thread is joined: an ASSERT that returned earlier would destroy a
  // joinable std::thread, which terminates the program.
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->error, HttpError::Tls) << got->errorText;
  EXPECT_TRUE(got->body.empty());
}

// The frame loop delivers at BeginFrame, before any component's Update of that frame.
class ResponseReader : public engine::Component {
 public:
  // Not owned, and read by every Update, so it must be set before the first frame and outlive the
  // component.
  const std::string* body = nullptr;
  std::vector<std::string> seen;
  // Copies the text, so seen keeps what the body was in each frame.
  void Update() override { seen.push_back(*body); }
};

TEST(HttpClientInEngine, ResponsesArriveAtTheStartOfAFrame) {
  testsupport::LocalHttpServer server;
  server.Server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ready", "text/plain"); });
  ASSERT_TRUE(server.Start());

  engine::Engine engine;
  HttpClient& http = engine.AddSystem(std::make_unique<HttpClient>());
  EXPECT_EQ(HttpClient::Current(), &http);
  std::string body = "none";
  auto& reader = engine.GetScene().CreateObject("reader").AddComponent<ResponseReader>();
  reader.body = &body;
  // This frame runs before anything is sent and records "none".
  engine.RunFrame();
  HttpRequest r;
  r.url = server.Url("/");
  http.Send(r, [&](const HttpResponse& response) { body = response.body; });
  // The answer is in, but body stays "none" until the next frame delivers it. If delivery came
  // after Update, that frame would record "none" again.
  ASSERT_TRUE(http.WaitForCompletion(10s));
  engine.RunFrame();
  EXPECT_EQ(reader.seen, (std::vector<std::string>{"none", "ready"}));
  // body was declared after engine and so is destroyed first; clearing the scene here keeps the
  // reader from outliving the string it points to.
  engine.GetScene().Clear();
}

TEST(HttpClientInEngine, HeadlessDeliveryAnswersInTheNextFrame) {
  testsupport::LocalHttpServer server;
  server.Server().Get("/", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(50ms);  // slower than a headless frame
    res.set_content("ready", "text/plain");
  });
  ASSERT_TRUE(server.Start());

  engine::Engine engine;
  // In this mode RunFrame itself waits for what is in flight, so the test never calls
  // WaitForCompletion.
  HttpClient& http = engine.AddSystem(std::make_unique<HttpClient>(engine::HttpDelivery::NextFrame));
  std::vector<std::string> bodies;
  for (int i = 0; i < 3; ++i) {
    HttpRequest r;
    r.url = server.Url("/");
    http.Send(r, [&](const HttpResponse& response) { bodies.push_back(response.body); });
    // Sending delivers nothing by itself; the count goes from i to i + 1 only in the frame that
    // follows.
    EXPECT_EQ(bodies.size(), static_cast<size_t>(i));
    engine.RunFrame();  // waits for the answer, then delivers it
    EXPECT_EQ(bodies.size(), static_cast<size_t>(i + 1));
  }
  engine.RunFrame();  // nothing in flight: no wait
  EXPECT_EQ(bodies, (std::vector<std::string>{"ready", "ready", "ready"}));
}

TEST(HttpUrlEncode, KeepsUnreservedBytesAndEscapesTheRest) {
  EXPECT_EQ(engine::UrlEncode("Level-1_a.b~"), "Level-1_a.b~");
  // A space becomes %20, not a plus sign, and the slash is escaped too, so this suits a single
  // part of a URL rather than a whole one.
  EXPECT_EQ(engine::UrlEncode("a b/c?d&e=f"), "a%20b%2Fc%3Fd%26e%3Df");
  // One accented letter is two bytes in UTF-8, and each is escaped on its own, in upper-case hex.
  EXPECT_EQ(engine::UrlEncode("\xc3\xa9"), "%C3%A9");
}

TEST(HttpBasicAuthorization, EncodesUserAndPassword) {
  // RFC 7617's example, and the padding cases.
  EXPECT_EQ(engine::BasicAuthorization("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  // The colon stays even when the password is empty. That makes 11 bytes here, two past a multiple
  // of three, hence one "="; the two cases below have exactly three bytes and need no padding.
  EXPECT_EQ(engine::BasicAuthorization("defaultkey", ""), "Basic ZGVmYXVsdGtleTo=");
  EXPECT_EQ(engine::BasicAuthorization("ab", ""), "Basic YWI6");
  EXPECT_EQ(engine::BasicAuthorization("a", "b"), "Basic YTpi");
}

}  // namespace
