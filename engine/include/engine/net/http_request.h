#pragma once
// One HTTP exchange as the game sees it: the request it hands to the HttpClient and the response
// its callback receives. Plain values; no libcurl type appears here.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class HttpMethod { Get, Post, Put };

struct HttpHeader {
  std::string name;
  std::string value;
};

/// What to send. Defaults suit a small JSON exchange with a game service.
struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  /// "http://" or "https://" only; any other scheme fails with InvalidRequest.
  std::string url;
  /// Sent as given, in order. Secrets (keys, tokens) belong here, never in the url: the client
  /// never logs headers.
  std::vector<HttpHeader> headers;
  /// Request body (Post and Put); sent as is, with the length set.
  std::string body;
  /// Longest wait for the connection (TCP and TLS handshakes), seconds.
  float connectTimeout = 5.0f;
  /// Longest time for the whole exchange, connection included, seconds.
  float totalTimeout = 15.0f;
  /// Responses with a longer body fail with TooLarge and their body is dropped.
  size_t maxBodyBytes = 256 * 1024;
};

/// Why an exchange produced no HTTP response. A response with any status (404, 500, ...) is not
/// an error here: the status says how the server answered.
enum class HttpError {
  None,
  InvalidRequest,  // malformed url, unsupported scheme
  ConnectFailed,   // name not resolved, connection refused
  Timeout,         // connect or total time-out
  TooLarge,        // body over maxBodyBytes
  Tls,             // certificate not trusted, wrong host name, handshake failure
  Protocol,        // the peer's bytes are not HTTP, it closed without an answer, or the
                   // exchange broke off midway
};

struct HttpResponse {
  /// HTTP status code; 0 when `error` is set.
  int status = 0;
  std::string body;
  HttpError error = HttpError::None;
  /// Readable reason for `error` (from the transport); empty when there is none.
  std::string errorText;

  /// A response arrived with a 2xx status.
  bool Ok() const { return error == HttpError::None && status >= 200 && status < 300; }
};

/// Stable lower-case name of an error ("timeout", "connect failed", ...), for log lines.
std::string_view ToString(HttpError error);
/// Stable upper-case method name ("GET", "POST", "PUT").
std::string_view ToString(HttpMethod method);

/// `text` with every byte but the unreserved ones (letters, digits, "-._~") percent-encoded, for
/// a path segment or a query value.
std::string UrlEncode(std::string_view text);

/// The value of an "Authorization" header for HTTP basic authentication ("Basic " + base64 of
/// "user:password").
std::string BasicAuthorization(std::string_view user, std::string_view password);

}  // namespace engine
