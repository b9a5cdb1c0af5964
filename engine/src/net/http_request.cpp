/*
 * Text helpers for HTTP requests: names for the error and method enums, percent-encoding for URL
 * parts and the value of a Basic authorization header. They share no state, and the encoders work
 * on raw bytes.
 */
#include "engine/net/http_request.h"

#include <cstdint>

namespace engine {

std::string_view ToString(HttpError error) {
  switch (error) {
    case HttpError::None: return "none";
    case HttpError::InvalidRequest: return "invalid request";
    case HttpError::ConnectFailed: return "connect failed";
    case HttpError::Timeout: return "timeout";
    case HttpError::TooLarge: return "response too large";
    case HttpError::Tls: return "tls";
    case HttpError::Protocol: return "protocol";
  }
  // Reached only by a value outside the enumerators above.
  return "unknown";
}

std::string_view ToString(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
  }
  return "GET";
}

// Encodes byte by byte, so "a b" becomes "a%20b" and a two-byte UTF-8 character becomes two
// escapes. "/" and "&" are escaped too, so pass single components, not a whole URL.
std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                      b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string BasicAuthorization(std::string_view user, std::string_view password) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string plain;
  plain.reserve(user.size() + 1 + password.size());
  plain.append(user).append(1, ':').append(password);
  std::string out = "Basic ";
  // Three bytes become four characters: "a:b" gives "YTpi". A short last group is padded, so user
  // "a" with an empty password, "a:", gives "YTo=".
  for (size_t i = 0; i < plain.size(); i += 3) {
    uint32_t chunk = static_cast<uint8_t>(plain[i]) << 16;
    if (i + 1 < plain.size()) chunk |= static_cast<uint8_t>(plain[i + 1]) << 8;
    if (i + 2 < plain.size()) chunk |= static_cast<uint8_t>(plain[i + 2]);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    out += i + 1 < plain.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += i + 2 < plain.size() ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

}  // namespace engine
