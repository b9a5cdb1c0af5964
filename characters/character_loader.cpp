/*
 * Turns JSON model files into checked CharacterDefinition values. Text or a file is parsed into a
 * JSON document, and a DefinitionReader then copies its fields over the defaults, recording errors
 * in a RecordReader and unknown fields in a separate warning list. Errors make the final Result a
 * failure, while warnings leave it usable. The directory load runs this for one file after another
 * in sorted order, drops failures and repeated ids, and logs the collected problems at the end.
 */
#include "characters/character_loader.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <set>

#include "engine/core/log.h"
#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"
#include "characters/character_rig.h"

namespace {

using engine::json::RecordReader;
using engine::json::Value;

/// Fields of `object` not in `known` become warnings naming `path` + the field.
void WarnUnknown(const Value* object, std::initializer_list<std::string_view> known, const std::string& file,
                 const std::string& path, std::vector<std::string>& warnings) {
  // An absent section arrives as null and has no names to compare, so callers can pass the result
  // of a lookup directly.
  if (!object || !object->is_object()) return;
  for (auto it = object->begin(); it != object->end(); ++it) {
    if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
    // The path carries its own trailing dot: "arms.hand." and a key "colour" are reported as
    // "arms.hand.colour".
    warnings.push_back(file + ": field \"" + path + it.key() + "\": unknown field, ignored");
  }
}

void Positive(RecordReader& r, std::string_view field, float& out) {
  // The range is checked only when Optional returns true. The negated comparison turns away NaN as
  // well as 0 and negative numbers.
  if (r.Optional(field, out) && !(out > 0.0f)) r.Fail(field, "must be above 0");
}

void ReadColor(RecordReader& r, std::string_view field, engine::Color& out) {
  if (!r.Optional(field, out)) return;
  // Both ends of the range are allowed, and the loop stops at the first bad channel so that one
  // colour gives one message, even if several channels are out of range.
  for (float v : {out.r, out.g, out.b, out.a})
    if (!(v >= 0.0f && v <= 1.0f)) {
      r.Fail(field, "colour values must lie in 0 … 1");
      return;
    }
}

void ReadSize(RecordReader& r, std::string_view field, engine::Vec3& out) {
  // One bad extent fails the whole size, as in 0.2, 0, 0.2. CharacterPalette::Part divides by the
  // extents when it bakes normals, so a zero must not get through.
  if (r.Optional(field, out) && !(out.x > 0.0f && out.y > 0.0f && out.z > 0.0f))
    r.Fail(field, "every extent must be above 0");
}

void ReadShape(RecordReader& r, CharacterShape& out) {
  r.Enum("shape", out,
         {{"sphere", CharacterShape::Sphere},
          {"capsule", CharacterShape::Capsule},
          {"box", CharacterShape::Box},
          {"cylinder", CharacterShape::Cylinder}},
         engine::json::Presence::Optional);
}

/// A part object: shape, size, colour.
void ReadPart(RecordReader& r, CharacterPartDefinition& part) {
  ReadShape(r, part.shape);
  ReadSize(r, "size", part.size);
  ReadColor(r, "color", part.color);
}

// Reads one document into one definition. It keeps references to the document, the source name and
// the warning list, so all three must outlive the reader.
class DefinitionReader {
 public:
  DefinitionReader(const Value& doc, const std::string& source, std::vector<std::string>& warnings)
      : doc_(doc), source_(source), warnings_(warnings), r_(doc, source) {}

  engine::Result<CharacterDefinition> Read() {
    CharacterDefinition d;
    d.source = source_;
    // Fail records the problem without leaving this method, so the remaining fields are still
    // checked and one pass can report several errors. The sign is tested only after a successful
    // read.
    if (r_.Required("characterId", d.characterId) && d.characterId < 0) r_.Fail("characterId", "must be 0 or above");
    if (r_.Required("name", d.name) && d.name.empty()) r_.Fail("name", "must not be empty");
    ReadColor(r_, "shirtColor", d.shirtColor);
    r_.Object("body", [&](RecordReader& b) {
      ReadPart(b, d.body);
      b.Optional("center", d.bodyCenter);
    }, engine::json::Presence::Optional);
    r_.Object("head", [&](RecordReader& h) {
      ReadPart(h, d.head);
      h.Optional("center", d.headCenter);
    }, engine::json::Presence::Optional);
    r_.Object("eyes", [&](RecordReader& e) {
      ReadColor(e, "color", d.eyeColor);
      // Zero is allowed here, unlike the other sizes, because Builder::Eyes takes it as a request
      // for no eyes.
      if (e.Optional("size", d.eyeSize) && d.eyeSize < 0.0f) e.Fail("size", "must be 0 (no eyes) or above");
      e.Optional("spacing", d.eyeSpacing);
      e.Optional("height", d.eyeHeight);
    }, engine::json::Presence::Optional);
    r_.Object("arms", [&](RecordReader& a) {
      a.Optional("shoulder", d.shoulder);
      Positive(a, "length", d.armLength);
      Positive(a, "thickness", d.armThickness);
      ReadColor(a, "color", d.armColor);
      a.Object("hand", [&](RecordReader& h) { ReadPart(h, d.hand); }, engine::json::Presence::Optional);
    }, engine::json::Presence::Optional);
    r_.Object("legs", [&](RecordReader& l) {
      l.Optional("hip", d.hip);
      Positive(l, "length", d.legLength);
      Positive(l, "thickness", d.legThickness);
      ReadColor(l, "color", d.legColor);
      l.Object("foot", [&](RecordReader& f) { ReadPart(f, d.foot); }, engine::json::Presence::Optional);
    }, engine::json::Presence::Optional);
    // Entries keep their order in the file. One with a bad field is still appended, as the
    // recorded error already decides the outcome in Finish.
    r_.Array("extras", [&](RecordReader& e, size_t) { d.extras.push_back(ReadExtra(e)); },
             engine::json::Presence::Optional);
    // Runs before Finish so that a rejected file also gets its unknown fields reported.
    CheckFields();
    return r_.Finish(std::move(d));
  }

 private:
  CharacterExtraDefinition ReadExtra(RecordReader& e) {
    CharacterExtraDefinition x;
    e.Optional("name", x.name);
    // Count is the lookup's answer for an unknown name. The joint stays a string in the definition
    // and is looked up again when the model is built.
    if (e.Required("joint", x.joint) && FindCharacterJoint(x.joint) == CharacterJoint::Count)
      e.Fail("joint", "unknown joint \"" + x.joint + "\"");
    ReadPart(e, x.part);
    e.Optional("position", x.position);
    e.Optional("rotation", x.rotation);
    e.Optional("mirror", x.mirror);
    return x;
  }

  // These lists mirror the names read in Read, ReadPart and ReadExtra. A field added there must be
  // added here too, or it would be read and still reported as unknown. "comment" is accepted but
  // not read.
  void CheckFields() {
    Warn(&doc_, {"comment", "characterId", "name", "shirtColor", "body", "head", "eyes", "arms", "legs", "extras"}, "");
    Warn(Field(doc_, "body"), {"shape", "size", "color", "center"}, "body.");
    Warn(Field(doc_, "head"), {"shape", "size", "color", "center"}, "head.");
    Warn(Field(doc_, "eyes"), {"color", "size", "spacing", "height"}, "eyes.");
    Warn(Field(doc_, "arms"), {"shoulder", "length", "thickness", "color", "hand"}, "arms.");
    Warn(Field(doc_, "legs"), {"hip", "length", "thickness", "color", "foot"}, "legs.");
    // The hand sits one level deeper, so the arms object has to be found first; the foot below
    // works the same way.
    if (const Value* arms = Field(doc_, "arms")) Warn(Field(*arms, "hand"), {"shape", "size", "color"}, "arms.hand.");
    if (const Value* legs = Field(doc_, "legs")) Warn(Field(*legs, "foot"), {"shape", "size", "color"}, "legs.foot.");
    // Entries are numbered from 0, so a misspelt "colour" in the second one is reported as
    // "extras[1].colour".
    if (const Value* extras = Field(doc_, "extras"); extras && extras->is_array())
      for (size_t i = 0; i < extras->size(); ++i)
        Warn(&(*extras)[i], {"name", "joint", "shape", "size", "color", "position", "rotation", "mirror"},
             "extras[" + std::to_string(i) + "].");
  }

  static const Value* Field(const Value& object, const char* name) {
    // Gives null both for a missing field and for a parent that is not an object. A returned
    // pointer leads into the document and lives as long as it does.
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
  }
  void Warn(const Value* object, std::initializer_list<std::string_view> known, const std::string& path) {
    WarnUnknown(object, known, source_, path, warnings_);
  }

  const Value& doc_;
  const std::string& source_;
  std::vector<std::string>& warnings_;
  RecordReader r_;
};

}  // namespace

engine::Result<CharacterDefinition> ParseCharacterDefinition(std::string_view json, const std::string& source,
                                                             std::vector<std::string>* warnings) {
  engine::Result<Value> doc = engine::json::Parse(json, source);
  if (!doc) return doc.AsFailure();
  // Takes the warnings when the caller passes no list; declared before the reader, which keeps a
  // reference to it.
  std::vector<std::string> local;
  DefinitionReader reader(*doc, source, warnings ? *warnings : local);
  return reader.Read();
}

engine::Result<CharacterDefinition> LoadCharacterDefinition(const std::string& path,
                                                            std::vector<std::string>* warnings) {
  engine::Result<Value> doc = engine::json::ReadFile(path);
  if (!doc) return doc.AsFailure();
  std::vector<std::string> local;
  DefinitionReader reader(*doc, path, warnings ? *warnings : local);
  return reader.Read();
}

CharacterDefinitionsLoad LoadCharacterDefinitions(const std::string& directory) {
  CharacterDefinitionsLoad out;
  std::vector<std::string> files;
  // With an error code, a directory that cannot be opened gives an empty loop and an entry in
  // problems instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path().string());
  if (ec) out.problems.push_back(directory + ": cannot list the character models (" + ec.message() + ")");
  // Directory order is unspecified, so sorting makes both the list and the winner of a repeated id
  // repeatable. The order is by character: "a10.json" comes before "a2.json".
  std::sort(files.begin(), files.end());

  std::set<int> ids;
  for (const std::string& file : files) {
    // Warnings go straight into the shared list, so those of a file stand before its error or
    // duplicate message.
    engine::Result<CharacterDefinition> def = LoadCharacterDefinition(file, &out.problems);
    if (!def) {
      out.problems.push_back(def.Error() + "\n" + file + ": skipped");
      continue;
    }
    // An id is claimed only by a file that was read successfully, so a broken file does not block
    // a later one. If a.json and b.json both use id 3, a.json is kept and b.json skipped.
    if (!ids.insert(def->characterId).second) {
      out.problems.push_back(file + ": field \"characterId\": " + std::to_string(def->characterId) +
                             " is already used by another model; skipped");
      continue;
    }
    out.definitions.push_back(std::move(def.Value()));
  }
  for (const std::string& line : out.problems) engine::Log::Warning("{}", line);
  return out;
}
