/*
 * Gathers tuning values from JSON and KEY=VALUE texts, and later converts them into
 * FirebaseController's static variables. The loaders only append entries in arrival order, without
 * looking at whether a key is known or its value fits. Apply does that work: it goes through
 * kTunedValues to write the table's defaults, then replays the entries over them, with Store
 * choosing a converter from the type of the target pointer. All loading therefore has to come
 * before the Apply call that should see it.
 */
#include "core/remote_config.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/tuning_text.h"
#include "engine/core/log.h"
#include "engine/json/json_file.h"

namespace {

using Target = std::variant<int32_t*, float*, bool*, std::string*>;

/// A tuning value reachable from the remote source: its own name, its key in the defaults table.
struct TunedValue {
  const char* name;
  // Matched exactly against the defaults table, but ignoring case against loaded entries.
  const char* key;
  // The pointer type held here decides which converter Store runs, so a new row needs no other
  // code.
  Target target;
  /// A number that must be above 0 (a speed factor of 0 or less would stop every racer for good).
  bool mustBePositive = false;
};

// "LevelInfoNew" carries LevelInfo; the two AI keys carry the AI power steps after a race
// (LevelSucceededPoint is added after a win, LevelFailedPoint subtracted otherwise), whose
// built-in values equal the keys' defaults.
const TunedValue kTunedValues[] = {
    {"FinishLevelWhenLast", "FinishLevelWhenLast", &FirebaseController::FinishLevelWhenLast},
    {"LevelSucceededPoint", "AiIncreaseValue", &FirebaseController::LevelSucceededPoint},
    {"LevelFailedPoint", "AiDecreaseValue", &FirebaseController::LevelFailedPoint},
    {"LevelInfo", "LevelInfoNew", &FirebaseController::LevelInfo},
    {"StartFromRandomLevels", "StartFromRandomLevels", &FirebaseController::StartFromRandomLevels},
    {"ExcludedLevelIds", "ExcludedLevelIds", &FirebaseController::ExcludedLevelIds},
    {"LevelList", "LevelList", &FirebaseController::LevelList},
    {"LevelWinPoints", "LevelWinPoints", &FirebaseController::LevelWinPoints},
    {"DynamicThemeOn", "DynamicThemeOn", &FirebaseController::DynamicThemeOn},
    {"BonusModeFrequency", "BonusModeFrequency", &FirebaseController::BonusModeFrequency},
    {"BonusLevelGoldPerActor", "BonusLevelGoldPerActor", &FirebaseController::BonusLevelGoldPerActor},
    {"BonusLevelOn", "BonusLevelOn", &FirebaseController::BonusLevelOn},
    {"AIStartValue", "AiStartValue", &FirebaseController::AIStartValue},
    {"StageCountInLevel", "StageCountInLevel", &FirebaseController::StageCountInLevel},
    {"FunStageFrequency", "FunStageFrequency", &FirebaseController::FunStageFrequency},
    {"GlobalSpeedMultiplier", "GlobalSpeedMultiplier", &FirebaseController::GlobalSpeedMultiplier, true},
    {"SeasonRewardedStatus", "SeasonRewardedStatus", &FirebaseController::SeasonRewardedStatus},
    {"InterstitialCooldown", "InterstitialCooldown", &FirebaseController::InterstitialCooldown},
    {"DefaultAiMistakeRate", "DefaultAiMistakeRate", &FirebaseController::DefaultAiMistakeRate},
    {"MinAiMistakeRate", "MinAiMistakeRate", &FirebaseController::MinAiMistakeRate},
    {"AiPowerCoefficient", "AiPowerCoefficient", &FirebaseController::AiPowerCoefficient},
    {"UseFormerAiSystem", "UseFormerAiSystem", &FirebaseController::UseFormerAiSystem},
    {"MaxAiPower", "MaxAiPower", &FirebaseController::MaxAiPower},
    {"MathpowerOfAiPower", "MathpowerOfAiPower", &FirebaseController::MathpowerOfAiPower},
};

// ASCII-style comparison byte by byte. The casts to unsigned char matter because std::tolower is
// undefined for negative values other than EOF, which a plain char can hold.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// Accepts either spelling, so "LevelInfo" and "LevelInfoNew" reach the same row. The first
// matching row wins, so a new row's name or key must not equal one belonging to another row.
const TunedValue* FindTuned(std::string_view key) {
  for (const TunedValue& v : kTunedValues)
    if (EqualsIgnoringCase(key, v.key) || EqualsIgnoringCase(key, v.name)) return &v;
  return nullptr;
}

// Formats a value for warnings. Texts are quoted, so the text "5" can be told from the number 5.
std::string Describe(const RemoteConfigValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) return fmt::format("{}", *d);
  return "\"" + std::get<std::string>(value) + "\"";
}

// Converters: empty result = the value does not fit the target's kind.
std::optional<int32_t> ToInt(const RemoteConfigValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) {
    // Checked before the narrowing cast, so 3000000000 is refused instead of wrapping to a
    // negative number.
    if (*i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(*i);
  }
  if (const auto* d = std::get_if<double>(&v)) {
    // A decimal is accepted only when it is whole: 3.0 becomes 3, while 2.5 is refused rather than
    // rounded.
    if (*d != std::trunc(*d) || std::abs(*d) > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(*d);
  }
  return tuning_text::ParseInt(std::get<std::string>(v));
}

std::optional<float> ToFloat(const RemoteConfigValue& v) {
  double d = 0;
  if (const auto* i = std::get_if<int64_t>(&v)) {
    d = static_cast<double>(*i);
  } else if (const auto* dd = std::get_if<double>(&v)) {
    d = *dd;
  } else if (std::optional<double> parsed = tuning_text::ParseNumber(std::get<std::string>(v))) {
    d = *parsed;
  } else {
    return std::nullopt;
  }
  // Converting a double beyond float's range is undefined, so a value such as 1e39 is refused
  // before the cast.
  if (std::abs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

// Numbers are looser than texts here: any nonzero number is true, but a text must be 1, 0, true or
// false after trimming. A JSON 2 therefore turns a flag on, while "2" from a KEY=VALUE text is
// refused.
std::optional<bool> ToBool(const RemoteConfigValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i != 0;
  if (const auto* d = std::get_if<double>(&v)) return *d != 0;
  std::string_view text = tuning_text::Trim(std::get<std::string>(v));
  if (text == "1" || EqualsIgnoringCase(text, "true")) return true;
  if (text == "0" || EqualsIgnoringCase(text, "false")) return false;
  return std::nullopt;
}

// Never refuses: a number is written out as text, so a list holding one id may be given as 104
// without quotes.
std::optional<std::string> ToText(const RemoteConfigValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  return fmt::format("{}", std::get<double>(v));
}

// The cases follow the order of the alternatives in Target; reordering that variant would make the
// warnings name the wrong kind.
const char* KindName(const Target& t) {
  switch (t.index()) {
    case 0: return "a whole number";
    case 1: return "a number";
    case 2: return "0, 1, true or false";
    default: return "a text";
  }
}

/// Writes `value` into the target; false when it does not fit.
bool Store(const Target& target, const RemoteConfigValue& value) {
  return std::visit(
      [&](auto* p) {
        using T = std::remove_pointer_t<decltype(p)>;
        // Stays empty unless the one converter compiled for T succeeds, so a refused value leaves
        // the target untouched.
        std::optional<T> converted;
        if constexpr (std::is_same_v<T, int32_t>) converted = ToInt(value);
        if constexpr (std::is_same_v<T, float>) converted = ToFloat(value);
        if constexpr (std::is_same_v<T, bool>) converted = ToBool(value);
        if constexpr (std::is_same_v<T, std::string>) converted = ToText(value);
        if (!converted) return false;
        *p = *converted;
        return true;
      },
      target);
}

// Turns a JSON member into a stored value; null, arrays and objects give an empty result. Flags
// become 1 or 0, so they also fit number targets, and a text target receives "1" or "0".
std::optional<RemoteConfigValue> FromJson(const nlohmann::json& j) {
  if (j.is_boolean()) return RemoteConfigValue(int64_t{j.get<bool>() ? 1 : 0});
  if (j.is_number_integer()) {
    // nlohmann counts unsigned numbers as integers too, and reading one above the int64_t maximum
    // as signed would change its value.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return RemoteConfigValue(j.get<int64_t>());
  }
  if (j.is_number_float()) return RemoteConfigValue(j.get<double>());
  if (j.is_string()) return RemoteConfigValue(j.get<std::string>());
  return std::nullopt;
}

}  // namespace

bool RemoteConfig::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Warning("Remote config {}: cannot be read; its values are not applied", path);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), path);
}

bool RemoteConfig::LoadText(std::string_view json, std::string_view source) {
  engine::Result<engine::json::Value> parsed = engine::json::Parse(json, source);
  if (!parsed) {
    engine::Log::Warning("Remote config {}; its values are not applied", parsed.Error());
    return false;
  }
  const engine::json::Value& root = *parsed;
  if (!root.is_object()) {
    engine::Log::Warning("Remote config {}: not a JSON object of key -> value; its values are not applied", source);
    return false;
  }
  for (auto it = root.begin(); it != root.end(); ++it) {
    std::optional<RemoteConfigValue> value = FromJson(it.value());
    if (!value) {
      engine::Log::Warning("Remote config {}: key \"{}\" holds {}, not a number, flag or text; ignored",
                           source, it.key(), it.value().type_name());
      continue;
    }
    // The source name is copied because Apply uses it in warnings after the caller's view may be
    // gone.
    entries_.push_back({it.key(), std::move(*value), std::string(source)});
  }
  // Set even for an empty object or one whose members were all skipped; Apply then still writes
  // the table's defaults.
  delivered_ = true;
  return true;
}

// Splits at the first "=", so "A=b=c" gives key A and value "b=c". Only the key is trimmed. The
// value is kept as text, and its kind is settled in Apply.
bool RemoteConfig::AddTune(std::string_view keyEqualsValue) {
  size_t eq = keyEqualsValue.find('=');
  std::string_view key = eq == std::string_view::npos ? std::string_view() : tuning_text::Trim(keyEqualsValue.substr(0, eq));
  if (key.empty()) {
    engine::Log::Warning("Remote config --tune \"{}\": expected KEY=VALUE; ignored", keyEqualsValue);
    return false;
  }
  entries_.push_back({std::string(key), std::string(keyEqualsValue.substr(eq + 1)), "--tune"});
  delivered_ = true;
  return true;
}

void RemoteConfig::Apply(const RemoteConfigTable& table) const {
  if (!delivered_) return;
  // Defaults go in before any entry, so an entry refused below leaves the default standing. A key
  // missing from the table leaves its variable as it was.
  for (const TunedValue& tuned : kTunedValues) {
    for (const auto& [key, value] : table)
      if (key == tuned.key) Store(tuned.target, value);
  }
  for (const Entry& e : entries_) {
    const TunedValue* tuned = FindTuned(e.key);
    if (!tuned) {
      engine::Log::Warning("Remote config {}: unknown key \"{}\"; ignored", e.source, e.key);
      continue;
    }
    if (tuned->mustBePositive) {
      // Tested after conversion to float, as that is what gets stored: 1e-50 becomes 0 and is
      // refused here. The negated comparison also catches NaN. A value that is no number at all
      // passes on to Store, which reports the expected kind.
      std::optional<float> number = ToFloat(e.value);
      if (number && !(*number > 0.0f)) {
        engine::Log::Warning("Remote config {}: key \"{}\" must be above 0, got {}; ignored", e.source, e.key,
                             Describe(e.value));
        continue;
      }
    }
    if (!Store(tuned->target, e.value))
      engine::Log::Warning("Remote config {}: key \"{}\" expects {}, got {}; ignored", e.source, e.key,
                           KindName(tuned->target), Describe(e.value));
  }
  // Set once values are in place, even if every entry was refused, since the defaults were still
  // applied.
  FirebaseController::ValueTaken = true;
}
