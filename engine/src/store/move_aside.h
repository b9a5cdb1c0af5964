#pragma once
// Keeping a bad store file out of the way without losing it. Private to the store module.

#include <string>

namespace engine::store {

/// Renames `path` to "<path>.corrupt-<UTC time>" (with "-2", "-3", … appended when that name is
/// taken), together with its "-wal", "-shm" and "-journal" files under the same new name, so the
/// set can still be opened as it was. Never replaces an existing file. Returns the new name of the
/// main file, or an empty string with `error` set when the file could not be moved.
std::string MoveAside(const std::string& path, std::string& error);

}  // namespace engine::store
