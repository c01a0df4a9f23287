/*
 * Shows a whole number as a row of sprites copied from ten prepared digits. setValue rebuilds the
 * row from the object's position at that moment, and activate and deactivate switch the frame of
 * what is visible.
 */
#include "game/NumberSprite.h"

#include <string>

#include "game/Settings.h"
#include "gx/animation/GxAnimationController.h"

namespace game {

NumberSprite::NumberSprite(int minDigits) : gx::GxObject(0, 0, 0, 0), minDigits(minDigits) {
  for (int d = 0; d < 10; ++d) baseDigitSpriteArray[size_t(d)] = std::make_unique<TextSprite>(std::to_string(d));
  percentSprite = std::make_unique<TextSprite>("percent");
}

NumberSprite::~NumberSprite() = default;

NumberSprite* NumberSprite::setValue(long long value, bool rightAligned, bool withPercent) {
  // The sign is dropped, and negating as unsigned also works for the smallest long long.
  std::string text = std::to_string(value < 0 ? -static_cast<unsigned long long>(value) : value);
  // With minDigits 3, the value 7 becomes "007".
  if (int(text.size()) < minDigits) text.insert(0, size_t(minDigits) - text.size(), '0');
  double x = get_x();
  // Only the digits end at x; a percent sign goes beyond it.
  if (rightAligned) x -= digitWidth * double(text.size());
  // The plain pointers go before the sprites they point to.
  visibleDigitSpriteArray.clear();
  _digits.clear();
  for (char c : text) {
    auto digit = std::make_unique<gx::GxSprite>(x, get_y());
    digit->loadGraphicFromSprite(baseDigitSpriteArray[size_t(c - '0')].get());
    if (Settings::antialiasing) digit->set_antialiasing(true);
    visibleDigitSpriteArray.push_back(digit.get());
    _digits.push_back(std::move(digit));
    x += digitWidth;
  }
  if (withPercent) {
    x += digitWidth;
    percentSprite->setPosition(x, get_y());
    visibleDigitSpriteArray.push_back(percentSprite.get());
  }
  // New sprites need the frame of the current state.
  return isActive ? activate() : deactivate();
}

NumberSprite* NumberSprite::activate() {
  isActive = true;
  for (gx::GxSprite* sprite : visibleDigitSpriteArray)
    if (sprite->animation) sprite->animation->set_frameIndex(1);
  return this;
}

NumberSprite* NumberSprite::deactivate() {
  isActive = false;
  for (gx::GxSprite* sprite : visibleDigitSpriteArray)
    if (sprite->animation) sprite->animation->set_frameIndex(0);
  return this;
}

void NumberSprite::draw() {
  for (gx::GxSprite* sprite : visibleDigitSpriteArray) sprite->draw();
}

}  // namespace game
