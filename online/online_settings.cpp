/*
 * Finds, reads and checks the settings for the game backend. Loading turns a path into a JSON
 * document, reads it field by field through a record reader that gathers complaints, and ends in
 * settings or a failure. The loader and ValidateOnlineSettings share the same Check functions, so
 * settings from a file and from code meet the same limits. Only the loader trims trailing slashes
 * from the address first.
 */
#include "online/online_settings.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"
#include "engine/store/key_value_store.h"

namespace {

constexpr const char* kFileName = "online.json";

// A text shorter than the prefix is compared as it is and gives false; substr(0, n) does not throw
// on short text.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The authority of "scheme://host[:port][/...]" without the port: what http is allowed for.
std::string HostOf(std::string_view address) {
  size_t start = address.find("://");
  std::string_view rest = start == std::string_view::npos ? address : address.substr(start + 3);
  rest = rest.substr(0, rest.find('/'));
  // A bracketed IPv6 host is cut at its bracket, because its first ':' lies inside: "[::1]:7350"
  // gives "[::1]". Without a closing bracket, npos + 1 wraps to 0 and the host comes out empty.
  if (StartsWith(rest, "[")) return std::string(rest.substr(0, rest.find(']') + 1));
  return std::string(rest.substr(0, rest.find(':')));
}

bool IsLoopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

// Each check returns what is wrong with the value, or "".
std::string CheckAddress(const std::string& address) {
  if (address.empty()) return "must not be empty";
  // The casts matter: the cctype functions are undefined for negative values, which a plain char
  // may hold.
  for (char c : address)
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c)))
      return "must not hold spaces or control characters";
  if (StartsWith(address, "https://")) return HostOf(address).empty() ? "has no host" : "";
  if (StartsWith(address, "http://")) {
    // Plain http would carry the server key and the session token in the clear.
    return IsLoopback(HostOf(address)) ? "" : "must be https:// (http:// is allowed for this machine only)";
  }
  return "must start with https://";
}

std::string CheckServerKey(const std::string& key) {
  if (key.empty()) return "must not be empty";
  // Basic authorization joins user and password with ':', so a key holding one would be split in
  // the wrong place.
  for (char c : key)
    if (std::iscntrl(static_cast<unsigned char>(c)) || c == ':') return "must not hold ':' or control characters";
  return "";
}

std::string CheckTitleId(const std::string& id) {
  if (id.size() != 5) return "must be 5 letters or digits";
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c))) return "must be 5 letters or digits";
  return "";
}

// Written as the range that passes, so NaN fails too; 120 passes and 0 does not.
std::string CheckTimeout(float seconds) { return seconds > 0.0f && seconds <= 120.0f ? "" : "must be above 0 and at most 120"; }

void TrimTrailingSlashes(std::string& address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
}

}  // namespace

std::string DefaultOnlineSettingsPath(const std::string& storePath) {
  if (storePath.empty() || storePath == engine::KeyValueStore::kInMemory) return "";
  // A bare file name has an empty parent, so the result is "online.json" in the working directory.
  return (std::filesystem::path(storePath).parent_path() / kFileName).string();
}

engine::Result<OnlineSettings> LoadOnlineSettings(const std::string& path) {
  std::error_code ec;
  // With the error_code overload, a path that cannot be queried does not throw and counts as
  // absent.
  if (path.empty() || !std::filesystem::exists(path, ec)) return OnlineSettings{};
  engine::Result<engine::json::Value> document = engine::json::ReadFile(path);
  if (!document) return document.AsFailure();

  OnlineSettings s;
  // A bad field does not stop the reading, so one pass can report several of them.
  engine::json::RecordReader r(*document, path);
  if (r.Required("address", s.address)) {
    TrimTrailingSlashes(s.address);
    if (std::string why = CheckAddress(s.address); !why.empty()) r.Fail("address", why);
  }
  // The key's value never appears in a message.
  if (r.Required("serverKey", s.serverKey))
    if (std::string why = CheckServerKey(s.serverKey); !why.empty()) r.Fail("serverKey", why);
  if (r.Required("titleId", s.titleId))
    if (std::string why = CheckTitleId(s.titleId); !why.empty()) r.Fail("titleId", why);
  r.Optional("leaderboardId", s.leaderboardId);
  if (r.Optional("connectTimeout", s.connectTimeout))
    if (std::string why = CheckTimeout(s.connectTimeout); !why.empty()) r.Fail("connectTimeout", why);
  if (r.Optional("requestTimeout", s.requestTimeout))
    if (std::string why = CheckTimeout(s.requestTimeout); !why.empty()) r.Fail("requestTimeout", why);
  return r.Finish(std::move(s));
}

std::string ValidateOnlineSettings(const OnlineSettings& s) {
  std::string errors;
  // Joins complaints with line breaks and none at the end. Default settings give three lines, for
  // address, serverKey and titleId, as the default timeouts pass.
  auto add = [&errors](const char* field, const std::string& why) {
    if (why.empty()) return;
    if (!errors.empty()) errors += "\n";
    errors += std::string(field) + ": " + why;
  };
  add("address", CheckAddress(s.address));
  add("serverKey", CheckServerKey(s.serverKey));
  add("titleId", CheckTitleId(s.titleId));
  add("connectTimeout", CheckTimeout(s.connectTimeout));
  add("requestTimeout", CheckTimeout(s.requestTimeout));
  return errors;
}
