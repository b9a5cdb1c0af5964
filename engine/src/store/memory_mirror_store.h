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

/// Serves reads from a map in memory and writes every change through to the file before returning.
/// When a write fails (full disk, file pulled away) the map still holds the value, so the run goes
/// on with what the player earned; the key is remembered and written again after the next write
/// that works. Without a file it is the in-memory store. Main thread only, like the rest of the game.
class MemoryMirrorStore final : public KeyValueStore {
 public:
  using Value = std::variant<int, std::string>;
  using Map = std::map<std::string, Value, std::less<>>;

  MemoryMirrorStore(std::string path, std::unique_ptr<StoreFile> file, Map values);

  int GetInt(std::string_view key, int defaultValue) const override;
  void SetInt(std::string_view key, int value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue) const override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  const std::string& Path() const override { return path_; }

 private:
  void Store(std::string_view key, Value value);
  void Persist(std::string_view key);
  bool Write(std::string_view key, std::string& error);
  void RetryUnsaved();
  void WarnUnsaved(std::string_view key, const std::string& error) const;

  std::string path_;
  std::unique_ptr<StoreFile> file_;
  Map values_;
  std::set<std::string, std::less<>> unsaved_;  // keys whose file row lags behind values_
};

}  // namespace engine::store
