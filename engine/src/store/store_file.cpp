#include "store/store_file.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine::store {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID";
constexpr const char* kPut =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
// After a checkpoint the log is cut back to this size, so a small disk is not kept full by a log
// that once grew (it grows to about a thousand pages between checkpoints).
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit = 65536";

using Row = std::function<void(sqlite3_stmt*)>;

struct Failure {
  StoreFile::Status status;
  std::string reason;
};

StoreFile::Status Classify(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return StoreFile::Status::Corrupt;
    default:
      return StoreFile::Status::Unavailable;
  }
}

Failure SqliteFailure(sqlite3* db, int code) {
  return {Classify(code), db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
}

std::string_view Text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (!text) return {};
  return {text, static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

// Runs `sql`, calling `row` for each result row. Returns SQLITE_OK or the failing code.
int Query(sqlite3* db, const char* sql, const Row& row = {}) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (row) row(statement);
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// sqlite binds a null pointer as SQL NULL, so an empty view must still point somewhere.
const char* Bytes(std::string_view text) { return text.data() ? text.data() : ""; }

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text(statement, index, Bytes(text), static_cast<int>(text.size()), SQLITE_STATIC);
}

bool QuickCheck(sqlite3* db, Failure& failure) {
  std::vector<std::string> problems;
  int rc = Query(db, "PRAGMA quick_check", [&](sqlite3_stmt* s) { problems.emplace_back(Text(s, 0)); });
  if (rc != SQLITE_OK) {
    failure = SqliteFailure(db, rc);
    return false;
  }
  if (problems.size() == 1 && problems[0] == "ok") return true;
  failure = {StoreFile::Status::Corrupt, "quick_check: " + (problems.empty() ? "no answer" : problems[0])};
  return false;
}

// A file with no tables is a new store. A file with tables must hold ours with its two columns;
// anything else belongs to some other program and is not ours to write into.
bool CheckLayout(sqlite3* db, Failure& failure, bool* hasTable = nullptr) {
  std::vector<std::string> tables;
  int rc = Query(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                 [&](sqlite3_stmt* s) { tables.emplace_back(Text(s, 0)); });
  if (rc != SQLITE_OK) {
    failure = SqliteFailure(db, rc);
    return false;
  }
  if (hasTable) *hasTable = !tables.empty();
  if (tables.empty()) return true;
  std::vector<std::string> columns;
  bool keyIsPrimary = false;
  rc = Query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
    columns.emplace_back(Text(s, 1));
    if (columns.back() == "key" && sqlite3_column_int(s, 5) == 1) keyIsPrimary = true;
  });
  if (rc != SQLITE_OK) {
    failure = SqliteFailure(db, rc);
    return false;
  }
  if (columns == std::vector<std::string>{"key", "value"} && keyIsPrimary) return true;
  failure = {StoreFile::Status::Corrupt,
             columns.empty() ? "it holds other tables than the store's" : "its table has an unexpected layout"};
  return false;
}

// Switches to the write-ahead log; a file system without shared memory keeps the rollback
// journal, which is just as safe against a killed process.
bool Configure(sqlite3* db, const std::string& path, Failure& failure) {
  std::string mode;
  int rc = Query(db, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = Text(s, 0); });
  if (rc == SQLITE_OK && mode != "wal") {
    Log::Warning("The key-value store \"{}\" cannot use a write-ahead log; it keeps a rollback journal", path);
  }
  if (rc == SQLITE_OK) rc = Query(db, "PRAGMA synchronous = NORMAL");
  if (rc == SQLITE_OK) rc = Query(db, kJournalSizeLimit);
  if (rc == SQLITE_OK) rc = Query(db, kCreateTable);
  if (rc != SQLITE_OK) {
    failure = SqliteFailure(db, rc);
    return false;
  }
  return true;
}

bool ReadRows(sqlite3* db, RowSink& rows, Failure& failure) {
  int rc = Query(db, "SELECT key, value FROM prefs", [&](sqlite3_stmt* s) {
    switch (sqlite3_column_type(s, 1)) {
      case SQLITE_INTEGER: rows.OnInt(Text(s, 0), sqlite3_column_int64(s, 1)); break;
      case SQLITE_TEXT: rows.OnText(Text(s, 0), Text(s, 1)); break;
      default: rows.OnOther(Text(s, 0)); break;
    }
  });
  if (rc == SQLITE_OK) return true;
  failure = SqliteFailure(db, rc);
  return false;
}

// Debian's SQLite reads names starting with "file:" as URIs, whose query can change how the file
// is opened; the store's path is always a plain file name.
std::string PlainFileName(const std::string& path) { return path.rfind("file:", 0) == 0 ? "./" + path : path; }

// A URI that opens `path` read-only without taking or honouring locks. Every byte outside the
// unreserved set is escaped, so nothing in the name can add a query of its own.
std::string ImmutableUri(const std::string& path) {
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(path, ec).string();
  if (ec) absolute = path;
  std::string uri = "file:";
  for (unsigned char c : absolute) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                 c == '.' || c == '-' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

StoreFile::Status ReadWith(const std::string& name, int flags, RowSink& rows, std::string& reason) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  Failure failure{StoreFile::Status::Ok, {}};
  bool hasTable = false;
  if (rc != SQLITE_OK) {
    failure = SqliteFailure(db, rc);
  } else {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (QuickCheck(db, failure) && CheckLayout(db, failure, &hasTable) && hasTable) ReadRows(db, rows, failure);
  }
  sqlite3_close(db);
  reason = failure.reason;
  return failure.status;
}

}  // namespace

StoreFile::Status StoreFile::ReadOnly(const std::string& path, RowSink& rows, std::string& reason) {
  if (!std::filesystem::is_regular_file(path)) {
    reason = "no file to read";
    return Status::Unavailable;
  }
  if (ReadWith(PlainFileName(path), SQLITE_OPEN_READONLY, rows, reason) == Status::Ok) return Status::Ok;
  return ReadWith(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, rows, reason);
}

StoreFile::OpenResult StoreFile::Open(const std::string& path, RowSink& rows, int busyTimeoutMs) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(PlainFileName(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    Failure failure = SqliteFailure(db, rc);
    sqlite3_close(db);
    return {nullptr, Status::Unavailable, failure.reason};
  }
  std::unique_ptr<StoreFile> file(new StoreFile(db));
  // Until the file has passed its checks, closing must not fold the log back into it: a rejected
  // file is kept aside exactly as it was found.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, busyTimeoutMs);
  Failure failure{Status::Ok, {}};
  if (!QuickCheck(db, failure) || !CheckLayout(db, failure) || !Configure(db, path, failure) ||
      !ReadRows(db, rows, failure)) {
    return {nullptr, failure.status, failure.reason};
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  std::string error;
  if (!file->Prepare(error)) return {nullptr, Status::Unavailable, error};
  // Every page of the store gets its place in the file now, while there is room: folding the log
  // back later (the cure for a disk the log has filled) then rewrites pages in place and needs
  // no room of its own. Passive: it never waits for another reader.
  sqlite3_exec(db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
  // From here on a write never waits: one that finds the file locked is kept and tried later.
  file->SetBusyTimeout(0);
  return {std::move(file), Status::Ok, {}};
}

void StoreFile::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

bool StoreFile::Failed(int code, std::string& error) {
  error = sqlite3_errmsg(db_);
  diskFull_ = (code & 0xff) == SQLITE_FULL;
  return false;
}

bool StoreFile::Exec(const char* sql, std::string& error) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || Failed(rc, error);
}

bool StoreFile::Begin(std::string& error) {
  diskFull_ = false;
  return Exec("BEGIN IMMEDIATE", error);
}

bool StoreFile::Commit(std::string& error) { return Exec("COMMIT", error); }

void StoreFile::Rollback() {
  // A failed commit may already have rolled the transaction back.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void StoreFile::Checkpoint() { sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr); }

StoreFile::~StoreFile() {
  sqlite3_finalize(put_);
  sqlite3_finalize(delete_);
  sqlite3_finalize(deleteAll_);
  sqlite3_close(db_);
}

bool StoreFile::Prepare(std::string& error) {
  for (auto [sql, statement] : {std::pair{kPut, &put_}, {kDelete, &delete_}, {kDeleteAll, &deleteAll_}}) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

bool StoreFile::Finish(sqlite3_stmt* statement, std::string& error) {
  int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) Failed(rc, error);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc == SQLITE_DONE;
}

bool StoreFile::PutInt(std::string_view key, int value, std::string& error) {
  BindText(put_, 1, key);
  sqlite3_bind_int(put_, 2, value);
  return Finish(put_, error);
}

bool StoreFile::PutText(std::string_view key, std::string_view value, std::string& error) {
  BindText(put_, 1, key);
  BindText(put_, 2, value);
  return Finish(put_, error);
}

bool StoreFile::Delete(std::string_view key, std::string& error) {
  BindText(delete_, 1, key);
  return Finish(delete_, error);
}

bool StoreFile::DeleteAll(std::string& error) { return Finish(deleteAll_, error); }

}  // namespace engine::store
