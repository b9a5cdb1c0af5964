/*
 * Answers an HTTP JSON API for accounts, sessions, storage and leaderboards from a SQLite
 * database. Requests arrive on httplib's threads and pass through State::Serve, which applies the
 * chosen failure mode and then runs the handler while holding one mutex, so handlers use the
 * database and random generator without locking. The login calls check the server key and store
 * session tokens, which the storage and leaderboard calls later look up. The accessors used by
 * tests take the same mutex and read the same tables. Stop ends the listener but leaves the
 * database open, so a following Start continues with the same data.
 */
#include "support/reference_backend.h"

#include <httplib.h>
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <variant>
#include <thread>

namespace testsupport {
namespace {

using json = nlohmann::json;

// gRPC status codes, as the real server puts them in its error bodies.
constexpr int kInvalidArgument = 3, kNotFound = 5, kInternal = 13, kUnauthenticated = 16;

// What a handler hands back to Serve, which writes it out as the HTTP response. Any status other
// than 200 is also logged as a refusal, using the "message" field of the body.
struct Reply {
  int status = 200;
  json body;
};

Reply Refuse(int status, int code, const std::string& message) {
  return {status, json{{"code", code}, {"message", message}, {"details", json::array()}}};
}
Reply BadArgument(const std::string& message) { return Refuse(400, kInvalidArgument, message); }

// Wall-clock Unix seconds, the unit used for the token times in both the claims and the sessions
// table.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Packs three bytes into 24 bits and emits them as four 6-bit digits. Missing bytes at the end
// count as zero bits and become "=" in the standard form, or nothing in the URL form used for
// tokens. The single byte "a" (0x61) gives digits 24 and 16, so "YQ==" or "YQ". The casts to
// uint8_t stop bytes above 127 from being sign-extended into the other bits.
std::string Base64(const std::string& in, bool url) {
  const char* alphabet = url ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                             : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(in[i]) << 16;
    if (i + 1 < in.size()) n |= static_cast<uint8_t>(in[i + 1]) << 8;
    if (i + 2 < in.size()) n |= static_cast<uint8_t>(in[i + 2]);
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    if (i + 1 < in.size()) out += alphabet[(n >> 6) & 63];
    else if (!url) out += '=';
    if (i + 2 < in.size()) out += alphabet[n & 63];
    else if (!url) out += '=';
  }
  return out;
}

// Reads the standard alphabet only, so "-" and "_" are rejected, as is any length that is not a
// multiple of four. An empty input decodes to an empty string, which differs from the nullopt of a
// failure.
std::optional<std::string> DecodeBase64(const std::string& in) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (in.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < in.size(); i += 4) {
    int v[4];
    for (int k = 0; k < 4; ++k) {
      char c = in[i + k];
      // Padding counts as zero bits, and is accepted just in the last two places of the final
      // group; elsewhere value() returns -1 for it and decoding fails. "YQ==" thus yields 24, 16,
      // 0, 0 and one output byte.
      v[k] = c == '=' && i + 4 == in.size() && k >= 2 ? 0 : value(c);
      if (v[k] < 0) return std::nullopt;
    }
    uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out += static_cast<char>((n >> 16) & 255);
    if (in[i + 2] != '=') out += static_cast<char>((n >> 8) & 255);
    if (in[i + 3] != '=') out += static_cast<char>(n & 255);
  }
  return out;
}

// The real server's rule for device ids and usernames.
bool HasSpaceOrControl(const std::string& s) {
  // The casts matter: the character functions are undefined for negative values, which a plain
  // char holding a UTF-8 byte may have.
  for (char c : s)
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) return true;
  return false;
}

// Owns one prepared statement and finalizes it on destruction. Bind returns the object, so a write
// can be a single expression whose temporary is finalized at its end. Parameters count from 1 and
// columns from 0, as in SQLite itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call. CheckSession relies on this: it
    // binds a temporary substring that is gone before the statement is stepped.
    sqlite3_bind_text(stmt_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // Steps to the next row, so it must return true before Text or Int is read. False means the rows
  // are used up or the step failed.
  bool Row() { return sqlite3_step(stmt_) == SQLITE_ROW; }
  void Run() { sqlite3_step(stmt_); }
  // A NULL column becomes an empty string, because a std::string cannot be built from a null
  // pointer. The result is a copy and outlives the next step.
  std::string Text(int c) {
    const unsigned char* t = sqlite3_column_text(stmt_, c);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  int64_t Int(int c) { return sqlite3_column_int64(stmt_, c); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// IF NOT EXISTS lets the constructor run this against a database file that already holds data. The
// storage table keeps the latest value for a collection, key and user, while storage_writes gains
// a row per write and keeps their order in seq. Access and refresh tokens share the sessions table
// and are told apart by the refresh flag.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, username TEXT UNIQUE NOT NULL, create_time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS user_device (id TEXT PRIMARY KEY, user_id TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (token TEXT PRIMARY KEY, user_id TEXT NOT NULL, vars TEXT NOT NULL,
                                     expires INTEGER NOT NULL, refresh INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS storage (collection TEXT NOT NULL, key TEXT NOT NULL, user_id TEXT NOT NULL,
                                    value TEXT NOT NULL, version TEXT NOT NULL, read INTEGER NOT NULL,
                                    write INTEGER NOT NULL, PRIMARY KEY (collection, key, user_id));
CREATE TABLE IF NOT EXISTS storage_writes (seq INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL,
                                           collection TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS leaderboards (id TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS leaderboard_records (leaderboard_id TEXT NOT NULL, owner_id TEXT NOT NULL,
                                                username TEXT NOT NULL, score INTEGER NOT NULL,
                                                num_score INTEGER NOT NULL,
                                                PRIMARY KEY (leaderboard_id, owner_id));
)sql";

}  // namespace

// The members above the mutex are set up in the constructor, Start and Stop; handlers read just
// the options among them.
struct ReferenceBackend::State {
  Options options;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;  // everything below
  std::condition_variable wake;
  bool stopping = false;
  sqlite3* db = nullptr;
  Mode mode = Mode::Normal;
  int requests = 0;
  std::vector<std::string> refusals;
  std::mt19937_64 random{std::random_device{}()};

  // Two digits per byte, so RandomHex(5) is ten characters long. The generator is shared state, so
  // this has to run with the mutex held, as it does for calls that come through Serve.
  std::string RandomHex(int bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
      auto b = static_cast<unsigned>(random() & 255);
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    return out;
  }
  std::string NewUuid() {
    std::string h = RandomHex(16);
    // Position 12 is the first digit of the third group, where a UUID keeps its version; 4 marks a
    // random one.
    h[12] = '4';
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
  }

  // A token shaped as the real server's (a JWT whose payload carries the expiry): clients may read
  // "exp" from it; this server recognises its own tokens by lookup, not by signature.
  std::string IssueToken(const std::string& userId, const std::string& username, const json& vars, int lifetime,
                         bool refresh) {
    // Computed once and used for both the claim and the table row, so the expiry a client reads is
    // the one the server enforces.
    int64_t exp = Now() + lifetime;
    json claims = {{"tid", NewUuid()}, {"uid", userId}, {"usn", username}, {"vrs", vars}, {"exp", exp}, {"iat", Now()}};
    // The part after the second dot is random text rather than a signature over the claims.
    // Together with the fresh "tid" it keeps tokens distinct even for the same user in the same
    // second, which the primary key on token needs.
    std::string token = Base64(R"({"alg":"HS256","typ":"JWT"})", true) + "." + Base64(claims.dump(), true) + "." +
                        Base64(RandomHex(32), true);
    Statement(db, "INSERT INTO sessions (token, user_id, vars, expires, refresh) VALUES (?, ?, ?, ?, ?)")
        .Bind(1, token)
        .Bind(2, userId)
        .Bind(3, vars.dump())
        .Bind(4, exp)
        .Bind(5, refresh ? 1 : 0)
        .Run();
    return token;
  }

  json Session(const std::string& userId, const std::string& username, const json& vars, bool created) {
    // Inserts two session rows with the same vars but separate lifetimes; only the one stored with
    // refresh = 0 passes CheckSession.
    json s = {{"token", IssueToken(userId, username, vars, options.tokenLifetimeSeconds, false)},
              {"refresh_token", IssueToken(userId, username, vars, options.refreshLifetimeSeconds, true)}};
    if (created) s["created"] = true;  // false is left out, as protobuf's JSON mapping does
    return s;
  }

  // The server key check of the login calls: "Basic base64(key:)".
  std::optional<Reply> CheckServerKey(const httplib::Request& req) {
    if (!req.has_header("Authorization")) return Refuse(401, kUnauthenticated, "Server key required");
    std::string auth = req.get_header_value("Authorization");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (auth.rfind("Basic ", 0) != 0) return Refuse(401, kUnauthenticated, "Server key invalid");
    std::optional<std::string> decoded = DecodeBase64(auth.substr(6));
    if (!decoded || decoded->find(':') == std::string::npos) return Refuse(401, kUnauthenticated, "Server key invalid");
    // Compares the text before the first colon and ignores what follows it. For a key of "key" the
    // header is "Basic a2V5Og==", which decodes to "key:". An empty optional returned at the end
    // means the key was accepted.
    if (decoded->substr(0, decoded->find(':')) != options.serverKey)
      return Refuse(401, kUnauthenticated, "Server key invalid");
    return std::nullopt;
  }

  // The session check of every other call; the user's id, or the refusal.
  std::variant<std::string, Reply> CheckSession(const httplib::Request& req) {
    if (!req.has_header("Authorization")) return Refuse(401, kUnauthenticated, "Auth token required");
    std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("Bearer ", 0) != 0) return Refuse(401, kUnauthenticated, "Auth token invalid");
    // The refresh = 0 condition keeps a refresh token from being used as an access token.
    Statement s(db, "SELECT user_id, expires FROM sessions WHERE token = ? AND refresh = 0");
    s.Bind(1, auth.substr(7));
    // A token is already refused in the second it expires. ExpiredTokens mode acts here alone, so
    // login and refresh still succeed in that mode, but the new tokens they issue are turned down
    // as well.
    if (!s.Row() || s.Int(1) <= Now() || mode == Mode::ExpiredTokens)
      return Refuse(401, kUnauthenticated, "Auth token invalid");
    return s.Text(0);
  }

  static std::optional<json> JsonBody(const httplib::Request& req) {
    // With exceptions switched off, malformed text comes back as a discarded value, which is then
    // treated like JSON that is not an object.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    return body;
  }

  // Validates the whole request before touching the accounts, so a refused call leaves no rows
  // behind. A known device gets a new session for its existing account, and the username and
  // create parameters then have no effect. An unknown one gets an account unless create is
  // "false".
  Reply AuthenticateDevice(const httplib::Request& req) {
    if (auto refused = CheckServerKey(req)) return *refused;
    std::optional<json> body = JsonBody(req);
    if (!body) return BadArgument("The request body is not a JSON object.");
    bool create = true;
    if (req.has_param("create")) {
      std::string c = req.get_param_value("create");
      if (c != "true" && c != "false") return BadArgument("create: not a bool");
      create = c == "true";
    }
    // Indexing a mutable JSON object inserts null for a missing key, so an absent id, a null one
    // and an empty string all end in the same "required" refusal below.
    const json& id = (*body)["id"];
    if (!id.is_null() && !id.is_string()) return BadArgument("id: not a string");
    std::string deviceId = id.is_string() ? id.get<std::string>() : "";
    if (deviceId.empty()) return BadArgument("Device ID is required.");
    if (HasSpaceOrControl(deviceId)) return BadArgument("Device ID invalid, no spaces or control characters allowed.");
    if (deviceId.size() < 10 || deviceId.size() > 128) return BadArgument("Device ID invalid, must be 10-128 bytes.");
    json vars = body->contains("vars") ? (*body)["vars"] : json::object();
    if (!vars.is_object()) return BadArgument("vars: not a map");
    for (const auto& [k, v] : vars.items())
      if (!v.is_string()) return BadArgument("vars: values must be strings");
    std::string username = req.has_param("username") ? req.get_param_value("username") : "";
    if (HasSpaceOrControl(username)) return BadArgument("Username invalid, no spaces or control characters allowed.");
    if (username.size() > 128) return BadArgument("Username invalid, must be 1-128 bytes.");

    Statement find(db, "SELECT u.id, u.username FROM users u JOIN user_device d ON d.user_id = u.id WHERE d.id = ?");
    find.Bind(1, deviceId);
    if (find.Row()) return {200, Session(find.Text(0), find.Text(1), vars, false)};
    if (!create) return Refuse(404, kNotFound, "User account not found.");
    if (username.empty()) username = RandomHex(5);
    // Looked up first so that a clash becomes a 409 instead of a failed insert on the UNIQUE
    // column. The mutex held by Serve keeps another request from taking the name between this
    // check and the insert.
    Statement taken(db, "SELECT 1 FROM users WHERE username = ?");
    taken.Bind(1, username);
    if (taken.Row()) return Refuse(409, 6, "Username is already in use.");
    std::string userId = NewUuid();
    Statement(db, "INSERT INTO users (id, username, create_time) VALUES (?, ?, ?)")
        .Bind(1, userId)
        .Bind(2, username)
        .Bind(3, Now())
        .Run();
    // This link is what later logins and the device-based accessors join on to reach the account.
    Statement(db, "INSERT INTO user_device (id, user_id) VALUES (?, ?)").Bind(1, deviceId).Bind(2, userId).Run();
    return {200, Session(userId, username, vars, true)};
  }

  Reply RefreshSession(const httplib::Request& req) {
    if (auto refused = CheckServerKey(req)) return *refused;
    std::optional<json> body = JsonBody(req);
    if (!body) return BadArgument("The request body is not a JSON object.");
    std::string token = (*body).value("token", "");
    if (token.empty()) return BadArgument("Refresh token is required.");
    // Accepts only rows marked as refresh tokens, the reverse of CheckSession. The username comes
    // from the users table, and the vars are those given at login, so they carry over to the new
    // access token.
    Statement s(db,
                "SELECT s.user_id, s.vars, s.expires, u.username FROM sessions s JOIN users u ON u.id = s.user_id "
                "WHERE s.token = ? AND s.refresh = 1");
    s.Bind(1, token);
    if (!s.Row() || s.Int(2) <= Now()) return Refuse(401, kUnauthenticated, "Refresh token invalid or expired.");
    json vars = json::parse(s.Text(1));
    // Only the access token is new. The refresh token is returned unchanged with its original
    // expiry, so it can be used repeatedly until then, after which the client must authenticate
    // again.
    return {200, json{{"token", IssueToken(s.Text(0), s.Text(3), vars, options.tokenLifetimeSeconds, false)},
                      {"refresh_token", token}}};
  }

  Reply WriteStorage(const httplib::Request& req) {
    auto session = CheckSession(req);
    if (auto* refused = std::get_if<Reply>(&session)) return *refused;
    const std::string& userId = std::get<std::string>(session);
    std::optional<json> body = JsonBody(req);
    if (!body) return BadArgument("The request body is not a JSON object.");
    // A missing list counts as an empty one: nothing is written and the reply is an empty object
    // with status 200.
    json objects = body->contains("objects") ? (*body)["objects"] : json::array();
    if (!objects.is_array()) return BadArgument("objects: not a list");
    // Every object is checked before any is written: the batch is all or nothing.
    for (const json& o : objects) {
      if (!o.is_object()) return BadArgument("objects: not an object");
      // Treats a missing or non-string field as empty, so one check refuses all three cases. The
      // contains test has to come first, because indexing a const JSON object with an absent key
      // is not allowed.
      auto text = [&o](const char* f) { return o.contains(f) && o[f].is_string() ? o[f].get<std::string>() : ""; };
      if (text("collection").empty() || text("key").empty() || text("value").empty())
        return BadArgument("Invalid collection or key value supplied. They must be set.");
      if (o.contains("permission_read") && (!o["permission_read"].is_number_integer() ||
                                            o["permission_read"].get<int>() < 0 || o["permission_read"].get<int>() > 2))
        return BadArgument("Invalid Read permission supplied. It must be either 0, 1 or 2.");
      if (o.contains("permission_write") &&
          (!o["permission_write"].is_number_integer() || o["permission_write"].get<int>() < 0 ||
           o["permission_write"].get<int>() > 1))
        return BadArgument("Invalid Write permission supplied. It must be either 0 or 1.");
      // The value is a string that must itself contain a JSON object: the text {"value":5} passes,
      // while the text 5 is refused.
      json value = json::parse(text("value"), nullptr, false);
      if (value.is_discarded() || !value.is_object()) return BadArgument("Value must be a JSON object.");
    }
    json acks = json::array();
    for (const json& o : objects) {
      std::string collection = o["collection"], key = o["key"], value = o["value"];
      // A new version is drawn on each write, even when the stored value does not change.
      std::string version = RandomHex(16);
      Statement(db,
                "INSERT INTO storage (collection, key, user_id, value, version, read, write) VALUES (?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT (collection, key, user_id) DO UPDATE SET value = excluded.value, "
                "version = excluded.version, read = excluded.read, write = excluded.write")
          .Bind(1, collection)
          .Bind(2, key)
          .Bind(3, userId)
          .Bind(4, value)
          .Bind(5, version)
          .Bind(6, static_cast<int64_t>(o.value("permission_read", 1)))
          .Bind(7, static_cast<int64_t>(o.value("permission_write", 1)))
          .Run();
      // The upsert above overwrites the earlier value, so this separate row is what lets
      // StatisticWrites report the whole sequence.
      Statement(db, "INSERT INTO storage_writes (user_id, collection, key, value) VALUES (?, ?, ?, ?)")
          .Bind(1, userId)
          .Bind(2, collection)
          .Bind(3, key)
          .Bind(4, value)
          .Run();
      acks.push_back({{"collection", collection}, {"key", key}, {"version", version}, {"user_id", userId}});
    }
    json reply = json::object();
    if (!acks.empty()) reply["acks"] = acks;
    return {200, reply};
  }

  // Score and rank are sent as strings because protobuf's JSON mapping writes 64-bit integers that
  // way; num_score stays a number. Clients have to parse the two kinds differently.
  static json Record(const std::string& board, const std::string& owner, const std::string& username, int64_t score,
                     int64_t numScore, int64_t rank) {
    return {{"leaderboard_id", board},     {"owner_id", owner}, {"username", username},
            {"score", std::to_string(score)}, {"num_score", numScore}, {"rank", std::to_string(rank)}};
  }

  bool BoardExists(const std::string& id) {
    Statement s(db, "SELECT 1 FROM leaderboards WHERE id = ?");
    s.Bind(1, id);
    return s.Row();
  }

  Reply WriteLeaderboard(const httplib::Request& req) {
    auto session = CheckSession(req);
    if (auto* refused = std::get_if<Reply>(&session)) return *refused;
    const std::string& userId = std::get<std::string>(session);
    // The first capture group of the route's pattern, which is the path segment holding the board
    // id.
    std::string board = req.matches[1];
    std::optional<json> body = JsonBody(req);
    if (!body) return BadArgument("The request body is not a JSON object.");
    if (!BoardExists(board)) return Refuse(404, kNotFound, "Leaderboard not found.");
    int64_t score = 0;
    // A missing score becomes null and is recorded as 0. Strings are accepted besides integers,
    // and text that is not a number or does not fit 64 bits makes stoll throw, which ends in the
    // 400 below.
    const json& s = (*body)["score"];
    try {
      if (s.is_string()) score = std::stoll(s.get<std::string>());
      else if (s.is_number_integer()) score = s.get<int64_t>();
      else if (!s.is_null()) return BadArgument("score: not an integer");
    } catch (...) {
      return BadArgument("score: not an integer");
    }
    Statement name(db, "SELECT username FROM users WHERE id = ?");
    name.Bind(1, userId);
    std::string username = name.Row() ? name.Text(0) : "";
    // Descending board with the "best" operator: a lower score leaves the record as it was.
    Statement(db,
              "INSERT INTO leaderboard_records (leaderboard_id, owner_id, username, score, num_score) "
              "VALUES (?, ?, ?, ?, 1) ON CONFLICT (leaderboard_id, owner_id) DO UPDATE SET "
              "score = MAX(score, excluded.score), num_score = num_score + 1")
        .Bind(1, board)
        .Bind(2, userId)
        .Bind(3, username)
        .Bind(4, score)
        .Run();
    // Read back because the stored best can be higher than the score just sent. With 50 on the
    // board, submitting 30 keeps MAX(50, 30) = 50 and raises num_score from 1 to 2, and the reply
    // shows those values. The rank is not worked out here and goes out as 0.
    Statement r(db, "SELECT score, num_score FROM leaderboard_records WHERE leaderboard_id = ? AND owner_id = ?");
    r.Bind(1, board).Bind(2, userId);
    r.Row();
    return {200, Record(board, userId, username, r.Int(0), r.Int(1), 0)};
  }

  Reply ListLeaderboard(const httplib::Request& req) {
    auto session = CheckSession(req);
    if (auto* refused = std::get_if<Reply>(&session)) return *refused;
    std::string board = req.matches[1];
    // Without a limit parameter, just the top record is returned.
    int64_t limit = 1;
    if (req.has_param("limit")) {
      try {
        limit = std::stoll(req.get_param_value("limit"));
      } catch (...) {
        return BadArgument("limit: not an integer");
      }
      if (limit < 1 || limit > 100) return BadArgument("Invalid limit - limit must be between 1 and 100.");
    }
    if (!BoardExists(board)) return Refuse(404, kNotFound, "Leaderboard not found.");
    // Equal scores are ordered by owner id, which keeps the listing the same from call to call.
    Statement s(db,
                "SELECT owner_id, username, score, num_score FROM leaderboard_records WHERE leaderboard_id = ? "
                "ORDER BY score DESC, owner_id LIMIT ?");
    s.Bind(1, board).Bind(2, limit);
    json records = json::array();
    // Ranks follow the row order from 1 with no sharing, so scores of 50, 50 and 30 rank 1, 2 and
    // 3.
    int64_t rank = 0;
    while (s.Row()) records.push_back(Record(board, s.Text(0), s.Text(1), s.Int(2), s.Int(3), ++rank));
    json reply = json::object();
    if (!records.empty()) reply["records"] = records;
    return {200, reply};
  }

  // Every handler: the failure mode first, then the call itself under the lock.
  void Serve(const httplib::Request& req, httplib::Response& res, Reply (State::*call)(const httplib::Request&)) {
    // Held until the response is filled in, so requests run one at a time. They are counted in
    // every mode, including those that never reach a handler.
    std::unique_lock lock(mutex);
    ++requests;
    if (mode == Mode::Slow) {
      // Waiting on the condition variable releases the mutex, so tests can still change the mode
      // or read counters during the delay, and Stop can end it early. The request is then answered
      // according to the mode in force after the wait.
      wake.wait_for(lock, std::chrono::milliseconds(options.slowMilliseconds), [this] { return stopping; });
    }
    Reply reply;
    if (mode == Mode::ServerError) {
      // The handler is skipped, so nothing is stored, but the 500 is still logged among the
      // refusals.
      reply = Refuse(500, kInternal, "Internal server error");
    } else if (mode == Mode::Garbage) {
      // A success status with a body that is not JSON, so a client has to notice the problem while
      // parsing. It returns before the refusal log.
      res.status = 200;
      res.set_content("<html><body>Service temporarily unavailable</body></html>", "text/html");
      return;
    } else {
      reply = (this->*call)(req);
    }
    if (reply.status != 200) refusals.push_back(std::to_string(reply.status) + " " + reply.body.value("message", ""));
    res.status = reply.status;
    res.set_content(reply.body.dump(), "application/json");
  }
};

ReferenceBackend::ReferenceBackend(Options options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
  // Read from the stored copy, since the argument has just been moved from.
  state_->port = state_->options.port;
  sqlite3_open(state_->options.databasePath.c_str(), &state_->db);
  sqlite3_exec(state_->db, kSchema, nullptr, nullptr, nullptr);
}

ReferenceBackend::~ReferenceBackend() {
  // The server has to be down and its thread joined before the database closes, because a running
  // handler may still be using it.
  Stop();
  sqlite3_close(state_->db);
}

bool ReferenceBackend::Start() {
  if (state_->server) return true;
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    // Cleared for a restart; left over from an earlier Stop, it would end every Slow wait at once.
    s.stopping = false;
  }
  s.server = std::make_unique<httplib::Server>();
  httplib::Server& server = *s.server;
  // One request per connection: a kept-alive connection would hold Stop() for its 5 s time-out.
  server.set_keep_alive_max_count(1);
  // Wraps a State member function as an httplib handler. The state is captured by reference, which
  // holds because it lives on the heap and the destructor stops the server before the state is
  // freed.
  auto route = [&s](Reply (State::*call)(const httplib::Request&)) {
    return [&s, call](const httplib::Request& req, httplib::Response& res) { s.Serve(req, res, call); };
  };
  server.Post("/v2/account/authenticate/device", route(&State::AuthenticateDevice));
  server.Post("/v2/account/session/refresh", route(&State::RefreshSession));
  server.Put("/v2/storage", route(&State::WriteStorage));
  server.Post(R"(/v2/leaderboard/([^/]+))", route(&State::WriteLeaderboard));
  server.Get(R"(/v2/leaderboard/([^/]+))", route(&State::ListLeaderboard));
  // Tries the configured port, or on a restart the one used before, so that clients can keep their
  // address. Port 0 or a failed bind falls through to any free port, so callers should read
  // Address() after Start.
  bool bound = s.port > 0 && server.bind_to_port("127.0.0.1", s.port);
  if (!bound) s.port = server.bind_to_any_port("127.0.0.1");
  if (s.port <= 0) return false;
  s.thread = std::thread([&server] { server.listen_after_bind(); });
  // Polls for up to about one second (500 times 2 ms), so that a caller can connect as soon as
  // this returns true.
  for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return server.is_running();
}

void ReferenceBackend::Stop() {
  State& s = *state_;
  if (!s.server) return;
  {
    std::lock_guard lock(s.mutex);
    // Set under the mutex so that a handler about to wait in Slow mode either sees the flag or
    // receives the notification. Without that wake-up, the join below would last until the delay
    // ran out.
    s.stopping = true;
  }
  s.wake.notify_all();
  s.server->stop();
  s.thread.join();
  // An empty pointer is what tells Start to build a new server. The mode, counters, refusals and
  // database stay as they were.
  s.server.reset();
}

std::string ReferenceBackend::Address() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

void ReferenceBackend::SetMode(Mode mode) {
  std::lock_guard lock(state_->mutex);
  state_->mode = mode;
}

// Has to be called before scores are sent, since both leaderboard calls answer 404 for an unknown
// board. Repeating it for an existing id changes nothing.
void ReferenceBackend::CreateLeaderboard(const std::string& id) {
  std::lock_guard lock(state_->mutex);
  Statement(state_->db, "INSERT OR IGNORE INTO leaderboards (id) VALUES (?)").Bind(1, id).Run();
}

int ReferenceBackend::AccountCount() const {
  std::lock_guard lock(state_->mutex);
  Statement s(state_->db, "SELECT COUNT(*) FROM users");
  return s.Row() ? static_cast<int>(s.Int(0)) : 0;
}

// Follows the device to its account and reads the latest value stored under the "stats"
// collection. The result is empty when there is no such row or when its "value" field is missing
// or not an integer.
std::optional<int64_t> ReferenceBackend::Statistic(const std::string& deviceId, const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  Statement s(state_->db,
              "SELECT st.value FROM storage st JOIN user_device d ON d.user_id = st.user_id "
              "WHERE d.id = ? AND st.collection = 'stats' AND st.key = ?");
  s.Bind(1, deviceId).Bind(2, name);
  if (!s.Row()) return std::nullopt;
  json value = json::parse(s.Text(0), nullptr, false);
  if (!value.is_object() || !value["value"].is_number_integer()) return std::nullopt;
  return value["value"].get<int64_t>();
}

std::vector<ReferenceBackend::StatisticWrite> ReferenceBackend::StatisticWrites() const {
  std::lock_guard lock(state_->mutex);
  Statement s(state_->db,
              "SELECT d.id, w.key, w.value FROM storage_writes w JOIN user_device d ON d.user_id = w.user_id "
              "WHERE w.collection = 'stats' ORDER BY w.seq");
  std::vector<StatisticWrite> writes;
  while (s.Row()) {
    json value = json::parse(s.Text(2), nullptr, false);
    // An entry without an integer value is reported as -1 rather than dropped, so the list keeps
    // one item per write and device. A stored -1 looks the same.
    int64_t v = value.is_object() && value["value"].is_number_integer() ? value["value"].get<int64_t>() : -1;
    writes.push_back({s.Text(0), s.Text(1), v});
  }
  return writes;
}

// Takes the newest access session by rowid; a refresh also adds one, with the vars copied from the
// login. The result is empty if the device has no session.
std::map<std::string, std::string> ReferenceBackend::SessionVars(const std::string& deviceId) const {
  std::lock_guard lock(state_->mutex);
  Statement s(state_->db,
              "SELECT s.vars FROM sessions s JOIN user_device d ON d.user_id = s.user_id WHERE d.id = ? "
              "AND s.refresh = 0 ORDER BY s.rowid DESC LIMIT 1");
  s.Bind(1, deviceId);
  std::map<std::string, std::string> vars;
  if (!s.Row()) return vars;
  json stored = json::parse(s.Text(0));
  // The conversion to string holds because AuthenticateDevice refuses vars with any other kind of
  // value.
  for (const auto& [k, v] : stored.items()) vars[k] = v.get<std::string>();
  return vars;
}

int ReferenceBackend::RequestCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

// Returns a copy, oldest first, with entries such as "404 Leaderboard not found.".
std::vector<std::string> ReferenceBackend::Refusals() const {
  std::lock_guard lock(state_->mutex);
  return state_->refusals;
}

}  // namespace testsupport
