#pragma once
// One SQLite database file holding the key-value table. Private to the store module.
//
// The file is a plain SQLite database with one table:
//   CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID
// `value` has no type affinity, so the storage class of each row is the type of its value:
// INTEGER for SetInt, TEXT for SetString. Writes run in explicit transactions on a WAL journal
// with synchronous=NORMAL: a commit is durable once it returns, as far as a killed process is
// concerned (a power cut may lose the last commits, never the file's consistency).
// Keys and values only ever reach SQLite as bound parameters of statements prepared once.

#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::store {

/// Receives the rows of a store file while it is opened.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void OnInt(std::string_view key, long long value) = 0;
  virtual void OnText(std::string_view key, std::string_view value) = 0;
  /// A row whose value is neither an integer nor a text (edited by hand or by another program).
  virtual void OnOther(std::string_view key) = 0;
};

class StoreFile {
 public:
  enum class Status {
    Ok,
    /// The file exists but is not a usable store: not a database, damaged, or someone else's tables.
    Corrupt,
    /// The file could not be opened or written (permissions, locks, I/O, a full disk).
    Unavailable,
  };
  struct OpenResult {
    std::unique_ptr<StoreFile> file;  // set when status is Ok
    Status status = Status::Unavailable;
    std::string reason;
  };

  /// Opens or creates the store at `path`, checks it and hands every row to `rows`. Checking only
  /// reads: a file rejected as Corrupt is left byte for byte as it was, with its journal files.
  /// `busyTimeoutMs` is how long opening waits for another program's lock.
  static OpenResult Open(const std::string& path, RowSink& rows, int busyTimeoutMs = kOpenBusyTimeoutMs);
  /// Only reads the rows of the store at `path`, for a file that cannot be opened for writing
  /// (read-only file or folder, a full disk, another program's lock). When another program holds
  /// the file exclusively the bytes are read without SQLite's locks (the last state folded into the
  /// file). Returns Ok, or why it failed in `reason`.
  static Status ReadOnly(const std::string& path, RowSink& rows, std::string& reason);

  /// Opening may wait this long for a lock: it happens once, before the first frame.
  static constexpr int kOpenBusyTimeoutMs = 2000;

  ~StoreFile();
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;

  // Changes go between Begin and Commit; each returns false with `error` set when it failed, and
  // the caller then calls Rollback. Begin does not wait for another program's write lock beyond
  // the busy timeout (none after opening), so a locked file never stalls a frame.
  bool Begin(std::string& error);
  bool PutInt(std::string_view key, int value, std::string& error);
  bool PutText(std::string_view key, std::string_view value, std::string& error);
  bool Delete(std::string_view key, std::string& error);
  bool DeleteAll(std::string& error);
  bool Commit(std::string& error);
  void Rollback();
  /// Whether the last failure was a full disk.
  bool DiskWasFull() const { return diskFull_; }
  /// Folds the write-ahead log into the file and truncates it: frees the room a full disk needs.
  void Checkpoint();
  void SetBusyTimeout(int milliseconds);

 private:
  explicit StoreFile(sqlite3* db) : db_(db) {}
  bool Prepare(std::string& error);
  bool Finish(sqlite3_stmt* statement, std::string& error);
  bool Exec(const char* sql, std::string& error);
  bool Failed(int code, std::string& error);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  bool diskFull_ = false;
};

}  // namespace engine::store
