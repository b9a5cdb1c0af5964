#pragma once
// Screens as content: a JSON file describes a tree of elements (rectangles, groups, images,
// texts, one control each, layout groups) that ReadLayout validates in one pass, every error
// naming the file and the field ("content/ui/main_menu.json: field \"root.children[2].text.size\":
// expected a number"), and Instantiate builds under a parent. docs/ui.md lists the fields.

#include <optional>
#include <string>
#include <vector>

#include "engine/json/result.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

class Element;

struct ImageDef {
  std::string sprite;  // a built-in picture or one in content/ui/pictures; empty = plain colour
  Color color = Color::White();
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Left;
  float fill = 1.0f;
  bool raycastTarget = true;
};

struct TextDef {
  std::string text;
  std::string font = "Body";  // "Body" or "Title"
  TextStyle style;
  Color color = Color::White();
  std::optional<Color> shadow;
  Vec2 shadowOffset{3, -3};
};

enum class ControlKind { None, Button, Toggle, Slider, InputField, EventTrigger, ScrollView, ColorPicker };

struct ControlDef {
  ControlKind kind = ControlKind::None;
  std::optional<ColorBlock> colors;  // absent: derived from the image's colour
  bool interactable = true;
  // Paths of child elements, relative to this element.
  std::string checkmark, fill, handle, text, placeholder, content;
  bool isOn = false;
  float min = 0, max = 1, value = 0;
  bool wholeNumbers = false;
  int characterLimit = 0;
};

struct LayoutDef {
  LayoutAxis axis = LayoutAxis::Vertical;
  Padding padding;
  float spacing = 0;
  Vec2 cellSize{100, 100}, gridSpacing{0, 0};
  int columns = 1;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool forceExpandCross = false, fitContent = false;
};

struct ElementDef {
  std::string name;
  RectTransform rect = RectTransform::Stretch();
  bool active = true, safeArea = false, clips = false, ignoreLayout = false;
  std::optional<CanvasGroup> group;
  std::optional<ImageDef> image;
  std::optional<TextDef> text;
  ControlDef control;
  std::optional<LayoutDef> layout;
  std::vector<ElementDef> children;
};

struct LayoutDocument {
  std::string file;
  ElementDef root;
};

/// Reads and validates a layout file.
Result<LayoutDocument> ReadLayout(const std::string& path);
/// Builds the tree under `parent`; returns the new root.
Element& Instantiate(const ElementDef& def, Element& parent);

}  // namespace engine::ui
