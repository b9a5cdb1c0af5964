#include "store/move_aside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace engine::store {
namespace {

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
constexpr int kMaxAttempts = 1000;

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// rename(2) replaces its target; this never does. RENAME_NOREPLACE is atomic; file systems
// without it get link + unlink, which fails just as cleanly on an existing target.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  if (unlink(from.c_str()) != 0) return errno;
  return 0;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

bool NameIsFree(const std::string& name) {
  if (Exists(name)) return false;
  for (const char* suffix : kCompanions) {
    if (Exists(name + suffix)) return false;
  }
  return true;
}

}  // namespace

std::string MoveAside(const std::string& path, std::string& error) {
  const std::string base = path + ".corrupt-" + TimeStamp();
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (!NameIsFree(target)) continue;
    int rc = RenameNoReplace(path, target);
    if (rc == EEXIST) continue;  // taken between the check and the rename
    if (rc != 0) {
      error = std::strerror(rc);
      return {};
    }
    for (const char* suffix : kCompanions) {
      if (!Exists(path + suffix)) continue;
      // A log left behind would be replayed into the fresh store that takes the old name.
      rc = RenameNoReplace(path + suffix, target + suffix);
      if (rc != 0) {
        error = std::string("cannot move its ") + suffix + " file: " + std::strerror(rc);
        return {};
      }
    }
    return target;
  }
  error = "no free name to move it to";
  return {};
}

}  // namespace engine::store
