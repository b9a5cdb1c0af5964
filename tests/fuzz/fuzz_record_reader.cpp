// The record reader over any JSON: every typed read, nested objects, arrays and lists, and the
// error text that names file and field.

#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"
#include "fuzz_support.h"

namespace {

using engine::json::Presence;
using engine::json::RecordReader;

// Reads every field of `r` as every type, and goes one level into objects and arrays.
void ReadAll(RecordReader& r, const engine::json::Value& record, int depth) {
  if (!record.is_object()) return;
  for (const auto& item : record.items()) {
    const std::string& key = item.key();
    const engine::json::Value& value = item.value();
    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    std::string s;
    engine::Vec2 v2;
    engine::Vec3 v3;
    engine::Color c;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;
    r.Optional(key, b);
    r.Optional(key, i);
    r.Optional(key, f);
    r.Optional(key, d);
    r.Optional(key, s);
    r.Optional(key, v2);
    r.Optional(key, v3);
    r.Optional(key, c);
    r.List(key, ints, Presence::Optional);
    r.List(key, floats, Presence::Optional);
    r.List(key, strings, Presence::Optional);
    int e = 0;
    r.Enum(key, e, {{"a", 1}, {"b", 2}}, Presence::Optional);
    if (depth > 0) {
      if (value.is_object()) r.Object(key, [&](RecordReader& inner) { ReadAll(inner, value, depth - 1); });
      if (value.is_array())
        r.Array(key, [&](RecordReader& inner, size_t index) { ReadAll(inner, value[index], depth - 1); });
    }
  }
  bool present = false;
  r.Required("required", present);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  auto document = engine::json::Parse(fuzz::Text(data, size), "fuzz.json");
  if (!document) return 0;
  RecordReader reader(*document, "fuzz.json");
  ReadAll(reader, *document, 3);
  (void)reader.ErrorText();
  return 0;
}
