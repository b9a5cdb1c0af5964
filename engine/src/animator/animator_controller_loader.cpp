/*
 * Builds an animator controller from JSON text or a JSON file. FieldCheck walks the raw document
 * first and only gathers warnings about fields that have no effect. ControllerReader then fills
 * the controller through a RecordReader, turning the names of states and parameters into indices.
 * If every field was read, Finalize checks the whole, and its problem is reported through the same
 * reader. The result holds a controller on success and an error text otherwise, with the warnings
 * in both cases.
 */
#include "engine/animator/animator_controller_loader.h"

#include <initializer_list>

#include "engine/core/log.h"
#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"

namespace engine {
namespace {

using json::Presence;
using json::RecordReader;
using json::Value;

// --- fields that nothing reads: warned about, since they are usually misspellings -------------

class FieldCheck {
 public:
  FieldCheck(const std::string& file, std::vector<std::string>& warnings) : file_(file), warnings_(warnings) {}

  // The lists of known names here and below mirror what ControllerReader reads. A field added
  // there must be added here too, or valid files will draw a warning.
  void Controller(const Value& doc) {
    Keys(doc, "", {"name", "parameters", "layers"});
    Each(doc, "parameters", "", [&](const Value& p, const std::string& at) { Keys(p, at, {"name", "type", "default"}); });
    Each(doc, "layers", "", [&](const Value& l, const std::string& at) {
      Keys(l, at, {"name", "weight", "defaultState", "states", "anyStateTransitions"});
      Each(l, "states", at, [&](const Value& s, const std::string& sat) { State(s, sat); });
      Each(l, "anyStateTransitions", at, [&](const Value& t, const std::string& tat) { Transition(t, tat, true); });
    });
  }

 private:
  void State(const Value& s, const std::string& at) {
    Keys(s, at, {"name", "tag", "pose", "length", "speed", "loop", "rootMotion", "transitions"});
    if (auto it = s.find("rootMotion"); it != s.end()) {
      Keys(*it, at + ".rootMotion", {"velocity", "displacement", "curve"});
      Each(*it, "curve", at + ".rootMotion", [&](const Value& k, const std::string& kat) { Keys(k, kat, {"t", "position"}); });
    }
    Each(s, "transitions", at, [&](const Value& t, const std::string& tat) { Transition(t, tat, false); });
  }

  void Transition(const Value& t, const std::string& at, bool anyState) {
    Keys(t, at, {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
    // The name is in the known list above so that it gets this more exact message instead of
    // "unknown field". CanTake consults the flag only for any-state transitions.
    if (!anyState && t.is_object() && t.contains("canTransitionToSelf"))
      Warn(at + ".canTransitionToSelf", "only any-state transitions use it, ignored");
    Each(t, "conditions", at, [&](const Value& c, const std::string& cat) { Keys(c, cat, {"parameter", "mode", "threshold"}); });
  }

  // Visits the elements of an array field and hands each its path: key "states" under "layers[0]"
  // gives "layers[0].states[2]" for the third. A missing field or one of another type is passed
  // over without a warning, since this pass only looks for unknown names.
  template <typename F>
  void Each(const Value& obj, const char* key, const std::string& at, F visit) {
    if (!obj.is_object()) return;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return;
    std::string base = at.empty() ? key : at + "." + key;
    for (size_t i = 0; i < it->size(); ++i) visit((*it)[i], base + "[" + std::to_string(i) + "]");
  }

  // Looks at one object's own keys only; nested objects need a call of their own.
  void Keys(const Value& obj, const std::string& at, std::initializer_list<std::string_view> known) {
    if (!obj.is_object()) return;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool isKnown = it.key() == "comment";  // authors' notes are allowed in every object
      for (std::string_view k : known) isKnown = isKnown || it.key() == k;
      if (!isKnown) Warn(at.empty() ? it.key() : at + "." + it.key(), "unknown field, ignored");
    }
  }

  void Warn(const std::string& path, const char* message) {
    warnings_.push_back(file_ + ": field \"" + path + "\": " + message);
  }

  // Both members refer to the caller's objects, so a FieldCheck must not outlive them;
  // FromDocument uses it within a single statement.
  const std::string& file_;
  std::vector<std::string>& warnings_;
};

// --- the definition ---------------------------------------------------------------------------

class ControllerReader {
 public:
  explicit ControllerReader(AnimatorController& c) : c_(c) {}

  // Parameters must be read before layers, whatever their order in the file, because Condition
  // looks names up in the parameters gathered so far.
  void Read(RecordReader& r) {
    r.Optional("name", c_.name);
    r.Array("parameters", [&](RecordReader& p, size_t) { Parameter(p); });
    r.Array("layers", [&](RecordReader& l, size_t) { Layer(l); });
  }

 private:
  void Parameter(RecordReader& r) {
    AnimatorParameter p;
    r.Required("name", p.name);
    r.Enum("type", p.type,
           {{"float", AnimatorParameterType::Float},
            {"int", AnimatorParameterType::Int},
            {"bool", AnimatorParameterType::Bool},
            {"trigger", AnimatorParameterType::Trigger}});
    if (r.Has("default")) {
      bool b = false;
      int i = 0;
      // The type decides how the default is read, so it has to be known by now. Every kind ends up
      // as a float: an int 3 becomes 3.0 and a bool true becomes 1.0.
      switch (p.type) {
        case AnimatorParameterType::Float: r.Required("default", p.defaultValue); break;
        case AnimatorParameterType::Int:
          if (r.Required("default", i)) p.defaultValue = static_cast<float>(i);
          break;
        case AnimatorParameterType::Bool:
          if (r.Required("default", b)) p.defaultValue = b ? 1.0f : 0.0f;
          break;
        case AnimatorParameterType::Trigger: r.Fail("default", "a trigger starts clear and takes no default"); break;
      }
    }
    // Added even if a field above failed, so conditions that name this parameter do not report it
    // as unknown as well.
    c_.parameters.push_back(std::move(p));
  }

  void Layer(RecordReader& r) {
    AnimatorLayer layer;
    r.Required("name", layer.name);
    r.Optional("weight", layer.defaultWeight);
    // State names first, so that transitions may name states listed after them.
    stateNames_.clear();
    // Each element adds one entry, even if it has no usable name, so a position in stateNames_ is
    // also the state's index in the layer. Skipping an element would shift the destinations of all
    // later states.
    if (const Value* states = r.Find("states"); states && states->is_array())
      for (const Value& s : *states) {
        auto name = s.is_object() ? s.find("name") : s.end();
        stateNames_.push_back(s.is_object() && name != s.end() && name->is_string() ? name->get<std::string>() : "");
      }
    std::string defaultState;
    // An unknown name leaves -1 in defaultState, but the recorded failure keeps the controller
    // from being finalized or returned.
    if (r.Optional("defaultState", defaultState) && (layer.defaultState = StateIndex(defaultState)) < 0)
      r.Fail("defaultState", "unknown state \"" + defaultState + "\"");
    r.Array("states", [&](RecordReader& s, size_t) { layer.states.push_back(State(s)); });
    r.Array(
        "anyStateTransitions", [&](RecordReader& t, size_t) { layer.anyStateTransitions.push_back(Transition(t)); },
        Presence::Optional);
    c_.layers.push_back(std::move(layer));
  }

  AnimatorState State(RecordReader& r) {
    AnimatorState s;
    r.Required("name", s.name);
    r.Optional("tag", s.tag);
    r.Optional("pose", s.pose);
    r.Required("length", s.length);
    r.Optional("speed", s.speed);
    r.Optional("loop", s.loop);
    const Value* motion = r.Find("rootMotion");
    // The three counts must add up to 1: an empty object gives 0, velocity together with curve
    // gives 2, and both are refused without reading further. RootMotion can therefore take the
    // curve for granted once the other two are absent.
    if (motion && motion->is_object() &&
        motion->count("velocity") + motion->count("displacement") + motion->count("curve") != 1)
      r.Fail("rootMotion", "give exactly one of velocity, displacement, curve");
    else
      r.Object("rootMotion", [&](RecordReader& m) { RootMotion(m, s); }, Presence::Optional);
    r.Array("transitions", [&](RecordReader& t, size_t) { s.transitions.push_back(Transition(t)); }, Presence::Optional);
    return s;
  }

  // All three forms end up as keys over normalized time. A displacement covers one whole cycle
  // whatever the length, while a velocity is multiplied by it: with length 0.5, velocity 4 and
  // displacement 2 along x give the same keys.
  void RootMotion(RecordReader& r, AnimatorState& s) {
    Vec3 v;
    if (r.Has("velocity")) {
      if (r.Required("velocity", v)) s.SetConstantVelocity(v);  // the length was read before
    } else if (r.Has("displacement")) {
      if (r.Required("displacement", v)) s.rootMotion = {RootMotionKey{0.0f, Vec3::Zero()}, RootMotionKey{1.0f, v}};
    } else {
      // Keys are taken as they come; their range and order are checked later by CheckState.
      r.Array("curve", [&](RecordReader& k, size_t) {
        RootMotionKey key;
        k.Required("t", key.time);
        k.Required("position", key.position);
        s.rootMotion.push_back(key);
      });
      // Has to be refused here, because Finalize accepts a state without keys as one that has no
      // root motion.
      if (s.rootMotion.empty()) r.Fail("curve", "needs at least one key");
    }
  }

  AnimatorTransition Transition(RecordReader& r) {
    AnimatorTransition t;
    std::string to;
    if (r.Required("to", to) && (t.destination = StateIndex(to)) < 0) r.Fail("to", "unknown state \"" + to + "\"");
    // Presence alone turns the exit time on, so an explicit 0 counts as having one and differs
    // from leaving the field out.
    t.hasExitTime = r.Has("exitTime");
    r.Optional("exitTime", t.exitTime);
    r.Optional("duration", t.duration);
    r.Optional("offset", t.offset);
    r.Optional("canTransitionToSelf", t.canTransitionToSelf);
    r.Array("conditions", [&](RecordReader& c, size_t) { t.conditions.push_back(Condition(c)); }, Presence::Optional);
    return t;
  }

  AnimatorCondition Condition(RecordReader& r) {
    AnimatorCondition cond;
    std::string name;
    // Without a parameter there is no type to decide how mode and threshold are read, so the rest
    // is skipped.
    if (!r.Required("parameter", name)) return cond;
    cond.parameter = -1;
    // The scan does not stop at a match, so the last of several equal names would win; Finalize
    // refuses such duplicates anyway.
    for (size_t i = 0; i < c_.parameters.size(); ++i)
      if (c_.parameters[i].name == name) cond.parameter = static_cast<int>(i);
    if (cond.parameter < 0) {
      r.Fail("parameter", "unknown parameter \"" + name + "\"");
      return cond;
    }
    AnimatorParameterType type = c_.parameters[static_cast<size_t>(cond.parameter)].type;
    bool numeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
    // Bools and triggers may leave the mode out: they then test "true" and "trigger".
    cond.mode = type == AnimatorParameterType::Bool ? AnimatorConditionMode::True : AnimatorConditionMode::Trigger;
    // A numeric parameter must state its mode, so the preset above only matters for bools and
    // triggers. Any listed mode is accepted at this point; one that does not suit the type, such
    // as "greater" on a bool, is refused by ModeFits during Finalize.
    r.Enum("mode", cond.mode,
           {{"greater", AnimatorConditionMode::Greater},
            {"less", AnimatorConditionMode::Less},
            {"equals", AnimatorConditionMode::Equals},
            {"notEquals", AnimatorConditionMode::NotEquals},
            {"true", AnimatorConditionMode::True},
            {"false", AnimatorConditionMode::False},
            {"trigger", AnimatorConditionMode::Trigger}},
           numeric ? Presence::Required : Presence::Optional);
    // A threshold given for a bool or trigger is not read and draws no warning, since FieldCheck
    // knows the name.
    if (numeric) r.Required("threshold", cond.threshold);
    return cond;
  }

  // Only meaningful for the layer being read, as Layer refills the names each time. Returns the
  // first match, or -1, which callers turn into a failure.
  int StateIndex(const std::string& name) const {
    for (size_t i = 0; i < stateNames_.size(); ++i)
      if (stateNames_[i] == name) return static_cast<int>(i);
    return -1;
  }

  AnimatorController& c_;
  std::vector<std::string> stateNames_;
};

AnimatorControllerLoad FromDocument(const Value& doc, const std::string& source) {
  AnimatorControllerLoad result;
  // Runs before the reading, so a rejected file still reports its unknown fields, which may
  // explain a missing required one.
  FieldCheck(source, result.warnings).Controller(doc);
  // Finalized in place and then handed on by pointer. Copying the object instead would leave its
  // plan pointing at a different source, and each animator would have to build its own.
  auto controller = std::make_shared<AnimatorController>();
  RecordReader r(doc, source);
  ControllerReader(*controller).Read(r);
  // The structural checks only make sense once every field was read.
  if (r.Ok())
    if (auto problem = controller->Finalize()) r.Fail(problem->field, problem->message);
  // Covers both a field that could not be read and a problem found by Finalize, as both were
  // recorded in the reader.
  if (!r.Ok()) {
    result.error = r.ErrorText();
    return result;
  }
  result.controller = std::move(controller);
  return result;
}

}  // namespace

// Logs nothing itself: warnings and errors are left in the result for the caller to show.
AnimatorControllerLoad ParseAnimatorController(std::string_view text, std::string_view source) {
  Result<Value> doc = json::Parse(text, source);
  if (!doc) {
    AnimatorControllerLoad result;
    result.error = doc.Error();
    return result;
  }
  return FromDocument(*doc, std::string(source));
}

AnimatorControllerLoad LoadAnimatorController(const std::string& path) {
  AnimatorControllerLoad result;
  if (Result<Value> doc = json::ReadFile(path))
    result = FromDocument(*doc, path);
  else
    result.error = doc.Error();
  // Warnings are logged even when the controller is rejected, and they stay in the result along
  // with the error, so a caller that logs them again would repeat them.
  for (const std::string& w : result.warnings) Log::Warning("{}", w);
  if (!result.error.empty()) Log::Warning("animator controller rejected:\n{}", result.error);
  return result;
}

}  // namespace engine
