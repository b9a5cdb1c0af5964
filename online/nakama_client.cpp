/*
 * Speaks the Nakama HTTP API with JSON bodies. A login stores its session through KeepSession;
 * later calls go through WithSession, which renews a token close to its end before running the
 * prepared send. Send hands the request to the HttpClient and sorts the answer into transport
 * error, refused request or success, and the success handlers check the body before they report
 * anything. Results come back through callbacks, not return values. Pending callbacks hold this,
 * so the destructor cancels whatever inFlight_ still lists.
 */
#include "online/nakama_client.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// The first bytes of an answer that is not what the protocol promises, printable only, for a
// report line.
std::string Excerpt(const std::string& body) {
  // Each byte outside printable ASCII becomes one question mark, so a two-byte UTF-8 letter shows
  // as two, and a line break cannot split the log line.
  std::string out;
  for (char c : body.substr(0, 80)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  return out;
}

// Gives a null value for bad JSON and for valid JSON that is not an object. find on a null value
// returns end(), so callers can look up fields without testing first.
json ParseObject(const std::string& body) {
  json j = json::parse(body, nullptr, /*allow_exceptions=*/false);
  return j.is_object() ? j : json();
}

// Nakama writes 64-bit integers as JSON strings (protobuf's JSON mapping); accept numbers too.
bool ReadInt64(const json& object, const char* field, int64_t& out) {
  auto it = object.find(field);
  if (it == object.end()) return false;
  if (it->is_number_integer()) {
    out = it->get<int64_t>();
    return true;
  }
  if (!it->is_string()) return false;
  const std::string& text = it->get_ref<const std::string&>();
  // stoll throws on text without digits and on overflow. It also stops at the first foreign
  // character: "12x" uses 2 of 3 characters and is refused.
  try {
    size_t used = 0;
    out = std::stoll(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

std::string StringField(const json& object, const char* field) {
  auto it = object.find(field);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Outside text (device model, names) may hold bytes that are not UTF-8: they are replaced, not
// thrown over.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// The server's code is taken only along with its message; a body without a message is quoted as an
// excerpt instead.
BackendError AnswerError(const engine::HttpResponse& r) {
  BackendError e;
  e.httpStatus = r.status;
  json j = ParseObject(r.body);
  if (std::string message = StringField(j, "message"); !message.empty()) {
    e.message = message;
    if (j.contains("code") && j["code"].is_number_integer()) e.code = j["code"].get<int>();
  } else {
    e.message = "unexpected answer \"" + Excerpt(r.body) + "\"";
  }
  return e;
}

BackendError Malformed(const engine::HttpResponse& r, const char* what) {
  BackendError e;
  e.httpStatus = r.status;
  e.message = std::string(what) + ": \"" + Excerpt(r.body) + "\"";
  return e;
}

// A session with less time left than this is renewed before a call.
constexpr int64_t kRenewMarginSeconds = 15;

// A token's expiry counts seconds since the Unix epoch, so this reads the system clock and not a
// steady one.
int64_t WallClock() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Takes both Base64 alphabets and stops at padding; any other character gives an empty result.
// Each character adds 6 bits, and a byte leaves once 8 are waiting: "TWE" gives "M" after two
// characters with 4 bits kept, then "a" after the third, and the last 2 bits are dropped.
std::string DecodeBase64Url(std::string_view in) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : in) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '-' || c == '+') v = 62;
    else if (c == '_' || c == '/') v = 63;
    else if (c == '=') break;
    else return {};
    // At most 12 bits are still needed at a time, so those pushed off the top of the 32 do not
    // matter.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 255);
    }
  }
  return out;
}

BackendError LocalError(const char* message) {
  BackendError e;
  e.message = message;
  return e;
}

}  // namespace

// A transport error is reported by its own name, without a status. Otherwise status 404 with code
// 5 gives "HTTP 404 (code 5): " and the message, and a status of 0 reads "not sent".
std::string BackendError::Report() const {
  if (transport != engine::HttpError::None) return std::string(engine::ToString(transport)) + ": " + message;
  std::string report = httpStatus ? "HTTP " + std::to_string(httpStatus) : std::string("not sent");
  if (code) report += " (code " + std::to_string(code) + ")";
  return report + ": " + message;
}

NakamaClient::NakamaClient(OnlineSettings settings, engine::HttpClient* http)
    : settings_(std::move(settings)), http_(http), now_(WallClock) {}

// Reads the exp claim from the middle part of a three-part token: in "a.bc.d" the dots are at 1
// and 4, so substr(2, 2) takes "bc". Returns 0 when the shape or the claim cannot be read, which
// WithSession treats as no known expiry.
int64_t NakamaClient::TokenExpiry(const std::string& token) {
  size_t first = token.find('.');
  size_t second = first == std::string::npos ? std::string::npos : token.find('.', first + 1);
  if (second == std::string::npos) return 0;
  json claims = ParseObject(DecodeBase64Url(std::string_view(token).substr(first + 1, second - first - 1)));
  int64_t exp = 0;
  return ReadInt64(claims, "exp", exp) ? exp : 0;
}

// An answer without a refresh token keeps the previous one, so the session can still be renewed.
void NakamaClient::KeepSession(const std::string& token, const std::string& refreshToken) {
  token_ = token;
  if (!refreshToken.empty()) refreshToken_ = refreshToken;
  tokenExpiry_ = TokenExpiry(token);
}

// Without the cancel, a late answer would run a callback on a destroyed client.
NakamaClient::~NakamaClient() {
  if (!http_) return;
  for (engine::HttpClient::RequestId id : inFlight_) http_->Cancel(id);
}

engine::HttpRequest NakamaClient::Request(engine::HttpMethod method, const std::string& path) const {
  engine::HttpRequest r;
  r.method = method;
  r.url = settings_.address + path;
  r.headers.push_back({"Accept", "application/json"});
  if (method != engine::HttpMethod::Get) r.headers.push_back({"Content-Type", "application/json"});
  r.connectTimeout = settings_.connectTimeout;
  r.totalTimeout = settings_.requestTimeout;
  r.maxBodyBytes = kMaxAnswerBytes;
  return r;
}

void NakamaClient::Send(engine::HttpRequest request, Handler handler, const Failure& onFailure) {
  // Without an HttpClient the failure callback runs at once, inside this call, rather than later.
  if (!http_) {
    BackendError e = LocalError("no network in this run");
    e.transport = engine::HttpError::ConnectFailed;
    onFailure(e);
    return;
  }
  // The callback needs the request's id, but the id is known only once Send returns, so both sides
  // share a box that is filled afterwards.
  auto id = std::make_shared<engine::HttpClient::RequestId>(0);
  *id = http_->Send(std::move(request), [this, id, handler = std::move(handler), onFailure](const engine::HttpResponse& r) {
    // Taken off the list before the handlers run, so a handler that destroys this client does not
    // cancel the request being answered.
    inFlight_.erase(std::remove(inFlight_.begin(), inFlight_.end(), *id), inFlight_.end());
    if (r.error != engine::HttpError::None) {
      BackendError e;
      e.transport = r.error;
      e.message = r.errorText;
      onFailure(e);
    } else if (!r.Ok()) {
      onFailure(AnswerError(r));
    } else {
      handler(r);
    }
  });
  inFlight_.push_back(*id);
}

// Runs send at once, or after a renewal; if neither is possible, onFailure runs instead. With 20
// seconds left the token is used as it is; with 15 or fewer it is renewed first, provided a
// refresh token is held.
void NakamaClient::WithSession(std::function<void()> send, const Failure& onFailure) {
  if (!HasSession()) {
    onFailure(LocalError("not logged in"));
    return;
  }
  // A token without an expiry is used as it is; the backend says when it is no longer good.
  if (tokenExpiry_ == 0 || tokenExpiry_ - now_() > kRenewMarginSeconds || refreshToken_.empty()) {
    send();
    return;
  }
  engine::HttpRequest r = Request(engine::HttpMethod::Post, "/v2/account/session/refresh");
  r.headers.push_back({"Authorization", engine::BasicAuthorization(settings_.serverKey, "")});
  r.body = Dump(json{{"token", refreshToken_}});
  Send(std::move(r),
       [this, send = std::move(send), onFailure](const engine::HttpResponse& answer) {
         json session = ParseObject(answer.body);
         std::string token = StringField(session, "token");
         if (token.empty()) {
           onFailure(Malformed(answer, "the answer is not a session"));
           return;
         }
         // Has to come before send, which builds its Authorization header from token_ through
         // SessionRequest.
         KeepSession(token, StringField(session, "refresh_token"));
         send();
       },
       onFailure);
}

void NakamaClient::AuthenticateDevice(const DeviceLogin& login, Success<bool> onSuccess, Failure onFailure) {
  engine::HttpRequest r = Request(engine::HttpMethod::Post, std::string("/v2/account/authenticate/device?create=") +
                                                                 (login.create ? "true" : "false"));
  r.headers.push_back({"Authorization", engine::BasicAuthorization(settings_.serverKey, "")});
  // The vars travel inside the session token; the backend's hooks can read them.
  json body = {{"id", login.deviceId},
               {"vars",
                {{"title_id", settings_.titleId},
                 {"device_model", login.deviceModel},
                 {"device_os", login.operatingSystem}}}};
  r.body = Dump(body);
  // onFailure is copied into the handler, not moved, because it is also passed to Send as an
  // argument of its own.
  Send(std::move(r),
       [this, onSuccess = std::move(onSuccess), onFailure](const engine::HttpResponse& answer) {
         json session = ParseObject(answer.body);
         auto token = session.find("token");
         if (token == session.end() || !token->is_string() || token->get_ref<const std::string&>().empty()) {
           onFailure(Malformed(answer, "the answer is not a session"));
           return;
         }
         KeepSession(token->get<std::string>(), StringField(session, "refresh_token"));
         auto created = session.find("created");
         // A missing or non-boolean created field counts as false, a known player.
         onSuccess(created != session.end() && created->is_boolean() && created->get<bool>());
       },
       onFailure);
}

// Reads token_ at the moment of the call, so it belongs inside the WithSession callback; a request
// built earlier could carry a token that a renewal has just replaced.
engine::HttpRequest NakamaClient::SessionRequest(engine::HttpMethod method, const std::string& path) const {
  engine::HttpRequest r = Request(method, path);
  r.headers.push_back({"Authorization", "Bearer " + token_});
  return r;
}

void NakamaClient::UpdateStatistics(const std::vector<StatisticUpdate>& updates, Success<> onSuccess,
                                    Failure onFailure) {
  // Written out by hand: this runs on the main thread at every report, and a JSON tree of the
  // same text costs several times as much. Each object is read and written by the player only
  // (permission_read 1, permission_write 1); its value is a JSON object in a string, as the
  // storage engine wants it.
  std::string body = R"({"objects":[)";
  // For the name Level and the value 7, the part after the collection reads
  // "key":"Level","value":"{\"value\":7}". The name goes through Dump for its quotes and escapes;
  // the collection name does not, so it must need no escaping.
  for (size_t i = 0; i < updates.size(); ++i) {
    if (i) body += ',';
    body += R"({"collection":")";
    body += kStatisticsCollection;
    body += R"(","key":)";
    body += Dump(json(updates[i].name));
    body += R"(,"value":"{\"value\":)";
    body += std::to_string(updates[i].value);
    body += R"(}","permission_read":1,"permission_write":1})";
  }
  body += "]}";
  // Kept as a count, because updates is a reference that may be gone when the answer arrives.
  size_t expected = updates.size();
  WithSession(
      [this, body = std::move(body), expected, onSuccess = std::move(onSuccess), onFailure]() mutable {
        engine::HttpRequest r = SessionRequest(engine::HttpMethod::Put, "/v2/storage");
        // The body can be moved out because WithSession runs this callback at most once.
        r.body = std::move(body);
        Send(std::move(r),
             [expected, onSuccess = std::move(onSuccess), onFailure](const engine::HttpResponse& answer) {
               json acks = ParseObject(answer.body);
               auto list = acks.find("acks");
               // An empty list is left out of the answer.
               size_t acknowledged = list != acks.end() && list->is_array() ? list->size() : 0;
               if (acknowledged != expected) {
                 onFailure(Malformed(answer, "the answer does not acknowledge every statistic"));
                 return;
               }
               onSuccess();
             },
             onFailure);
      },
      onFailure);
}

void NakamaClient::WriteLeaderboardRecord(const std::string& leaderboardId, int64_t score, Success<> onSuccess,
                                          Failure onFailure) {
  // Built up front and captured by value, since the callback may run after leaderboardId's string
  // is gone.
  std::string path = "/v2/leaderboard/" + engine::UrlEncode(leaderboardId);
  WithSession(
      [this, path, score, onSuccess = std::move(onSuccess), onFailure] {
        engine::HttpRequest r = SessionRequest(engine::HttpMethod::Post, path);
        r.body = Dump(json{{"score", std::to_string(score)}});
        Send(std::move(r),
             [onSuccess, onFailure](const engine::HttpResponse& answer) {
               int64_t written = 0;
               // A readable score is the sign that a record came back; its value is not compared
               // with the one sent.
               if (!ReadInt64(ParseObject(answer.body), "score", written)) {
                 onFailure(Malformed(answer, "the answer is not a leaderboard record"));
                 return;
               }
               onSuccess();
             },
             onFailure);
      },
      onFailure);
}

void NakamaClient::ListLeaderboardRecords(const std::string& leaderboardId, int limit,
                                          Success<const std::vector<LeaderboardEntry>&> onSuccess, Failure onFailure) {
  // A limit of 0 asks for 1 record, and 500 asks for 100.
  limit = std::clamp(limit, 1, 100);  // the backend's range
  std::string path = "/v2/leaderboard/" + engine::UrlEncode(leaderboardId) + "?limit=" + std::to_string(limit);
  WithSession(
      [this, path, onSuccess = std::move(onSuccess), onFailure] {
        Send(SessionRequest(engine::HttpMethod::Get, path),
             [onSuccess, onFailure](const engine::HttpResponse& answer) {
               json list = ParseObject(answer.body);
               // Tells an unreadable answer, which ParseObject turns into null, from an object
               // without records, which is a valid empty board.
               if (!list.is_object()) {
                 onFailure(Malformed(answer, "the answer is not a list of records"));
                 return;
               }
               std::vector<LeaderboardEntry> entries;
               // An empty leaderboard comes without "records" (empty lists are left out).
               auto records = list.find("records");
               if (records != list.end() && records->is_array()) {
                 for (const json& record : *records) {
                   if (!record.is_object()) continue;
                   LeaderboardEntry e;
                   e.ownerId = StringField(record, "owner_id");
                   e.username = StringField(record, "username");
                   // A field that is missing leaves the entry's initial value, and the record is
                   // still listed.
                   ReadInt64(record, "score", e.score);
                   ReadInt64(record, "rank", e.rank);
                   entries.push_back(std::move(e));
                 }
               }
               onSuccess(entries);
             },
             onFailure);
      },
      onFailure);
}
