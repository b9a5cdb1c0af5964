#pragma once
// Typed fields of a JSON record for content loaders. Every error names the file and the field's
// path, "content/stages/hammer.json: field \"movement[2].speed\": expected a number", and a reader
// keeps going after an error so that one pass reports every problem of a file.
//
//   engine::json::RecordReader r(*document, path);
//   r.Required("stageId", def.stageId);
//   r.Optional("speed", def.speed);          // absent: def.speed keeps its default
//   r.Array("movement", [&](engine::json::RecordReader& move, size_t) { move.Required("speed", …); });
//   return r.Finish(std::move(def));          // the definition, or every error in one Failure

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/json/result.h"

namespace engine::json {

enum class Presence { Required, Optional };

class RecordReader {
 public:
  /// Reads the object `record` read from `file`; anything but an object is an error at once.
  RecordReader(const nlohmann::json& record, std::string file);

  // A required field that is absent or of the wrong type is an error. An optional field that is
  // absent leaves `out` as it was (its default); of the wrong type it is an error. On an error
  // `out` keeps its value. Each returns whether `out` was read from the file.
  bool Required(std::string_view field, bool& out) { return Read(field, out, Presence::Required); }
  bool Required(std::string_view field, int& out) { return Read(field, out, Presence::Required); }
  bool Required(std::string_view field, float& out) { return Read(field, out, Presence::Required); }
  bool Required(std::string_view field, double& out) { return Read(field, out, Presence::Required); }
  bool Required(std::string_view field, std::string& out) { return Read(field, out, Presence::Required); }
  bool Required(std::string_view field, Vec2& out) { return Read(field, out, Presence::Required); }
  bool Required(std::string_view field, Vec3& out) { return Read(field, out, Presence::Required); }
  bool Required(std::string_view field, Color& out) { return Read(field, out, Presence::Required); }
  bool Optional(std::string_view field, bool& out) { return Read(field, out, Presence::Optional); }
  bool Optional(std::string_view field, int& out) { return Read(field, out, Presence::Optional); }
  bool Optional(std::string_view field, float& out) { return Read(field, out, Presence::Optional); }
  bool Optional(std::string_view field, double& out) { return Read(field, out, Presence::Optional); }
  bool Optional(std::string_view field, std::string& out) { return Read(field, out, Presence::Optional); }
  bool Optional(std::string_view field, Vec2& out) { return Read(field, out, Presence::Optional); }
  bool Optional(std::string_view field, Vec3& out) { return Read(field, out, Presence::Optional); }
  bool Optional(std::string_view field, Color& out) { return Read(field, out, Presence::Optional); }

  /// A field holding one of `names`, stored as its paired value.
  template <typename E>
  bool Enum(std::string_view field, E& out, std::initializer_list<std::pair<std::string_view, E>> names,
            Presence presence = Presence::Required);

  /// Reads the object under `field` with `read`; its errors carry the path "field.inner".
  bool Object(std::string_view field, const std::function<void(RecordReader&)>& read,
              Presence presence = Presence::Required);
  /// Reads each object of the array under `field`; element i's errors carry "field[i].inner".
  bool Array(std::string_view field, const std::function<void(RecordReader&, size_t index)>& read,
             Presence presence = Presence::Required);
  /// An array of plain values; on any error `out` is left as it was.
  bool List(std::string_view field, std::vector<int>& out, Presence presence = Presence::Required);
  bool List(std::string_view field, std::vector<float>& out, Presence presence = Presence::Required);
  bool List(std::string_view field, std::vector<std::string>& out, Presence presence = Presence::Required);

  bool Has(std::string_view field) const { return Find(field) != nullptr; }
  /// The raw value of `field`, or null when absent (for shapes the typed reads do not cover).
  const nlohmann::json* Find(std::string_view field) const;
  /// Records a loader's own finding about `field`, e.g. Fail("speed", "must be above 0").
  void Fail(std::string_view field, std::string_view message);

  bool Ok() const { return context_->errors.empty(); }
  /// Every error so far, one per line.
  std::string ErrorText() const;
  const std::vector<std::string>& Errors() const { return context_->errors; }
  const std::string& File() const { return context_->file; }

  /// `value` when the record had no error, else a Failure listing every error.
  template <typename T>
  Result<T> Finish(T value) const {
    if (Ok()) return value;
    return Failure{ErrorText()};
  }

 private:
  struct Context {
    std::string file;
    std::vector<std::string> errors;
    size_t dropped = 0;  // errors past the cap, counted only
  };
  RecordReader(const nlohmann::json& record, std::shared_ptr<Context> context, std::string path);

  template <typename T>
  bool Read(std::string_view field, T& out, Presence presence);
  template <typename T>
  bool ReadList(std::string_view field, std::vector<T>& out, Presence presence);
  const nlohmann::json* Lookup(std::string_view field, Presence presence);
  bool ReadName(std::string_view field, std::string& out, Presence presence) {
    return Read(field, out, presence);
  }
  int MatchName(std::string_view field, const std::string& name, const std::vector<std::string_view>& names);
  std::string PathOf(std::string_view field) const;
  void AddError(const std::string& path, std::string_view message);

  const nlohmann::json* record_;
  std::shared_ptr<Context> context_;
  std::string path_;  // of this record inside the file; empty at the top
};

template <typename E>
bool RecordReader::Enum(std::string_view field, E& out, std::initializer_list<std::pair<std::string_view, E>> names,
                        Presence presence) {
  std::string name;
  if (!ReadName(field, name, presence)) return false;
  std::vector<std::string_view> spellings;
  for (const auto& entry : names) spellings.push_back(entry.first);
  int index = MatchName(field, name, spellings);
  if (index < 0) return false;
  out = (names.begin() + index)->second;
  return true;
}

}  // namespace engine::json
