/*
 * Passes share requests to an installed handler, or logs them when there is none, and finds the
 * folder for data files. The handler is one process-wide value.
 */
#include "engine/share/share_sheet.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"

namespace engine {

namespace {
ShareSheet::Handler& CurrentHandler() {
  static ShareSheet::Handler handler;
  return handler;
}
}  // namespace

void ShareSheet::Open(const ShareRequest& request) {
  if (const Handler& handler = CurrentHandler()) {
    handler(request);
    return;
  }
  Log::Info("Share sheet: title \"{}\", text \"{}\", file \"{}\"", request.title, request.text, request.filePath);
}

// Returns the previous handler, so a caller can put it back later.
ShareSheet::Handler ShareSheet::SetHandler(Handler handler) { return std::exchange(CurrentHandler(), std::move(handler)); }

std::string DataFolder() {
  namespace fs = std::filesystem;
  const std::string& store = Prefs::Get().Path();
  std::error_code ec;
  // A store path that is a bare file name has no parent, so the current directory is used below.
  fs::path folder = store == KeyValueStore::kInMemory ? fs::temp_directory_path(ec) / "obstacle-race"
                                                      : fs::path(store).parent_path();
  if (folder.empty()) folder = fs::current_path(ec);
  fs::create_directories(folder, ec);
  // Failure is only logged; the path is returned even if the folder doesn't exist.
  if (ec) Log::Warning("Data folder {}: {}", folder.string(), ec.message());
  return folder.string();
}

}  // namespace engine
