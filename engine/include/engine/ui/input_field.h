#pragma once
// A one-line text entry. A press focuses it and starts the platform's text input (the on-screen
// keyboard on phones); typed text is appended, Backspace removes the last character, Return or a
// press elsewhere ends the editing, which raises onEndEdit with the text. The placeholder shows
// while the text is empty and the field is not being edited.

#include <string>
#include <string_view>

#include "engine/ui/listeners.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Text;

class InputField : public Selectable {
 public:
  Listeners<const std::string&> onValueChanged;
  Listeners<const std::string&> onEndEdit;

  const std::string& GetText() const { return text_; }
  /// Sets the text without raising events (cut to the character limit).
  void SetText(std::string_view text);
  /// Characters (code points) kept at most; 0 = no limit.
  void SetCharacterLimit(int limit);
  int CharacterLimit() const { return limit_; }
  void SetTextComponent(Text* text);
  void SetPlaceholder(Text* placeholder);
  bool IsFocused() const { return focused_; }

  /// Called by the input router while focused.
  void AppendTyped(std::string_view utf8);
  void Backspace();
  void EndEdit();

  void OnPointerClick(const PointerData&) override;
  void OnDeselect() override { EndEdit(); }

 private:
  void Show();
  std::string text_;
  int limit_ = 0;
  Text* textComponent_ = nullptr;
  Text* placeholder_ = nullptr;
  bool focused_ = false;
};

}  // namespace engine::ui
