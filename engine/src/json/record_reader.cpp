/*
 * Reads typed fields out of a parsed JSON object and gathers everything wrong with it as text. A
 * read looks the field up, runs the Convert for its type and writes the caller's variable only on
 * success, so a default put there beforehand survives. Nested objects and array elements get a
 * reader of their own that shares the outer reader's context, so messages land in one list under
 * one cap, each with its full path. Callers can therefore read a whole record and ask for
 * ErrorText once at the end.
 */
#include "engine/json/record_reader.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/json/json_file.h"

namespace engine::json {
namespace {

// A file that is wrong throughout would otherwise bury the first, most useful lines.
constexpr size_t kMaxErrors = 20;

// Each Convert reads one value, or returns what was expected instead.
const char* Convert(const Value& v, bool& out) {
  if (!v.is_boolean()) return "expected true or false";
  out = v.get<bool>();
  return nullptr;
}

// Accepts integers too, so 3 reads as 3.0.
const char* Convert(const Value& v, double& out) {
  if (!v.is_number()) return "expected a number";
  out = v.get<double>();
  return nullptr;
}

const char* Convert(const Value& v, float& out) {
  double d = 0;
  if (const char* error = Convert(v, d)) return error;
  // Checked before the cast, since converting a double beyond float's range is undefined; 1e39
  // stops here.
  if (std::fabs(d) > FLT_MAX) return "number out of range";
  out = static_cast<float>(d);
  return nullptr;
}

// 3.0 counts as an integer: tools that write every number as a double should not break content.
const char* Convert(const Value& v, int& out) {
  // Must come first: is_number_integer is also true for unsigned values, and 18446744073709551615
  // fetched as a long long would turn into -1 and pass the range check.
  if (v.is_number_unsigned()) {
    if (v.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)) return "integer out of range";
    out = static_cast<int>(v.get<unsigned long long>());
  } else if (v.is_number_integer()) {
    long long n = v.get<long long>();
    if (n < INT_MIN || n > INT_MAX) return "integer out of range";
    out = static_cast<int>(n);
  } else if (v.is_number_float()) {
    double d = v.get<double>();
    // 3.5 fails here, while 1e10 is whole and fails the range check below, which has to precede
    // the cast.
    if (d != std::trunc(d)) return "expected an integer";
    if (d < INT_MIN || d > INT_MAX) return "integer out of range";
    out = static_cast<int>(d);
  } else {
    return "expected an integer";
  }
  return nullptr;
}

const char* Convert(const Value& v, std::string& out) {
  if (!v.is_string()) return "expected a string";
  out = v.get<std::string>();
  return nullptr;
}

// Vectors and colours are arrays of numbers: [x, y], [x, y, z], [r, g, b] or [r, g, b, a].
const char* Floats(const Value& v, size_t minCount, size_t maxCount, float* out, const char* expected) {
  // The upper bound also protects `out`, which has room for maxCount floats.
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return expected;
  for (size_t i = 0; i < v.size(); ++i) {
    // The element's own message is dropped in favour of the expected shape of the whole array.
    if (Convert(v[i], out[i])) return expected;
  }
  return nullptr;
}

const char* Convert(const Value& v, Vec2& out) {
  float f[2];
  if (const char* e = Floats(v, 2, 2, f, "expected an array of 2 numbers")) return e;
  out = {f[0], f[1]};
  return nullptr;
}

const char* Convert(const Value& v, Vec3& out) {
  float f[3];
  if (const char* e = Floats(v, 3, 3, f, "expected an array of 3 numbers")) return e;
  out = {f[0], f[1], f[2]};
  return nullptr;
}

const char* Convert(const Value& v, Color& out) {
  // With three numbers Floats leaves f[3] alone, so [0.2, 0.4, 0.6] gets an alpha of 1.
  float f[4] = {0, 0, 0, 1};
  if (const char* e = Floats(v, 3, 4, f, "expected an array of 3 or 4 numbers")) return e;
  out = {f[0], f[1], f[2], f[3]};
  return nullptr;
}

}  // namespace

// Keeps a pointer to the record, not a copy, so the record must outlive the reader.
RecordReader::RecordReader(const Value& record, std::string file)
    : RecordReader(record, std::make_shared<Context>(), {}) {
  context_->file = std::move(file);
  if (!record.is_object()) AddError({}, "expected an object");
}

RecordReader::RecordReader(const Value& record, std::shared_ptr<Context> context, std::string path)
    : record_(&record), context_(std::move(context)), path_(std::move(path)) {}

// A field set to null counts as found, so even an optional one ends in a type error rather than
// being treated as absent.
const Value* RecordReader::Find(std::string_view field) const {
  if (!record_->is_object()) return nullptr;
  auto it = record_->find(field);
  return it == record_->end() ? nullptr : &*it;
}

const Value* RecordReader::Lookup(std::string_view field, Presence presence) {
  const Value* value = Find(field);
  // A record that is not an object was reported once already; its fields are not reported again.
  if (!value && presence == Presence::Required && record_->is_object()) Fail(field, "required field is missing");
  return value;
}

// False means either absent or invalid; an absent optional field adds no error.
template <typename T>
bool RecordReader::Read(std::string_view field, T& out, Presence presence) {
  const Value* value = Lookup(field, presence);
  if (!value) return false;
  T read{};
  if (const char* error = Convert(*value, read)) {
    Fail(field, error);
    return false;
  }
  out = std::move(read);
  return true;
}

// The template's body is visible only here, so a new field type needs both a Convert above and a
// line in this list.
template bool RecordReader::Read(std::string_view, bool&, Presence);
template bool RecordReader::Read(std::string_view, int&, Presence);
template bool RecordReader::Read(std::string_view, float&, Presence);
template bool RecordReader::Read(std::string_view, double&, Presence);
template bool RecordReader::Read(std::string_view, std::string&, Presence);
template bool RecordReader::Read(std::string_view, Vec2&, Presence);
template bool RecordReader::Read(std::string_view, Vec3&, Presence);
template bool RecordReader::Read(std::string_view, Color&, Presence);

// True says only that the object was there and `read` ran; errors in its fields go to the shared
// context.
bool RecordReader::Object(std::string_view field, const std::function<void(RecordReader&)>& read,
                          Presence presence) {
  const Value* value = Lookup(field, presence);
  if (!value) return false;
  if (!value->is_object()) {
    Fail(field, "expected an object");
    return false;
  }
  RecordReader inner(*value, context_, PathOf(field));
  read(inner);
  return true;
}

// Elements that are not objects are reported and skipped, but indices keep their place: [{}, 5,
// {}] calls `read` with 0 and 2 and still returns true.
bool RecordReader::Array(std::string_view field, const std::function<void(RecordReader&, size_t)>& read,
                         Presence presence) {
  const Value* value = Lookup(field, presence);
  if (!value) return false;
  if (!value->is_array()) {
    Fail(field, "expected an array");
    return false;
  }
  for (size_t i = 0; i < value->size(); ++i) {
    std::string path = PathOf(field) + "[" + std::to_string(i) + "]";
    const Value& element = (*value)[i];
    if (!element.is_object()) {
      AddError(path, "expected an object");
      continue;
    }
    RecordReader inner(element, context_, std::move(path));
    read(inner, i);
  }
  return true;
}

// Converts every element even after a failure, so one pass reports them all: [1, "x", 2.5] read as
// ints gives errors at [1] and [2] and leaves `out` as it was. An empty array succeeds and empties
// `out`.
template <typename T>
bool RecordReader::ReadList(std::string_view field, std::vector<T>& out, Presence presence) {
  const Value* value = Lookup(field, presence);
  if (!value) return false;
  if (!value->is_array()) {
    Fail(field, "expected an array");
    return false;
  }
  std::vector<T> read(value->size());
  bool ok = true;
  for (size_t i = 0; i < value->size(); ++i) {
    if (const char* error = Convert((*value)[i], read[i])) {
      AddError(PathOf(field) + "[" + std::to_string(i) + "]", error);
      ok = false;
    }
  }
  if (ok) out = std::move(read);
  return ok;
}

bool RecordReader::List(std::string_view field, std::vector<int>& out, Presence presence) {
  return ReadList(field, out, presence);
}
bool RecordReader::List(std::string_view field, std::vector<float>& out, Presence presence) {
  return ReadList(field, out, presence);
}
bool RecordReader::List(std::string_view field, std::vector<std::string>& out, Presence presence) {
  return ReadList(field, out, presence);
}

// Returns the position of the exact, case-sensitive match, so the order of `names` decides the
// number. Without a match it reports the accepted names and returns -1, which the caller must
// check before using it as an index.
int RecordReader::MatchName(std::string_view field, const std::string& name,
                            const std::vector<std::string_view>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  std::string expected = "expected one of";
  for (size_t i = 0; i < names.size(); ++i) expected += (i ? ", \"" : " \"") + std::string(names[i]) + "\"";
  Fail(field, expected);
  return -1;
}

void RecordReader::Fail(std::string_view field, std::string_view message) { AddError(PathOf(field), message); }

// With path_ "items[2]", the field "size" becomes "items[2].size"; at the top level it stays
// "size".
std::string RecordReader::PathOf(std::string_view field) const {
  if (path_.empty()) return std::string(field);
  return path_ + "." + std::string(field);
}

// Past the cap errors are only counted: 22 errors leave 20 lines and a `dropped` of 2.
void RecordReader::AddError(const std::string& path, std::string_view message) {
  if (context_->errors.size() >= kMaxErrors) {
    ++context_->dropped;
    return;
  }
  std::string line = context_->file + ": ";
  if (!path.empty()) line += "field \"" + path + "\": ";
  line += message;
  context_->errors.push_back(std::move(line));
}

// Empty when nothing went wrong; lines are joined without a trailing newline.
std::string RecordReader::ErrorText() const {
  std::string text;
  for (const std::string& error : context_->errors) {
    if (!text.empty()) text += "\n";
    text += error;
  }
  // Errors are dropped only once the list is full, so `text` is not empty here and the leading
  // newline is in place.
  if (context_->dropped > 0) {
    text += "\n" + context_->file + ": and " + std::to_string(context_->dropped) + " more errors";
  }
  return text;
}

}  // namespace engine::json
