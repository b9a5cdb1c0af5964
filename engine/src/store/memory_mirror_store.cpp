#include "store/memory_mirror_store.h"

#include <utility>

#include "engine/core/log.h"

namespace engine::store {

MemoryMirrorStore::MemoryMirrorStore(std::string path, std::unique_ptr<StoreFile> file, Map values)
    : path_(std::move(path)), file_(std::move(file)), values_(std::move(values)) {}

int MemoryMirrorStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

std::string MemoryMirrorStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(defaultValue);
}

bool MemoryMirrorStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void MemoryMirrorStore::SetInt(std::string_view key, int value) {
  Store(key, value);
  Persist(key);
}

void MemoryMirrorStore::SetString(std::string_view key, std::string_view value) {
  Store(key, std::string(value));
  Persist(key);
}

void MemoryMirrorStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  Persist(key);
}

void MemoryMirrorStore::DeleteAll() {
  std::string error;
  if (file_ && !file_->DeleteAll(error)) {
    if (unsaved_.empty()) WarnUnsaved("every key", error);
    for (const auto& [key, value] : values_) unsaved_.insert(key);
  } else {
    unsaved_.clear();
  }
  values_.clear();
}

void MemoryMirrorStore::Store(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

// Brings the file's row for `key` in line with the map.
void MemoryMirrorStore::Persist(std::string_view key) {
  if (!file_) return;
  std::string error;
  if (!Write(key, error)) {
    if (unsaved_.empty()) WarnUnsaved(key, error);
    unsaved_.emplace(key);
    return;
  }
  if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
  if (!unsaved_.empty()) RetryUnsaved();
}

bool MemoryMirrorStore::Write(std::string_view key, std::string& error) {
  auto it = values_.find(key);
  if (it == values_.end()) return file_->Delete(key, error);
  if (const int* number = std::get_if<int>(&it->second)) return file_->PutInt(key, *number, error);
  return file_->PutText(key, std::get<std::string>(it->second), error);
}

void MemoryMirrorStore::RetryUnsaved() {
  std::string error;
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    if (!Write(*it, error)) return;
    it = unsaved_.erase(it);
  }
  Log::Warning("The key-value store \"{}\" saves again; the changes it held in memory are written", path_);
}

// One warning when writes start failing, rather than one per write.
void MemoryMirrorStore::WarnUnsaved(std::string_view key, const std::string& error) const {
  Log::Warning("The key-value store \"{}\" cannot save \"{}\" ({}); changes are kept in memory until it can",
               path_, key, error);
}

}  // namespace engine::store
