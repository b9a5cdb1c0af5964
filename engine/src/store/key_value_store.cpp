#include "engine/store/key_value_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/log.h"
#include "store/memory_mirror_store.h"
#include "store/move_aside.h"
#include "store/store_file.h"

namespace engine {
namespace {

using store::MemoryMirrorStore;
using store::StoreFile;

// Collects the rows of a file being opened. Values that a store never writes (numbers beyond 32
// bits, reals, blobs) are left out, so reading such a key gives the caller's default.
class MapRows final : public store::RowSink {
 public:
  explicit MapRows(const std::string& path) : path_(path) {}
  MemoryMirrorStore::Map values;

  void OnInt(std::string_view key, long long value) override {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      Skip(key, "an integer beyond 32 bits");
      return;
    }
    values.insert_or_assign(std::string(key), static_cast<int>(value));
  }
  void OnText(std::string_view key, std::string_view value) override {
    values.insert_or_assign(std::string(key), std::string(value));
  }
  void OnOther(std::string_view key) override { Skip(key, "neither an integer nor a text"); }

 private:
  void Skip(std::string_view key, std::string_view what) {
    Log::Warning("The key-value store \"{}\" holds {} under \"{}\"; it reads as absent", path_, what, key);
  }
  const std::string& path_;
};

using Backing = MemoryMirrorStore::Backing;

// `lostPath` names a file whose progress this run cannot save: its changes are reported at the end.
std::unique_ptr<KeyValueStore> InMemory(const std::string& lostPath = {}) {
  std::string memory(KeyValueStore::kInMemory);
  return std::make_unique<MemoryMirrorStore>(memory, lostPath.empty() ? memory : lostPath,
                                             lostPath.empty() ? Backing::Memory : Backing::Lost, nullptr,
                                             MemoryMirrorStore::Map{});
}

std::unique_ptr<KeyValueStore> OpenFile(const std::string& path, StoreFile::OpenResult& result) {
  MapRows rows(path);
  result = StoreFile::Open(path, rows);
  if (result.status != StoreFile::Status::Ok) return nullptr;
  return std::make_unique<MemoryMirrorStore>(path, path, Backing::File, std::move(result.file),
                                             std::move(rows.values));
}

// The player's progress in a file that cannot be written now is still theirs: it is read, the run
// shows it, and every change tries the file again. A file that does not exist holds nothing to
// overwrite, so it is tried again as well. Only a file that cannot even be read is never written,
// since writing this run's values over it would lose what it holds.
std::unique_ptr<KeyValueStore> OpenUnwritable(const std::string& path, const std::string& reason) {
  MapRows rows(path);
  std::string readError;
  std::error_code ec;
  bool exists = std::filesystem::exists(path, ec) || ec;
  if (!exists || StoreFile::ReadOnly(path, rows, readError) == StoreFile::Status::Ok) {
    Log::Warning("The key-value store \"{}\" cannot be written ({}); {}changes are kept in memory and written "
                 "as soon as it can be",
                 path, reason, exists ? "its progress was read; " : "");
    return std::make_unique<MemoryMirrorStore>(path, path, Backing::Reopen, nullptr, std::move(rows.values));
  }
  Log::Warning("The key-value store \"{}\" cannot be opened ({}; reading it: {}); progress is kept in memory for "
               "this run",
               path, reason, readError);
  return InMemory(path);
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

}  // namespace

// Failures never leave the player without a store: a bad file is kept aside and replaced by a
// fresh one, and when the file cannot be used at all the run keeps its progress in memory. A file
// that merely cannot be reached (permissions, another process's lock) is not touched, since its
// data may be fine.
std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path) {
  if (path == kInMemory) return InMemory();
  if (path.empty()) {
    Log::Warning("The key-value store has no file name; progress is kept in memory for this run");
    return InMemory();
  }
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  StoreFile::OpenResult result;
  if (auto opened = OpenFile(path, result)) return opened;
  if (result.status == StoreFile::Status::Unavailable) return OpenUnwritable(path, result.reason);
  std::string error;
  std::string aside = store::MoveAside(path, error);
  if (aside.empty()) {
    Log::Warning("The key-value store \"{}\" is unreadable ({}) and cannot be moved aside ({}); "
                 "progress is kept in memory for this run",
                 path, result.reason, error);
    return InMemory(path);
  }
  Log::Warning("The key-value store \"{}\" is unreadable ({}); it was moved to \"{}\" and a new store starts",
               path, result.reason, aside);
  if (auto opened = OpenFile(path, result)) return opened;
  Log::Warning("The key-value store \"{}\" cannot be created ({}); progress is kept in memory for this run",
               path, result.reason);
  return InMemory(path);
}

// XDG base directories: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. With no
// home directory at all the store lives under the working directory rather than nowhere.
std::string KeyValueStore::DefaultPath() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else if (std::string home = HomeDirectory(); !home.empty()) {
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return (base / "obstacle-race" / "prefs.sqlite").string();
}

namespace {
std::unique_ptr<KeyValueStore>& Installed() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}
}  // namespace

KeyValueStore& Prefs::Get() {
  if (!Installed()) Installed() = InMemory();
  return *Installed();
}

KeyValueStore& Prefs::Install(std::unique_ptr<KeyValueStore> store) {
  Installed() = store ? std::move(store) : InMemory();
  return *Installed();
}

}  // namespace engine
