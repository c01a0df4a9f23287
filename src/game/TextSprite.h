#pragma once
// A sprite showing a text image in the player's language: the image
// "assets/images/texts/<name>.png" (English) or "<name>_<code>.png", two frames
// stacked, inactive above active. A text made hidden shows only while active.

#include <string>

#include "gx/GxSprite.h"

namespace game {

class TextSprite : public gx::GxSprite {
 public:
  explicit TextSprite(const std::string& name, bool hidden = false);

  // The asset id of the text image for a language.
  static std::string imagePath(const std::string& name, const std::string& languageCode);

  TextSprite* activate();
  TextSprite* deactivate();
  bool isActive() const { return _activeText; }

  const std::string name;

 private:
  bool _hidden;
  bool _activeText = false;
};

}  // namespace game
