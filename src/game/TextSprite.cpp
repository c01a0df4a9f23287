#include "game/TextSprite.h"

#include "game/Settings.h"
#include "gx/animation/GxAnimationController.h"
#include "scene/utils/Assets.h"

namespace game {

std::string TextSprite::imagePath(const std::string& name, const std::string& languageCode) {
  const std::string english = "assets/images/texts/" + name + ".png";
  if (languageCode == "en") return english;
  std::string localised = "assets/images/texts/" + name + "_" + languageCode + ".png";
  return scene::utils::Assets::exists(localised) ? localised : english;
}

TextSprite::TextSprite(const std::string& name, bool hidden) : name(name), _hidden(hidden) {
  const std::string path = imagePath(name, Settings::languageCode);
  loadGraphic(path);
  const int width = static_cast<int>(get_width());
  const int height = static_cast<int>(get_height());
  if (height >= 2) loadGraphic(path, true, width, height / 2);
  set_antialiasing(Settings::antialiasing);
  deactivate();
}

TextSprite* TextSprite::activate() {
  _activeText = true;
  if (_hidden) {
    set_visible(true);
  } else if (animation) {
    animation->set_frameIndex(1);
  }
  return this;
}

TextSprite* TextSprite::deactivate() {
  _activeText = false;
  if (_hidden) {
    set_visible(false);
  } else if (animation) {
    animation->set_frameIndex(0);
  }
  return this;
}

}  // namespace game
