#pragma once
// Texts drawn from pictures: "assets/images/texts/<name>.png" (English) or
// "<name>_<code>.png" for another language. A picture holds two looks of its
// text, the normal one on top and the highlighted one below; they are the
// sprite's frames 0 and 1. A name with no picture at all shows an empty
// (transparent) placeholder of the same two frames, so a screen never stops on it.

#include <memory>
#include <string>

#include "gx/GxSprite.h"

namespace gx::tweens::misc {
class VarTween;
}

namespace game {

// Something a menu can highlight: texts and numbers.
class Togglable {
 public:
  virtual ~Togglable() = default;
  virtual Togglable* activate() = 0;
  virtual Togglable* deactivate() = 0;
};

class TextSprite : public gx::GxSprite, public Togglable {
 public:
  // A text at (0, 0) in its normal look; hidden starts it invisible at alpha 0,
  // ready for fadeIn().
  explicit TextSprite(const std::string& name, bool hidden = false);
  ~TextSprite() override;

  // The picture path of a text for a language: the language's picture when
  // there is one, else the default (English) one.
  static std::string imagePath(const std::string& name, const std::string& languageCode);

  // Loads the picture of `name` (the sprite's own name when empty) in the
  // current language as the two frames. Never changes `name`.
  void loadTextGraphic(const std::string& name = "");

  // Frame 1, or visible in hide mode.
  TextSprite* activate() override;
  // Frame 0, or invisible in hide mode.
  TextSprite* deactivate() override;
  // From now on setPosition's x is the text's horizontal centre.
  TextSprite* centered();
  // The highlighted look for good; activate/deactivate show and hide instead.
  TextSprite* hideIfInactive();

  // 0.25 s fades of alpha (fadeOut ends invisible) and slide of x.
  void fadeIn();
  void fadeOut();
  void move(double x);

  // Reloads the picture (new language or other name), keeping the centre of a
  // centred text and the frame shown.
  void resetGraphic(const std::string& name = "");

  void setPosition(double x = 0, double y = 0) override;

  std::string name;
  std::shared_ptr<gx::tweens::misc::VarTween> currentMotionTween;
  std::shared_ptr<gx::tweens::misc::VarTween> currentFadingTween;
  bool isHiddenIfInactive = false;
  bool isCentered = false;

 private:
  void setFrame(int index);
};

}  // namespace game
