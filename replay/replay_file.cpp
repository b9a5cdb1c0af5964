/*
 * Turns a recording into one line of JSON and back, checking each field on the way in. ToText
 * builds the text and Write puts it on disk through a temporary file; Read loads a file and hands
 * it to Parse, which runs FromJson and turns a thrown BadField into an error message. The row
 * layouts exist twice, once in ToText and once in the reading functions, and must change together.
 * Pose samples are the exception: both directions walk the one table kChannels.
 */
#include "replay/replay_file.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace replay {

namespace {

using json = nlohmann::json;
constexpr const char* kFormat = "obstacle-race replay";

// Floats travel as their bit patterns where the replay must see the very same value (frame times,
// generator states travel as integers anyway); positions as JSON numbers, which round-trip a float.
uint32_t Bits(float f) {
  uint32_t u;
  // Copying the bytes is the defined way to see a float's bits; a pointer cast would break the
  // aliasing rules.
  std::memcpy(&u, &f, sizeof u);
  return u;
}
float FromBits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// ReadInput compares against these same words, so a new or renamed one must be added there as
// well.
const char* PointerTypeName(engine::PointerEvent::Type t) {
  switch (t) {
    case engine::PointerEvent::Type::Down: return "down";
    case engine::PointerEvent::Type::Move: return "move";
    case engine::PointerEvent::Type::Up: return "up";
    case engine::PointerEvent::Type::Cancel: return "cancel";
  }
  return "down";
}

std::string Hex(uint64_t v) {
  // Sixteen digits and the terminating zero. Padding gives each hash the same width: 255 becomes
  // 00000000000000ff.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// A pose sample travels as whole numbers: millimetres (and thousandths of a leg) for places,
// tenths of a degree for angles, which a ghost cannot be told from the run it follows.
struct PoseChannel {
  // Returns the address of one number inside the given sample, so the same entry serves to read it
  // when writing a file and to set it when reading one.
  float* (*at)(PoseSample&);
  float scale;
};
// The lambda captures nothing, which lets it convert to the plain function pointer that
// PoseChannel holds.
#define CHANNEL(expr, scale) PoseChannel{[](PoseSample& s) -> float* { return &(expr); }, scale}
// The order here is the order of the numbers in the file. Moving, adding or dropping an entry, or
// changing a scale, gives stored recordings another meaning, so it calls for a new kVersion.
const PoseChannel kChannels[] = {
    CHANNEL(s.x, 1000), CHANNEL(s.y, 1000), CHANNEL(s.z, 1000), CHANNEL(s.yaw, 10),
    CHANNEL(s.body.hipsOffset.x, 1000), CHANNEL(s.body.hipsOffset.y, 1000), CHANNEL(s.body.hipsOffset.z, 1000),
    CHANNEL(s.body.hips.x, 10), CHANNEL(s.body.hips.y, 10), CHANNEL(s.body.hips.z, 10),
    CHANNEL(s.body.chest.x, 10), CHANNEL(s.body.chest.y, 10), CHANNEL(s.body.chest.z, 10),
    CHANNEL(s.body.head.x, 10), CHANNEL(s.body.head.y, 10), CHANNEL(s.body.head.z, 10),
    CHANNEL(s.body.arms[0].forward, 10), CHANNEL(s.body.arms[0].out, 10), CHANNEL(s.body.arms[0].bend, 10),
    CHANNEL(s.body.arms[0].twist, 10), CHANNEL(s.body.arms[1].forward, 10), CHANNEL(s.body.arms[1].out, 10),
    CHANNEL(s.body.arms[1].bend, 10), CHANNEL(s.body.arms[1].twist, 10), CHANNEL(s.body.legs[0].forward, 10),
    CHANNEL(s.body.legs[0].out, 10), CHANNEL(s.body.legs[0].bend, 10), CHANNEL(s.body.legs[0].twist, 10),
    CHANNEL(s.body.legs[1].forward, 10), CHANNEL(s.body.legs[1].out, 10), CHANNEL(s.body.legs[1].bend, 10),
    CHANNEL(s.body.legs[1].twist, 10), CHANNEL(s.body.ground, 1000)};
#undef CHANNEL
// The stage index and stage id come before the channels; with the 33 channels above, a pose takes
// 35 numbers.
constexpr size_t kPoseNumbers = 2 + std::size(kChannels);

// Reading: the first problem ends the read, named by the field's path.
struct BadField {
  // The path reads like runs[0].poses[40]; Parse puts it in the message, so a broken file can be
  // mended by hand.
  std::string path, problem;
};

// Holds no state: the checks throw BadField rather than return a failure, which lets the reading
// functions chain them without testing each result. At looks up a key in an object, Item an index
// in an array, and both hand back the full path of what they looked for.
class Reader {
 public:
  const json& At(const json& parent, const std::string& parentPath, const char* key, json::value_t want,
                 std::string& path) const {
    // Set before the lookup, so the exception can name a field that is not there. Inside runs[0],
    // the key levelId gives runs[0].levelId; at the top level the key stands alone.
    path = parentPath.empty() ? key : parentPath + "." + key;
    auto it = parent.find(key);
    if (it == parent.end()) throw BadField{path, "missing"};
    Expect(*it, want, path);
    return *it;
  }
  static void Expect(const json& v, json::value_t want, const std::string& path) {
    // Whole numbers are kept by the library as signed or unsigned, and both must pass. Where a
    // float is wanted a whole number passes too, since 5 is a fine coordinate. Other types must
    // match exactly.
    bool ok = want == json::value_t::number_integer ? v.is_number_integer()
              : want == json::value_t::number_float ? v.is_number()
                                                    : v.type() == want;
    if (!ok) throw BadField{path, std::string("expected ") + Kind(want) + ", got " + v.type_name()};
  }
  static const char* Kind(json::value_t t) {
    switch (t) {
      case json::value_t::object: return "an object";
      case json::value_t::array: return "an array";
      case json::value_t::string: return "a text";
      case json::value_t::boolean: return "true or false";
      case json::value_t::number_integer: return "a whole number";
      case json::value_t::number_float: return "a number";
      default: return "a value";
    }
  }
  template <typename T>
  static T Int(const json& v, const std::string& path, T min, T max) {
    Expect(v, json::value_t::number_integer, path);
    // The parser keeps non-negative whole numbers as unsigned. Comparing them with max as uint64_t
    // lets frame numbers above INT64_MAX through, which a signed read would turn negative.
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(max)) throw BadField{path, "out of range"};
      return static_cast<T>(u);
    }
    auto i = v.get<int64_t>();
    // A max beyond INT64_MAX would become negative when cast, UINT64_MAX turning into -1, and then
    // reject valid values. No int64_t can exceed such a max, so the comparison is skipped.
    bool aboveMax = static_cast<uint64_t>(max) <= static_cast<uint64_t>(INT64_MAX) && i > static_cast<int64_t>(max);
    if (i < static_cast<int64_t>(min) || aboveMax) throw BadField{path, "out of range"};
    return static_cast<T>(i);
  }
  static float Float(const json& v, const std::string& path) {
    Expect(v, json::value_t::number_float, path);
    // The JSON number is a double. One that was widened from a float comes back as that same
    // float. A value that is not finite is dumped as null, which the check above rejects.
    return v.get<float>();
  }
  static const json& Item(const json& array, size_t i, const std::string& path, std::string& itemPath) {
    // Written before the bounds check for the same reason as in At: a row that is too short is
    // reported with the index of the first absent cell.
    itemPath = path + "[" + std::to_string(i) + "]";
    if (i >= array.size()) throw BadField{itemPath, "missing"};
    return array[i];
  }
  static uint64_t HexValue(const json& v, const std::string& path) {
    Expect(v, json::value_t::string, path);
    const std::string& s = v.get_ref<const std::string&>();
    // Checked before the conversion, because std::stoull would take signs, leading blanks and a 0x
    // prefix, and would throw its own exception on overflow. At most 16 digits fit in 64 bits.
    // Capitals are refused, as Hex writes lower case.
    if (s.empty() || s.size() > 16 || s.find_first_not_of("0123456789abcdef") != std::string::npos)
      throw BadField{path, "expected 16 hexadecimal digits, got \"" + s + "\""};
    return std::stoull(s, nullptr, 16);
  }
};

// Takes four neighbouring cells of the row, starting at first: cell 1 in a random fix, cell 16 in
// a touch operation.
engine::Random::State ReadState(const json& row, size_t first, const std::string& path) {
  engine::Random::State s{};
  std::string p;
  for (size_t k = 0; k < 4; ++k)
    s.s[k] = Reader::Int<uint32_t>(Reader::Item(row, first + k, path, p), p, 0, UINT32_MAX);
  return s;
}

// A row is [frame, source, word, ...]. The word in the third cell decides which cells follow: key
// code and pressed flag for "key", the text for "text", and pointer kind, id, x and y for the
// pointer words.
void ReadInput(const json& rows, const std::string& path, std::vector<InputRecord>& out) {
  std::string p, q;
  for (size_t i = 0; i < rows.size(); ++i) {
    const json& row = Reader::Item(rows, i, path, p);
    Reader::Expect(row, json::value_t::array, p);
    InputRecord r;
    // Item fills q while the arguments are evaluated, and Int takes q by reference, so it sees the
    // finished path whatever the order of evaluation. The nested calls below rely on this too; a
    // path parameter taken by value would break them.
    r.frame = Reader::Int<uint64_t>(Reader::Item(row, 0, p, q), q, 0, UINT64_MAX);
    r.source = Reader::Int<uint32_t>(Reader::Item(row, 1, p, q), q, 0, 63);
    const json& what = Reader::Item(row, 2, p, q);
    Reader::Expect(what, json::value_t::string, q);
    const std::string& w = what.get_ref<const std::string&>();
    if (w == "key") {
      r.kind = InputRecord::Kind::Key;
      r.key.key = static_cast<engine::KeyCode>(
          Reader::Int<int>(Reader::Item(row, 3, p, q), q, 1, static_cast<int>(engine::KeyCode::Count) - 1));
      const json& down = Reader::Item(row, 4, p, q);
      Reader::Expect(down, json::value_t::boolean, q);
      r.key.down = down.get<bool>();
    } else if (w == "text") {
      r.kind = InputRecord::Kind::Text;
      const json& t = Reader::Item(row, 3, p, q);
      Reader::Expect(t, json::value_t::string, q);
      r.text = t.get<std::string>();
    } else {
      using T = engine::PointerEvent::Type;
      // The reverse of PointerTypeName. An unknown word ends the read instead of being skipped,
      // since a replay without one of its inputs would run differently.
      if (w == "down") r.pointer.type = T::Down;
      else if (w == "move") r.pointer.type = T::Move;
      else if (w == "up") r.pointer.type = T::Up;
      else if (w == "cancel") r.pointer.type = T::Cancel;
      else throw BadField{q, "expected down, move, up, cancel, key or text, got \"" + w + "\""};
      const json& kind = Reader::Item(row, 3, p, q);
      Reader::Expect(kind, json::value_t::string, q);
      if (kind == "mouse") r.pointer.kind = engine::PointerKind::Mouse;
      else if (kind == "touch") r.pointer.kind = engine::PointerKind::Touch;
      else throw BadField{q, "expected mouse or touch"};
      r.pointer.id = Reader::Int<int64_t>(Reader::Item(row, 4, p, q), q, INT64_MIN, INT64_MAX);
      r.pointer.position.x = Reader::Float(Reader::Item(row, 5, p, q), q);
      r.pointer.position.y = Reader::Float(Reader::Item(row, 6, p, q), q);
    }
    out.push_back(std::move(r));
  }
}

void ReadTouchOps(const json& rows, const std::string& path, std::vector<TouchOp>& out) {
  std::string p, q;
  for (size_t i = 0; i < rows.size(); ++i) {
    const json& row = Reader::Item(rows, i, path, p);
    Reader::Expect(row, json::value_t::array, p);
    // Four leading cells and six vectors of two numbers make 16; a generator state adds four more,
    // which makes 20. The length alone tells whether a state is there.
    if (row.size() != 16 && row.size() != 20) throw BadField{p, "expected 16 or 20 numbers, got " + std::to_string(row.size())};
    TouchOp op;
    op.frame = Reader::Int<uint64_t>(Reader::Item(row, 0, p, q), q, 0, UINT64_MAX);
    op.count = Reader::Int<uint64_t>(Reader::Item(row, 1, p, q), q, 1, UINT64_MAX);
    op.input.Phase = static_cast<ToolScripts::TouchInput::TouchPhase>(Reader::Int<int>(Reader::Item(row, 2, p, q), q, 0, 3));
    op.inDriverSlot = Reader::Int<int>(Reader::Item(row, 3, p, q), q, 0, 1) == 1;
    // Same order as the list in ToText. A swap on one side would still read without an error but
    // mix up the positions.
    engine::Vec2* v[] = {&op.input.FirstScreenPosition, &op.input.ScreenPosition, &op.input.DeltaScreenPosition,
                         &op.input.FirstWorldPosition, &op.input.WorldPosition, &op.input.DeltaWorldPosition};
    for (size_t k = 0; k < 6; ++k) {
      // Vector k sits in cells 4 + 2k and 5 + 2k: the screen delta, k = 2, in cells 8 and 9.
      v[k]->x = Reader::Float(Reader::Item(row, 4 + 2 * k, p, q), q);
      v[k]->y = Reader::Float(Reader::Item(row, 5 + 2 * k, p, q), q);
    }
    op.hasBefore = row.size() == 20;
    if (op.hasBefore) op.before = ReadState(row, 16, p);
    out.push_back(op);
  }
}

// Poses are stored as one flat array of numbers instead of a row per pose, so their boundaries
// come from kPoseNumbers alone.
void ReadRuns(const json& rows, const std::string& path, std::vector<PlayerRun>& out) {
  std::string p, q, f;
  Reader r;
  for (size_t i = 0; i < rows.size(); ++i) {
    const json& row = Reader::Item(rows, i, path, p);
    Reader::Expect(row, json::value_t::object, p);
    PlayerRun run;
    run.levelId = Reader::Int<int>(r.At(row, p, "levelId", json::value_t::number_integer, q), q, -1, INT32_MAX);
    run.startFrame = Reader::Int<uint64_t>(r.At(row, p, "startFrame", json::value_t::number_integer, q), q, 0, UINT64_MAX);
    run.finishFrames = Reader::Int<uint64_t>(r.At(row, p, "finishFrames", json::value_t::number_integer, q), q, 0, UINT64_MAX);
    const json& poses = r.At(row, p, "poses", json::value_t::array, q);
    // A leftover would shift the meaning of the numbers: 70 make two poses, 71 are refused. An
    // empty array passes and gives a run without poses.
    if (poses.size() % kPoseNumbers != 0)
      throw BadField{q, "expected " + std::to_string(kPoseNumbers) + " numbers per pose, got " +
                            std::to_string(poses.size())};
    run.poses.reserve(poses.size() / kPoseNumbers);
    for (size_t k = 0; k < poses.size(); k += kPoseNumbers) {
      PoseSample s;
      s.stageIndex = Reader::Int<int>(Reader::Item(poses, k, q, f), f, 0, 1 << 16);
      s.stageId = Reader::Int<int>(Reader::Item(poses, k + 1, q, f), f, -1, INT32_MAX);
      for (size_t c = 0; c < std::size(kChannels); ++c)
        *kChannels[c].at(s) =
            static_cast<float>(Reader::Int<int>(Reader::Item(poses, k + 2 + c, q, f), f, INT32_MIN, INT32_MAX)) /
            kChannels[c].scale;
      run.poses.push_back(s);
    }
    out.push_back(std::move(run));
  }
}

// Reads the fields in a fixed order and stops at the first problem. Each key asked for here must
// be present, even when its list is empty; keys that are not asked for are ignored.
ReplayFile FromJson(const json& root) {
  Reader r;
  ReplayFile f;
  std::string p, q;
  Reader::Expect(root, json::value_t::object, "(file)");
  const json& format = r.At(root, "", "format", json::value_t::string, p);
  if (format != kFormat) throw BadField{p, std::string("expected \"") + kFormat + "\""};
  f.version = Reader::Int<int>(r.At(root, "", "version", json::value_t::number_integer, p), p, 0, INT32_MAX);
  // Tested ahead of the remaining fields, so a recording of another format version is reported as
  // such and not as a file with some field absent or of the wrong type.
  if (f.version != ReplayFile::kVersion)
    throw BadField{p, "recorded by format version " + std::to_string(f.version) + "; this game plays version " +
                          std::to_string(ReplayFile::kVersion) + " only"};
  f.seed = Reader::Int<uint32_t>(r.At(root, "", "seed", json::value_t::number_integer, p), p, 0, UINT32_MAX);
  const json& screen = r.At(root, "", "screen", json::value_t::array, p);
  f.screenWidth = Reader::Int<int>(Reader::Item(screen, 0, p, q), q, 0, 1 << 16);
  f.screenHeight = Reader::Int<int>(Reader::Item(screen, 1, p, q), q, 0, 1 << 16);
  const json& content = r.At(root, "", "content", json::value_t::object, p);
  // The library's default object keeps its keys sorted, so the files come out ordered by name
  // whatever their order in the text.
  for (auto it = content.begin(); it != content.end(); ++it)
    f.content.emplace_back(it.key(), Reader::HexValue(it.value(), p + "." + it.key()));
  const json& tuning = r.At(root, "", "tuning", json::value_t::object, p);
  for (auto it = tuning.begin(); it != tuning.end(); ++it) {
    Reader::Expect(it.value(), json::value_t::string, p + "." + it.key());
    f.tuning.emplace_back(it.key(), it.value().get<std::string>());
  }
  f.tuningDelivered = r.At(root, "", "tuningDelivered", json::value_t::boolean, p).get<bool>();
  const json& store = r.At(root, "", "store", json::value_t::object, p);
  for (auto it = store.begin(); it != store.end(); ++it) {
    // The value's JSON type picks the alternative of the store entry: a text stays a text, and
    // anything else must be a whole number that fits an int.
    if (it.value().is_string())
      f.store.emplace_back(it.key(), it.value().get<std::string>());
    else
      f.store.emplace_back(it.key(), Reader::Int<int>(it.value(), p + "." + it.key(), INT32_MIN, INT32_MAX));
  }
  f.frames = Reader::Int<uint64_t>(r.At(root, "", "frames", json::value_t::number_integer, p), p, 0, UINT64_MAX);
  const json& times = r.At(root, "", "frameTimes", json::value_t::array, p);
  // Frame times are run-length coded: each row says how many frames in a row took the same time.
  // Counts of 3 and 2 cover five frames.
  uint64_t covered = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    const json& row = Reader::Item(times, i, p, q);
    Reader::Expect(row, json::value_t::array, q);
    std::string c;
    FrameTimeRun run;
    run.count = Reader::Int<uint64_t>(Reader::Item(row, 0, q, c), c, 1, UINT64_MAX);
    run.seconds = FromBits(Reader::Int<uint32_t>(Reader::Item(row, 1, q, c), c, 0, UINT32_MAX));
    // Phrased as a negation so that a NaN, which fails both comparisons, is refused as well. Any
    // bit pattern can arrive here, since the row stores raw bits.
    if (!(run.seconds >= 0.0f && run.seconds <= 1.0f)) throw BadField{c, "a frame time outside [0, 1] s"};
    covered += run.count;
    f.frameTimes.push_back(run);
  }
  // Each frame needs exactly one time; a recording that covers fewer or more than it claims is
  // refused here, before it can be played.
  if (covered != f.frames)
    throw BadField{p, "covers " + std::to_string(covered) + " frames, but frames is " + std::to_string(f.frames)};
  ReadInput(r.At(root, "", "input", json::value_t::array, p), p, f.input);
  ReadTouchOps(r.At(root, "", "touchOps", json::value_t::array, p), p, f.touchOps);
  const json& fixes = r.At(root, "", "randomFixes", json::value_t::array, p);
  for (size_t i = 0; i < fixes.size(); ++i) {
    const json& row = Reader::Item(fixes, i, p, q);
    Reader::Expect(row, json::value_t::array, q);
    std::string c;
    RandomFix fix;
    fix.frame = Reader::Int<uint64_t>(Reader::Item(row, 0, q, c), c, 0, UINT64_MAX);
    // Cell 0 holds the frame, so the state begins at cell 1.
    fix.after = ReadState(row, 1, q);
    f.randomFixes.push_back(fix);
  }
  const json& checks = r.At(root, "", "checks", json::value_t::array, p);
  for (size_t i = 0; i < checks.size(); ++i) {
    const json& row = Reader::Item(checks, i, p, q);
    Reader::Expect(row, json::value_t::array, q);
    std::string c;
    StateCheck check;
    check.frame = Reader::Int<uint64_t>(Reader::Item(row, 0, q, c), c, 0, UINT64_MAX);
    check.hash = Reader::HexValue(Reader::Item(row, 1, q, c), c);
    f.checks.push_back(check);
  }
  const json& outcomes = r.At(root, "", "outcomes", json::value_t::array, p);
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const json& row = Reader::Item(outcomes, i, p, q);
    Reader::Expect(row, json::value_t::object, q);
    std::string c;
    RaceOutcome o;
    // Outcomes are objects with named fields, unlike the rows above, so At is used with the row's
    // path q. The key "gold" fills goldAfter.
    o.levelId = Reader::Int<int>(r.At(row, q, "levelId", json::value_t::number_integer, c), c, -1, INT32_MAX);
    o.rank = Reader::Int<int>(r.At(row, q, "rank", json::value_t::number_integer, c), c, 0, 1000);
    o.goldAfter = Reader::Int<int>(r.At(row, q, "gold", json::value_t::number_integer, c), c, INT32_MIN, INT32_MAX);
    const json& order = r.At(row, q, "finishOrder", json::value_t::array, c);
    for (size_t k = 0; k < order.size(); ++k) {
      std::string n;
      const json& name = Reader::Item(order, k, c, n);
      Reader::Expect(name, json::value_t::string, n);
      o.finishOrder.push_back(name.get<std::string>());
    }
    f.outcomes.push_back(std::move(o));
  }
  ReadRuns(r.At(root, "", "runs", json::value_t::array, p), p, f.runs);
  return f;
}

// Takes the row by value and returns it with the four state numbers added, so the caller's row
// stays as it was.
json StateJson(const engine::Random::State& s, json row) {
  for (uint32_t v : s.s) row.push_back(v);
  return row;
}

}  // namespace

// Builds the whole document in memory. A key added here must be read in FromJson too, or its value
// is lost when the file is loaded.
std::string ReplayFile::ToText() const {
  json root = json::object();
  root["format"] = kFormat;
  root["version"] = version;
  root["seed"] = seed;
  root["screen"] = {screenWidth, screenHeight};
  json c = json::object();
  for (const auto& [file, hash] : content) c[file] = Hex(hash);
  root["content"] = c;
  json t = json::object();
  for (const auto& [name, value] : tuning) t[name] = value;
  root["tuning"] = t;
  root["tuningDelivered"] = tuningDelivered;
  json s = json::object();
  for (const auto& entry : store)
    std::visit([&](const auto& v) { s[entry.first] = v; }, entry.second);
  root["store"] = s;
  // Derived from the outcomes and there for whoever looks into the file; FromJson does not read it
  // back, as Levels can work it out again.
  root["levels"] = Levels();
  root["frames"] = frames;
  json times = json::array();
  // The time goes out as its bit pattern, so a replay steps by the very same float.
  for (const FrameTimeRun& run : frameTimes) times.push_back({run.count, Bits(run.seconds)});
  root["frameTimes"] = times;
  json in = json::array();
  for (const InputRecord& r : input) {
    switch (r.kind) {
      case InputRecord::Kind::Key:
        // The first three cells are common to all kinds; ReadInput relies on the word being in the
        // third.
        in.push_back({r.frame, r.source, "key", static_cast<int>(r.key.key), r.key.down});
        break;
      case InputRecord::Kind::Text: in.push_back({r.frame, r.source, "text", r.text}); break;
      case InputRecord::Kind::Pointer:
        in.push_back({r.frame, r.source, PointerTypeName(r.pointer.type),
                      r.pointer.kind == engine::PointerKind::Mouse ? "mouse" : "touch", r.pointer.id,
                      r.pointer.position.x, r.pointer.position.y});
        break;
    }
  }
  root["input"] = in;
  json ops = json::array();
  for (const TouchOp& op : touchOps) {
    json row = {op.frame, op.count, static_cast<int>(op.input.Phase), op.inDriverSlot ? 1 : 0};
    // These twelve numbers follow the four leading cells, in the order of the vector list in
    // ReadTouchOps.
    for (engine::Vec2 v : {op.input.FirstScreenPosition, op.input.ScreenPosition, op.input.DeltaScreenPosition,
                           op.input.FirstWorldPosition, op.input.WorldPosition, op.input.DeltaWorldPosition}) {
      row.push_back(v.x);
      row.push_back(v.y);
    }
    // The state is added just when there is one, giving a row of 20 cells instead of 16.
    ops.push_back(op.hasBefore ? StateJson(op.before, row) : row);
  }
  root["touchOps"] = ops;
  json fixes = json::array();
  // The braces around the frame make a one-element array, to which the state is added: five cells
  // in all.
  for (const RandomFix& fix : randomFixes) fixes.push_back(StateJson(fix.after, {fix.frame}));
  root["randomFixes"] = fixes;
  json checksJson = json::array();
  for (const StateCheck& check : checks) checksJson.push_back({check.frame, Hex(check.hash)});
  root["checks"] = checksJson;
  json outs = json::array();
  // The library makes an object of a braced list when each element is itself a pair that begins
  // with a text; the rows of numbers above become arrays.
  for (const RaceOutcome& o : outcomes)
    outs.push_back({{"levelId", o.levelId}, {"rank", o.rank}, {"finishOrder", o.finishOrder}, {"gold", o.goldAfter}});
  root["outcomes"] = outs;
  json runsJson = json::array();
  for (const PlayerRun& run : runs) {
    json poses = json::array();
    // Copied on purpose: the channel accessors take a reference that is not const, while the runs
    // are const in this method.
    for (PoseSample p : run.poses) {
      poses.push_back(p.stageIndex);
      poses.push_back(p.stageId);
      // Rounds to the nearest step instead of cutting off: 1.2346 at scale 1000 is 1234.6, is
      // stored as 1235 and read as 1.235. A yaw of 12.34 at scale 10 is stored as 123. The loss
      // happens once; writing the read value again gives the same number.
      for (const PoseChannel& c : kChannels) poses.push_back(static_cast<int>(std::lround(*c.at(p) * c.scale)));
    }
    runsJson.push_back({{"levelId", run.levelId},
                        {"startFrame", run.startFrame},
                        {"finishFrames", run.finishFrames},
                        {"poses", poses}});
  }
  root["runs"] = runsJson;
  return root.dump() + "\n";
}

// Writes to a temporary file next to the target and then renames it, so a failed write leaves an
// existing recording untouched. The error text is optional; the return value alone tells success.
bool ReplayFile::Write(const std::string& path, std::string* error) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  // A failure here is not reported on its own: without the folder the file below cannot be opened,
  // and that error is the one returned.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Two runs may keep the same file at once (two best runs of a level); each writes its own part.
  std::string temp = path + ".part" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << ToText();
    // Pushes buffered bytes out before the stream is tested, so a full disk shows up here and not
    // unnoticed in the destructor. The end of this block closes the file ahead of the rename.
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + temp;
      return false;
    }
  }
  // Both names share a folder, so this stays within one file system, where a rename replaces the
  // old file in one step: a reader finds either the old recording or the new one.
  fs::rename(temp, target, ec);
  if (ec) {
    if (error) *error = "cannot move " + temp + " to " + path + ": " + ec.message();
    return false;
  }
  return true;
}

std::optional<ReplayFile> ReplayFile::Parse(const std::string& text, const std::string& source, std::string* error) {
  // No callback and no exceptions: malformed text comes back as a discarded value, which is tested
  // next.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    if (error) *error = source + ": not a JSON text";
    return std::nullopt;
  }
  try {
    return FromJson(root);
  } catch (const BadField& bad) {
    // Both handlers fill in the message and fall through to the empty result at the end. The
    // source name leads the text, so the caller need not add it.
    if (error) *error = source + ": field " + bad.path + ": " + bad.problem;
  } catch (const json::exception& e) {
    if (error) *error = source + ": " + e.what();
  }
  return std::nullopt;
}

std::optional<ReplayFile> ReplayFile::Read(const std::string& path, std::string* error) {
  // Opened as binary so that the bytes reach the parser unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return std::nullopt;
  }
  std::stringstream text;
  // An empty file leaves the text empty, which Parse then reports as not being JSON.
  text << in.rdbuf();
  return Parse(text.str(), path, error);
}

// One id per outcome, in the order the races ended up in the list; a level raced twice appears
// twice.
std::vector<int> ReplayFile::Levels() const {
  std::vector<int> ids;
  for (const RaceOutcome& o : outcomes) ids.push_back(o.levelId);
  return ids;
}

}  // namespace replay
