#pragma once
// The store behind KeyValueStore::Open. Private to the store module.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "engine/store/key_value_store.h"
#include "store/store_file.h"

namespace engine::store {

/// Serves reads from a map in memory and writes every change through to the file, one transaction
/// per change or per batch. When a write cannot go through (full disk, another program's lock, a
/// read-only file) the map still holds the value, so the run goes on with what the player earned;
/// the changed keys are kept and written again with the next write, by Flush, and when the store
/// closes. A store that closes with changes it could not write says so in a warning.
/// Main thread only, like the rest of the game.
class MemoryMirrorStore final : public KeyValueStore {
 public:
  using Value = std::variant<int, std::string>;
  using Map = std::map<std::string, Value, std::less<>>;

  /// What the store does about the file at `filePath`.
  enum class Backing {
    Memory,    ///< nothing: an in-memory store, nothing to save
    File,      ///< `file` is open; writes go to it
    Reopen,    ///< the file could not be opened for writing; each write tries to open it again
    Lost,      ///< the file could not even be read; changes cannot be saved, and that is reported
  };

  MemoryMirrorStore(std::string path, std::string filePath, Backing backing, std::unique_ptr<StoreFile> file,
                    Map values);
  ~MemoryMirrorStore() override;

  int GetInt(std::string_view key, int defaultValue) const override;
  void SetInt(std::string_view key, int value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue) const override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void BeginBatch() override { ++batchDepth_; }
  void CommitBatch() override;
  size_t UnsavedCount() const override;
  bool Flush() override;
  const std::string& Path() const override { return path_; }

 private:
  void Store(std::string_view key, Value value);
  void Changed(std::string_view key);
  bool WriteUnsaved();
  bool WriteTransaction(std::string& error);
  bool Write(std::string_view key, std::string& error);
  bool Reopen();

  std::string path_;      // what Path() answers
  std::string filePath_;  // the file the changes belong in (for messages and reopening)
  Backing backing_;
  std::unique_ptr<StoreFile> file_;
  Map values_;
  std::set<std::string, std::less<>> unsaved_;  // keys whose file row lags behind values_
  bool deleteAllUnsaved_ = false;               // a DeleteAll the file has not seen yet
  int batchDepth_ = 0;
  bool warned_ = false;  // one warning when writes start failing, not one per write
};

}  // namespace engine::store
