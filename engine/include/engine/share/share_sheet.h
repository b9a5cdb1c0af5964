#pragma once
// The platform's share sheet: hands a text and an attached file to whatever the player picks
// (messages, mail, ...). On desktop there is no sheet: the request is written to the log (title,
// text and file path). A phone build sets a handler that opens its share intent.

#include <functional>
#include <string>

namespace engine {

struct ShareRequest {
  std::string subject;
  std::string title;
  std::string text;
  /// The attached file; empty = text only.
  std::string filePath;
};

class ShareSheet {
 public:
  using Handler = std::function<void(const ShareRequest&)>;

  /// Opens the sheet (main thread).
  static void Open(const ShareRequest& request);
  /// Replaces what Open does; an empty handler restores the desktop log line. Returns the old one.
  static Handler SetHandler(Handler handler);
};

/// The folder the game writes its own files to (the screenshot it shares): the folder of the
/// key-value store's file, or, with an in-memory store, "obstacle-race" in the system's
/// temporary folder. Created if missing.
std::string DataFolder();

}  // namespace engine
