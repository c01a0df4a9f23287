#pragma once
// A whole number drawn with the digit pictures "0" to "9": leading zeros up to
// a least number of digits, anchored at its left or right edge, optionally
// followed by a percent sign. Highlighted (frame 1) while active.
//
// The digits are placed by setValue; moving the number afterwards moves them
// only at the next setValue. A minus sign has no picture: a negative value
// shows the digits of its magnitude.

#include <array>
#include <memory>
#include <vector>

#include "game/TextSprite.h"
#include "gx/GxObject.h"

namespace game {

class NumberSprite : public gx::GxObject, public Togglable {
 public:
  explicit NumberSprite(int minDigits = 1);
  ~NumberSprite() override;

  NumberSprite* setValue(long long value, bool rightAligned = false, bool withPercent = false);
  NumberSprite* activate() override;
  NumberSprite* deactivate() override;
  // Draws the shown sprites, whatever their own visible flags.
  void draw() override;

  // Advance from one digit's left edge to the next (the pictures overlap).
  double digitWidth = 20;
  // The frame sources of the digits, never drawn.
  std::array<std::unique_ptr<TextSprite>, 10> baseDigitSpriteArray;
  // What is drawn, left to right: the digits, then the percent sign.
  std::vector<gx::GxSprite*> visibleDigitSpriteArray;
  std::unique_ptr<TextSprite> percentSprite;
  bool isActive = true;
  int minDigits = 1;

 private:
  std::vector<std::unique_ptr<gx::GxSprite>> _digits;
};

}  // namespace game
