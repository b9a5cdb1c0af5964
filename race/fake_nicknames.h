#pragma once
// The made-up nicknames that make the AI opponents look like online players. The table is
// authored data (content/nicknames.json, three groups read in file order into one list) and is
// loaded on first use. Each index is handed out once per program run while ten random draws can
// still find a free one.

#include <string>
#include <string_view>
#include <vector>

namespace DataScripts {

class FakeNicknames {
 public:
  /// The table, loaded from the default file on first use.
  static const std::vector<std::string>& Names();
  /// A nickname, fresh while ten draws can find an unused index; otherwise the tenth draw's.
  static std::string GetRandomName();

  /// Reads a nickname file. Bad entries are skipped and every problem is logged as a warning
  /// naming the file and the field; an unreadable file or one without a single usable name gives
  /// the built-in stand-in list, so the race always has names to hand out.
  static std::vector<std::string> Load(const std::string& path);
  /// Replaces the table and forgets the handed-out indexes (start-up with another file, tests).
  static void SetNames(std::vector<std::string> names);
  /// content/nicknames.json of the source tree the game was built from.
  static std::string DefaultPath();

  /// Number of entries the authored table has.
  static constexpr size_t kAuthoredCount = 288;
  /// Attempts to find an unused index before a repeat is accepted.
  static constexpr int kDrawAttempts = 10;

 private:
  static std::vector<std::string>& Table();
  static std::vector<int>& _nameIndexes();
};

}  // namespace DataScripts
