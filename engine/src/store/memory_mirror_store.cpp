#include "store/memory_mirror_store.h"

#include <utility>

#include "engine/core/log.h"

namespace engine::store {
namespace {

// The end of a run may wait this long for another program's lock; frames never wait.
constexpr int kFlushBusyTimeoutMs = 2000;
// Keys named in the warning about changes that could not be saved.
constexpr size_t kKeysNamed = 8;

// Rows read while reopening: the map is already the truth, as it started from the same file.
class IgnoreRows final : public RowSink {
 public:
  void OnInt(std::string_view, long long) override {}
  void OnText(std::string_view, std::string_view) override {}
  void OnOther(std::string_view) override {}
};

}  // namespace

MemoryMirrorStore::MemoryMirrorStore(std::string path, std::string filePath, Backing backing,
                                     std::unique_ptr<StoreFile> file, Map values)
    : path_(std::move(path)),
      filePath_(std::move(filePath)),
      backing_(file ? Backing::File : backing),
      file_(std::move(file)),
      values_(std::move(values)),
      warned_(backing_ == Backing::Lost) {}  // opening said so already

// Nothing is saved "on exit" by the game, so what is still unsaved here is the last chance.
MemoryMirrorStore::~MemoryMirrorStore() {
  batchDepth_ = 0;
  if (Flush()) return;
  std::string keys;
  size_t named = 0;
  for (const std::string& key : unsaved_) {
    if (named++ == kKeysNamed) {
      keys += ", …";
      break;
    }
    keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
  }
  Log::Warning("The key-value store \"{}\" closes with {} changes it could not save ({}); they are lost",
               filePath_, UnsavedCount(), keys.empty() ? std::string("every key deleted") : keys);
}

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
  Changed(key);
}

void MemoryMirrorStore::SetString(std::string_view key, std::string_view value) {
  Store(key, std::string(value));
  Changed(key);
}

void MemoryMirrorStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  Changed(key);
}

void MemoryMirrorStore::DeleteAll() {
  values_.clear();
  if (backing_ == Backing::Memory) return;
  unsaved_.clear();
  deleteAllUnsaved_ = true;
  if (batchDepth_ == 0) WriteUnsaved();
}

void MemoryMirrorStore::CommitBatch() {
  if (batchDepth_ > 0 && --batchDepth_ == 0) WriteUnsaved();
}

size_t MemoryMirrorStore::UnsavedCount() const { return unsaved_.size() + (deleteAllUnsaved_ ? 1 : 0); }

bool MemoryMirrorStore::Flush() {
  if (file_) file_->SetBusyTimeout(kFlushBusyTimeoutMs);
  bool saved = WriteUnsaved();
  if (file_) file_->SetBusyTimeout(0);
  return saved;
}

void MemoryMirrorStore::Store(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

void MemoryMirrorStore::Changed(std::string_view key) {
  if (backing_ == Backing::Memory) return;
  if (unsaved_.find(key) == unsaved_.end()) unsaved_.emplace(key);
  if (batchDepth_ == 0) WriteUnsaved();
}

// Writes every unsaved change in one transaction, so that the file holds all of them or none.
// A full disk is usually the write-ahead log's own doing: folding it into the file and cutting it
// back frees the room, and the write is tried once more.
bool MemoryMirrorStore::WriteUnsaved() {
  if (unsaved_.empty() && !deleteAllUnsaved_) return true;
  std::string error = "the file cannot be read, so nothing is written over it";
  bool saved = false;
  if (backing_ != Backing::Lost && (file_ || Reopen())) {
    saved = WriteTransaction(error);
    if (!saved && file_->DiskWasFull()) {
      file_->Checkpoint();
      saved = WriteTransaction(error);
    }
  } else if (backing_ == Backing::Reopen) {
    error = "it cannot be opened for writing";
  }
  if (saved) {
    unsaved_.clear();
    deleteAllUnsaved_ = false;
    if (warned_) Log::Warning("The key-value store \"{}\" saves again; the changes it held in memory are written", filePath_);
    warned_ = false;
    return true;
  }
  if (!warned_) {
    Log::Warning("The key-value store \"{}\" cannot save \"{}\" ({}); changes are kept in memory and written "
                 "when it can",
                 filePath_, unsaved_.empty() ? std::string("every key deleted") : *unsaved_.begin(), error);
    warned_ = true;
  }
  return false;
}

bool MemoryMirrorStore::WriteTransaction(std::string& error) {
  bool ok = file_->Begin(error);
  if (ok && deleteAllUnsaved_) ok = file_->DeleteAll(error);
  for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it) ok = Write(*it, error);
  if (ok) ok = file_->Commit(error);
  if (!ok) file_->Rollback();
  return ok;
}

bool MemoryMirrorStore::Write(std::string_view key, std::string& error) {
  auto it = values_.find(key);
  if (it == values_.end()) return file_->Delete(key, error);
  if (const int* number = std::get_if<int>(&it->second)) return file_->PutInt(key, *number, error);
  return file_->PutText(key, std::get<std::string>(it->second), error);
}

// A store that was only read at start (read-only file, a lock, a full disk) keeps trying to get
// the file for writing, without waiting for a lock.
bool MemoryMirrorStore::Reopen() {
  if (backing_ != Backing::Reopen) return false;
  IgnoreRows rows;
  StoreFile::OpenResult result = StoreFile::Open(filePath_, rows, 0);
  if (result.status != StoreFile::Status::Ok) return false;
  file_ = std::move(result.file);
  backing_ = Backing::File;
  return true;
}

}  // namespace engine::store
