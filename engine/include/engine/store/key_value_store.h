#pragma once
// The persistent key-value store: a flat map from string keys to 32-bit integers or strings.
// Every Set writes through to disk before it returns (SQLite, WAL), so a killed process loses at
// most the write in flight; the writes of one game event go between BeginBatch and CommitBatch
// and reach the disk together or not at all. A key holds one type at a time; reading it as the
// other type yields the caller's default. docs/store.md states what each failure costs.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class KeyValueStore {
 public:
  /// Path that keeps everything in memory (tests, throw-away runs).
  static constexpr std::string_view kInMemory = ":memory:";

  /// Opens (or creates) the store at `path`, or an in-memory store for kInMemory (and, with a
  /// warning, for an empty path). A file that cannot be read as a store is moved aside (its name
  /// gains ".corrupt-<time>") with a warning, and a fresh store starts in its place. A file that
  /// can be read but not written (read-only, locked, a full disk) is read, and writing is tried
  /// again with every change; one that cannot be read at all leaves the run in memory.
  static std::unique_ptr<KeyValueStore> Open(const std::string& path);
  /// $XDG_DATA_HOME/obstacle-race/prefs.sqlite, or ~/.local/share/obstacle-race/prefs.sqlite.
  static std::string DefaultPath();

  virtual ~KeyValueStore() = default;

  virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  /// Holds the writes back until the matching CommitBatch, which writes them in one transaction.
  /// Batches nest; the outermost commit writes. Reads see the new values at once.
  virtual void BeginBatch() = 0;
  virtual void CommitBatch() = 0;
  /// Changes that are not on disk yet (a write failed, or a batch is open); 0 in memory.
  virtual size_t UnsavedCount() const = 0;
  /// Writes every unsaved change now, waiting up to 2 s for another program's lock: for the end
  /// of a run, never for a frame. Returns whether nothing is left unsaved.
  virtual bool Flush() = 0;
  /// Where the data lives (the path given to Open, or kInMemory).
  virtual const std::string& Path() const = 0;
};

/// The store the game reads and writes, installed by the application at start-up.
class Prefs {
 public:
  /// The installed store; an in-memory store is installed on first use if none was.
  static KeyValueStore& Get();
  /// Installs `store` (taking ownership) and returns it.
  static KeyValueStore& Install(std::unique_ptr<KeyValueStore> store);

  static int GetInt(std::string_view key, int defaultValue = 0) { return Get().GetInt(key, defaultValue); }
  static void SetInt(std::string_view key, int value) { Get().SetInt(key, value); }
  static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
    return Get().GetString(key, defaultValue);
  }
  static void SetString(std::string_view key, std::string_view value) { Get().SetString(key, value); }
  static bool HasKey(std::string_view key) { return Get().HasKey(key); }
  static void DeleteKey(std::string_view key) { Get().DeleteKey(key); }
};

/// The writes made while it lives reach the installed store's file in one transaction.
class PrefsBatch {
 public:
  PrefsBatch() : store_(Prefs::Get()) { store_.BeginBatch(); }
  ~PrefsBatch() { store_.CommitBatch(); }
  PrefsBatch(const PrefsBatch&) = delete;
  PrefsBatch& operator=(const PrefsBatch&) = delete;

 private:
  KeyValueStore& store_;
};

}  // namespace engine
