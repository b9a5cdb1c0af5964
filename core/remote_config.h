#pragma once
// The remote-configuration source: values under the keys of the defaults table, read from a JSON
// object file ({"LevelList": "104,101", "BonusLevelOn": 0, ...}) and from single KEY=VALUE texts
// (the command line's --tune). Later texts override earlier ones and the file.
//
// On delivery every tuning value that has a key takes the delivered value, or the table's default
// when the source lacks the key, as a remote-config service answers with its in-app defaults for
// keys it does not hold. Keys match ignoring case, and a value's own name works as well as its
// key ("AIStartValue" = "AiStartValue"). Bad input never stops the rest: a file that is not a
// JSON object, an unknown key or a value of the wrong kind is logged as a warning naming the file
// or the key and is ignored: the value keeps the default (or an earlier source's value).

#include <string>
#include <string_view>
#include <vector>

#include "core/firebase_controller.h"

class RemoteConfig {
 public:
  /// Reads a JSON object file; false (with a warning naming the file) when it delivers nothing.
  bool LoadFile(const std::string& path);
  /// The same for text already in memory; `source` names it in warnings.
  bool LoadText(std::string_view json, std::string_view source);
  /// Adds one "KEY=VALUE" text; false (with a warning) when it has no "=" or no key.
  bool AddTune(std::string_view keyEqualsValue);

  /// Whether any source was read: a file that parsed, or at least one KEY=VALUE text.
  bool Delivered() const { return delivered_; }

  /// Writes the delivered values (or the defaults of `table`) into FirebaseController's values,
  /// then sets ValueTaken. Does nothing when nothing was delivered.
  void Apply(const RemoteConfigTable& table) const;

 private:
  struct Entry {
    std::string key;
    RemoteConfigValue value;
    std::string source;
  };
  std::vector<Entry> entries_;
  bool delivered_ = false;
};
