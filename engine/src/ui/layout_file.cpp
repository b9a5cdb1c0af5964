/*
 * Reads a UI layout from JSON into plain definitions and builds live elements from them.
 * ReadLayout fills a tree of ElementDef through one reader function per section, checking values
 * and part paths on the way, so that mistakes are reported against the file and its fields.
 * Instantiate then walks the definitions, adding each element below its parent with graphic,
 * children, layout group and control, in that order. The split lets one document be instantiated
 * many times without touching the file again.
 */
#include "engine/ui/layout_file.h"

#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"
#include "engine/ui/button.h"
#include "engine/ui/color_picker.h"
#include "engine/ui/element.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/font.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite_file.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine::ui {
namespace {

using json::Presence;
using json::RecordReader;

// Shared by text alignment and layout groups. The array behind a namespace-scope initializer_list
// lives as long as the list itself, so it can be handed out at any time.
const std::initializer_list<std::pair<std::string_view, TextAnchor>> kAnchors = {
    {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};

void ReadRect(RecordReader& r, RectTransform& rect) {
  bool stretch = false;
  r.Optional("stretch", stretch);
  // Comes first because it replaces the whole rectangle; the keys below then override single
  // fields. With inset 10, sizeDelta starts as (-20, -20), and a "size" key replaces it entirely,
  // inset included.
  if (stretch) {
    float inset = 0;
    r.Optional("inset", inset);
    rect = RectTransform::Stretch(inset);
  }
  r.Optional("anchorMin", rect.anchorMin);
  r.Optional("anchorMax", rect.anchorMax);
  Vec2 anchor;
  // Shorthand for a point anchor; it is read after anchorMin and anchorMax and so wins over both.
  if (r.Optional("anchor", anchor)) rect.anchorMin = rect.anchorMax = anchor;
  r.Optional("pivot", rect.pivot);
  r.Optional("position", rect.anchoredPosition);
  r.Optional("size", rect.sizeDelta);
  r.Optional("scale", rect.scale);
}

void ReadImage(RecordReader& r, ImageDef& d) {
  // Looked up here only to report an unknown name together with its field; the sprite itself is
  // fetched again in Instantiate.
  if (r.Optional("sprite", d.sprite) && !FindSprite(d.sprite))
    r.Fail("sprite", "is not one of White, Rounded, Circle, Pill, nor a picture content/ui/pictures/" + d.sprite + ".png");
  r.Optional("color", d.color);
  r.Enum("type", d.type, {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}},
         Presence::Optional);
  r.Enum("fillMethod", d.fillMethod,
         {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360}},
         Presence::Optional);
  r.Enum("fillOrigin", d.fillOrigin,
         {{"Left", FillOrigin::Left}, {"Right", FillOrigin::Right}, {"Bottom", FillOrigin::Bottom}, {"Top", FillOrigin::Top}},
         Presence::Optional);
  // SetFillAmount would clamp a wrong value silently, so it is reported here.
  if (r.Optional("fill", d.fill) && (d.fill < 0 || d.fill > 1)) r.Fail("fill", "must lie in [0, 1]");
  r.Optional("raycastTarget", d.raycastTarget);
}

void ReadText(RecordReader& r, TextDef& d) {
  r.Optional("text", d.text);
  // Instantiate takes every name but "Title" as the body font, so a misspelt one has to be caught
  // here.
  if (r.Optional("font", d.font) && d.font != "Body" && d.font != "Title") r.Fail("font", "must be Body or Title");
  if (r.Optional("size", d.style.fontSize) && d.style.fontSize <= 0) r.Fail("size", "must be above 0");
  r.Enum("align", d.style.alignment, kAnchors, Presence::Optional);
  r.Optional("wrap", d.style.wrap);
  r.Optional("lineSpacing", d.style.lineSpacing);
  r.Optional("color", d.color);
  Color shadow;
  // Set only when the key is present: an empty optional means that Instantiate adds no shadow at
  // all.
  if (r.Optional("shadow", shadow)) d.shadow = shadow;
  r.Optional("shadowOffset", d.shadowOffset);
}

void ReadControl(RecordReader& r, ControlDef& d) {
  r.Enum("kind", d.kind,
         {{"Button", ControlKind::Button}, {"Toggle", ControlKind::Toggle}, {"Slider", ControlKind::Slider},
          {"InputField", ControlKind::InputField}, {"EventTrigger", ControlKind::EventTrigger},
          {"ScrollView", ControlKind::ScrollView}, {"ColorPicker", ControlKind::ColorPicker}});
  r.Optional("interactable", d.interactable);
  // Giving this key, even with a single colour in it, turns off the shades that Instantiate would
  // derive from the image colour.
  if (r.Has("colors")) {
    ColorBlock c;
    r.Object("colors", [&](RecordReader& cr) {
      cr.Optional("normal", c.normal);
      cr.Optional("pressed", c.pressed);
      cr.Optional("disabled", c.disabled);
    });
    d.colors = c;
  }
  // The keys below are read whatever the kind is; Instantiate uses only those that its kind needs.
  // Part paths are checked in ReadElement, once the children are known.
  r.Optional("checkmark", d.checkmark);
  r.Optional("fill", d.fill);
  r.Optional("handle", d.handle);
  r.Optional("text", d.text);
  r.Optional("placeholder", d.placeholder);
  r.Optional("content", d.content);
  r.Optional("isOn", d.isOn);
  r.Optional("min", d.min);
  r.Optional("max", d.max);
  r.Optional("value", d.value);
  r.Optional("wholeNumbers", d.wholeNumbers);
  if (r.Optional("characterLimit", d.characterLimit) && d.characterLimit < 0) r.Fail("characterLimit", "must be 0 or more");
}

void ReadLayoutGroup(RecordReader& r, LayoutDef& d) {
  r.Enum("axis", d.axis, {{"Horizontal", LayoutAxis::Horizontal}, {"Vertical", LayoutAxis::Vertical}, {"Grid", LayoutAxis::Grid}});
  std::vector<float> pad;
  if (r.List("padding", pad, Presence::Optional)) {
    if (pad.size() == 4)
      d.padding = {pad[0], pad[1], pad[2], pad[3]};
    else
      r.Fail("padding", "expected [left, right, top, bottom]");
  }
  r.Optional("spacing", d.spacing);
  r.Optional("cellSize", d.cellSize);
  r.Optional("gridSpacing", d.gridSpacing);
  if (r.Optional("columns", d.columns) && d.columns < 1) r.Fail("columns", "must be 1 or more");
  r.Enum("childAlignment", d.childAlignment, kAnchors, Presence::Optional);
  r.Optional("forceExpandCross", d.forceExpandCross);
  r.Optional("fitContent", d.fitContent);
}

// Follows a slash-separated path through the definitions as Element::Find does through live
// elements, which allows a wrong path to be rejected before any element exists. An empty path
// gives the starting definition, a missing name null.
const ElementDef* FindDef(const ElementDef& from, std::string_view path) {
  const ElementDef* at = &from;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    const ElementDef* next = nullptr;
    for (const ElementDef& c : at->children)
      if (c.name == head) next = &c;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at;
}

void ReadElement(RecordReader& r, ElementDef& d) {
  r.Required("name", d.name);
  if (r.Has("rect")) r.Object("rect", [&](RecordReader& rr) { ReadRect(rr, d.rect); });
  r.Optional("active", d.active);
  r.Optional("safeArea", d.safeArea);
  r.Optional("clips", d.clips);
  r.Optional("ignoreLayout", d.ignoreLayout);
  if (r.Has("group")) {
    // Filled locally and then stored, so the definition has a group only if the file names one;
    // Instantiate leaves the element without a group otherwise.
    CanvasGroup g;
    r.Object("group", [&](RecordReader& gr) {
      gr.Optional("alpha", g.alpha);
      gr.Optional("interactable", g.interactable);
      gr.Optional("blocksRaycasts", g.blocksRaycasts);
    });
    d.group = g;
  }
  if (r.Has("image")) r.Object("image", [&](RecordReader& ir) { ReadImage(ir, d.image.emplace()); });
  if (r.Has("text")) r.Object("text", [&](RecordReader& tr) { ReadText(tr, d.text.emplace()); });
  // An element holds a single graphic, and AddText would destroy the image that was added just
  // before it.
  if (d.image && d.text) r.Fail("text", "an element draws one graphic: put the text on a child");
  if (r.Has("control")) r.Object("control", [&](RecordReader& cr) { ReadControl(cr, d.control); });
  if (r.Has("layout")) r.Object("layout", [&](RecordReader& lr) { ReadLayoutGroup(lr, d.layout.emplace()); });
  if (r.Has("children"))
    r.Array("children", [&](RecordReader& cr, size_t) { ReadElement(cr, d.children.emplace_back()); });
  // Controls point at their parts by path; each must name a child.
  const ControlDef& c = d.control;
  // Has to follow the reading of the children, since FindDef searches them. An empty path means
  // that the control goes without that part and is not an error.
  for (auto [field, path] : {std::pair<const char*, const std::string*>{"checkmark", &c.checkmark},
                             {"fill", &c.fill}, {"handle", &c.handle}, {"text", &c.text},
                             {"placeholder", &c.placeholder}, {"content", &c.content}})
    if (!path->empty() && !FindDef(d, *path))
      r.Fail(std::string("control.") + field, "names no child element \"" + *path + "\"");
}

}  // namespace

Result<LayoutDocument> ReadLayout(const std::string& path) {
  auto value = json::ReadFile(path);
  // A file that cannot be read or parsed ends here; findings about its contents go through the
  // RecordReader and its Finish.
  if (!value) return value.AsFailure();
  LayoutDocument doc;
  doc.file = path;
  RecordReader r(*value, path);
  r.Object("root", [&](RecordReader& rr) { ReadElement(rr, doc.root); });
  return r.Finish(std::move(doc));
}

// Builds one definition and everything below it, and returns the new element, which the parent
// owns. The definition is only read, so it can be used again.
Element& Instantiate(const ElementDef& d, Element& parent) {
  Element& e = parent.AddChild(d.name);
  e.SetTransform(d.rect);
  e.SetFitsSafeArea(d.safeArea);
  e.SetClipsChildren(d.clips);
  e.SetIgnoredByLayout(d.ignoreLayout);
  if (d.group) e.SetGroup(*d.group);
  if (d.image) {
    Image& image = e.AddImage();
    // Without a sprite name the image stays a plain coloured rectangle.
    if (!d.image->sprite.empty()) image.SetSprite(FindSprite(d.image->sprite));
    image.SetColor(d.image->color);
    image.SetType(d.image->type);
    image.SetFillMethod(d.image->fillMethod);
    image.SetFillOrigin(d.image->fillOrigin);
    image.SetFillAmount(d.image->fill);
    image.SetRaycastTarget(d.image->raycastTarget);
  }
  if (d.text) {
    Text& text = e.AddText();
    text.SetFont(d.text->font == "Title" ? Font::Title() : Font::Body());
    text.SetStyle(d.text->style);
    text.SetColor(d.text->color);
    text.SetText(d.text->text);
    if (d.text->shadow) text.SetShadow(*d.text->shadow, d.text->shadowOffset);
  }
  // Children must exist before the control is made, because its parts are found by path among the
  // live elements.
  for (const ElementDef& c : d.children) Instantiate(c, e);
  if (d.layout) {
    auto& g = e.Add<LayoutGroup>(d.layout->axis);
    g.padding = d.layout->padding;
    g.spacing = d.layout->spacing;
    g.cellSize = d.layout->cellSize;
    g.gridSpacing = d.layout->gridSpacing;
    g.columns = d.layout->columns;
    g.childAlignment = d.layout->childAlignment;
    g.forceExpandCross = d.layout->forceExpandCross;
    g.fitContent = d.layout->fitContent;
  }
  const ControlDef& c = d.control;
  // The empty path needs its own case: Element::Find would return the element itself, and a toggle
  // without a checkmark would then switch its own element off.
  auto find = [&](const std::string& path) { return path.empty() ? nullptr : e.Find(path); };
  Selectable* selectable = nullptr;
  switch (c.kind) {
    case ControlKind::None: break;
    case ControlKind::Button: selectable = &e.Add<Button>(); break;
    case ControlKind::Toggle: {
      auto& t = e.Add<Toggle>();
      t.SetIsOn(c.isOn, false);
      // SetGraphic applies the present state at once, so the checkmark is right even if SetIsOn
      // found nothing to change.
      t.SetGraphic(find(c.checkmark));
      selectable = &t;
      break;
    }
    case ControlKind::Slider: {
      auto& s = e.Add<Slider>();
      // The range goes before the value, because SetValue clamps to the range in force: a value of
      // 50 meant for 0..100 would be cut to 1 under a range of 0..1.
      s.SetRange(c.min, c.max, c.wholeNumbers);
      s.SetValue(c.value, false);
      // Each of these setters updates the visuals, so the parts take up the value set above
      // although no listener is called.
      s.SetFillRect(find(c.fill));
      s.SetHandleRect(find(c.handle));
      selectable = &s;
      break;
    }
    case ControlKind::InputField: {
      auto& f = e.Add<InputField>();
      f.SetCharacterLimit(c.characterLimit);
      Element* text = find(c.text);
      Element* placeholder = find(c.placeholder);
      // GetText gives null when the named element draws an image or nothing, and the field then
      // shows no text there.
      f.SetTextComponent(text ? text->GetText() : nullptr);
      f.SetPlaceholder(placeholder ? placeholder->GetText() : nullptr);
      selectable = &f;
      break;
    }
    // This kind and the two below leave selectable null, so the colours and the interactable flag
    // of the definition do not apply to them.
    case ControlKind::EventTrigger: e.Add<EventTrigger>(); break;
    case ControlKind::ScrollView: e.Add<ScrollView>().SetContent(find(c.content)); break;
    case ControlKind::ColorPicker: e.Add<ColorPicker>(); break;
  }
  if (selectable) {
    // Without given colours and without an image, for example a button that only has text, the
    // ColorBlock defaults are used.
    ColorBlock colors;
    if (c.colors) {
      colors = *c.colors;
    } else if (d.image) {
      // Pressed is a little darker, disabled greyed and half transparent.
      Color n = d.image->color;
      colors.normal = n;
      // For opaque red (1, 0, 0, 1) this gives pressed (0.8, 0, 0, 1) and disabled (0.8, 0.6, 0.6,
      // 0.5). Normal equals the image's own colour, so the idle control looks as the file
      // describes it.
      colors.pressed = {n.r * 0.8f, n.g * 0.8f, n.b * 0.8f, n.a};
      colors.disabled = {0.6f + n.r * 0.2f, 0.6f + n.g * 0.2f, 0.6f + n.b * 0.2f, n.a * 0.5f};
    }
    // Repaints the element's graphic, image or text, so from here on the control's colours take
    // the place of the colour set above.
    selectable->SetColors(colors);
    selectable->SetInteractable(c.interactable);
  }
  return e;
}

}  // namespace engine::ui
