#pragma once
// The colour themes, as far as start-up and the season flow use them.
// Awaiting the themes: until they exist there is nothing to recolour.

class ThemeManager {
 public:
  /// The scene's theme manager; null until the themes create one.
  static inline ThemeManager* Instance = nullptr;

  /// Applies the current theme and moves the counter on.
  void ChangeTheme() {}
};
