#pragma once
// An SQLite file layer for the store tests that makes the disk misbehave the way a phone's does: a
// disk that holds only so many bytes, and files the program may read but not write. It wraps the
// system's own layer and is installed as the default while a FaultVfs lives, so the store under
// test opens its files through it without knowing.

#include <sqlite3.h>

#include <cstring>
#include <set>
#include <string>

namespace storetest {

class FaultVfs {
 public:
  FaultVfs() {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = "store-test-faults";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &FaultVfs::Open;
    Current() = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(base_, 1);
    Current() = nullptr;
  }
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  /// Bytes the disk holds in all (file growth beyond it fails with SQLITE_FULL); <0 = no limit.
  long long quota = -1;
  /// Files (and the journals beside them) that can be read but not written, as with a read-only
  /// file in a read-only folder.
  std::set<std::string> readOnly;

  /// Bytes held by the files now open.
  long long Used() const {
    long long used = 0;
    for (File* file : open_) used += file->Size();
    return used;
  }

 private:
  struct File {
    sqlite3_file base;  // must come first: SQLite sees a File as its own sqlite3_file
    sqlite3_file* real;
    FaultVfs* owner;
    sqlite3_int64 Size() const {
      sqlite3_int64 size = 0;
      real->pMethods->xFileSize(real, &size);
      return size;
    }
  };

  static FaultVfs*& Current() {
    static FaultVfs* current = nullptr;
    return current;
  }
  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real; }

  bool IsReadOnly(const char* name) const {
    if (!name) return false;
    std::string path = name;
    for (const std::string& file : readOnly)
      if (path.rfind(file, 0) == 0) return true;
    return false;
  }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* self = static_cast<FaultVfs*>(vfs->pAppData);
    File* file = Of(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->owner = self;
    file->base.pMethods = nullptr;
    if (self->IsReadOnly(name)) {
      // The main file opens read-only, as the system would; nothing can be created beside it.
      if (!(flags & SQLITE_OPEN_MAIN_DB)) return SQLITE_CANTOPEN;
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    int rc = self->base_->xOpen(self->base_, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    self->methods_ = *file->real->pMethods;
    self->methods_.xClose = &FaultVfs::Close;
    self->methods_.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
      return Real(f)->pMethods->xRead(Real(f), p, n, o);
    };
    self->methods_.xWrite = &FaultVfs::Write;
    self->methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      return Real(f)->pMethods->xTruncate(Real(f), size);
    };
    self->methods_.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
    self->methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
      return Real(f)->pMethods->xFileSize(Real(f), size);
    };
    self->methods_.xLock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); };
    self->methods_.xUnlock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); };
    self->methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    };
    self->methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    };
    self->methods_.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    self->methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    self->methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    };
    self->methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    };
    self->methods_.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    self->methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
      return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
    };
    // Memory-mapped reads would bypass xRead; the tests do without them.
    self->methods_.iVersion = 2;
    file->base.pMethods = &self->methods_;
    self->open_.insert(file);
    return SQLITE_OK;
  }

  static int Close(sqlite3_file* f) {
    File* file = Of(f);
    file->owner->open_.erase(file);
    return file->real->pMethods->xClose(file->real);
  }

  static int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    File* file = Of(f);
    FaultVfs* self = file->owner;
    sqlite3_int64 growth = offset + amount - file->Size();
    if (self->quota >= 0 && growth > 0 && self->Used() + growth > self->quota) return SQLITE_FULL;
    return file->real->pMethods->xWrite(file->real, data, amount, offset);
  }

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  std::set<File*> open_;
};

}  // namespace storetest
