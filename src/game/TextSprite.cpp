/*
 * Shows a text picture as a sprite of two frames and switches its look by frame or, in hide mode,
 * by visibility. Loading goes from the text's name and the language in the settings to a path, and
 * from there to a graphic cut into an upper and a lower half. Fades and slides are tweens with one
 * handle each: a new one cancels its predecessor of the same kind, while a fade and a slide can
 * run together.
 */
#include "game/TextSprite.h"

#include "game/Settings.h"
#include "gx/animation/GxAnimationController.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/tweens/GxEase.h"
#include "gx/tweens/GxTween.h"
#include "gx/tweens/misc/VarTween.h"
#include "scene/utils/Assets.h"

namespace game {

namespace {

using gx::tweens::GxEase;
using gx::tweens::GxTween;

constexpr double kTweenDuration = 0.25;
const std::string kTextDirectory = "assets/images/texts/";

void cancel(std::shared_ptr<gx::tweens::misc::VarTween>& tween) {
  if (tween) tween->cancel();
}

}  // namespace

std::string TextSprite::imagePath(const std::string& name, const std::string& languageCode) {
  std::string localised = kTextDirectory + name + "_" + languageCode + ".png";
  if (scene::utils::Assets::exists(localised)) return localised;
  return kTextDirectory + name + ".png";
}

TextSprite::TextSprite(const std::string& name, bool hidden) : gx::GxSprite(0, 0), name(name) {
  loadTextGraphic(name);
  if (hidden) {
    set_visible(false);
    set_alpha(0);
  }
  if (Settings::antialiasing) set_antialiasing(true);
  // Hide mode is still off here, so this only picks frame 0 and leaves the visibility set above
  // alone.
  deactivate();
}

TextSprite::~TextSprite() {
  // The tween manager outlives a text; a tween must not write into a gone sprite.
  cancel(currentMotionTween);
  cancel(currentFadingTween);
}

void TextSprite::loadTextGraphic(const std::string& textName) {
  const std::string path = imagePath(textName.empty() ? name : textName, Settings::languageCode);
  gx::graphics::GxGraphic* graphic = gx::graphics::GxGraphic::fromAssetKey(path);
  // Half of a height below 2 rounds down to 0, so such a flat picture is treated like a missing
  // one.
  if (!graphic || graphic->height < 2) {
    // No picture: a transparent placeholder with the two frames of a text.
    graphic = gx::graphics::GxGraphic::fromRectangle(1, 2, 0x00000000, false, std::string("text-placeholder"));
    loadGraphic(GraphicSource(graphic), true, 1, 1);
    return;
  }
  loadGraphic(GraphicSource(graphic), true, graphic->width, graphic->height / 2);
}

void TextSprite::setFrame(int index) {
  if (animation) animation->set_frameIndex(index);
}

TextSprite* TextSprite::activate() {
  if (isHiddenIfInactive) {
    set_visible(true);
  } else {
    setFrame(1);
  }
  return this;
}

TextSprite* TextSprite::deactivate() {
  if (isHiddenIfInactive) {
    set_visible(false);
  } else {
    setFrame(0);
  }
  return this;
}

TextSprite* TextSprite::centered() {
  isCentered = true;
  return this;
}

TextSprite* TextSprite::hideIfInactive() {
  isHiddenIfInactive = true;
  // Set once here, because in hide mode activate and deactivate no longer touch the frame.
  setFrame(1);
  return this;
}

void TextSprite::fadeIn() {
  cancel(currentFadingTween);
  set_visible(true);
  currentFadingTween = GxTween::tween(this, {{"alpha", 1}}, kTweenDuration, {.ease = GxEase::quadOut});
}

void TextSprite::fadeOut() {
  cancel(currentFadingTween);
  gx::tweens::GxTweenOptions options;
  options.ease = GxEase::quadOut;
  // fadeIn cancels this tween before it shows the text, so that an unfinished fade-out does not
  // hide it again.
  options.onComplete = [this](GxTween*) { set_visible(false); };
  currentFadingTween = GxTween::tween(this, {{"alpha", 0}}, kTweenDuration, options);
}

// The target is the sprite's left edge, for a centred text too: setPosition's conversion plays no
// part here.
void TextSprite::move(double x) {
  cancel(currentMotionTween);
  currentMotionTween = GxTween::tween(this, {{"x", x}}, kTweenDuration, {.ease = GxEase::quartOut});
}

void TextSprite::resetGraphic(const std::string& textName) {
  // Taken before the load, which changes the width: at x 50 and width 100 the centre is 100, and a
  // new width of 60 puts x at 70.
  const double centre = get_x() + get_width() * 0.5;
  const int frame = animation ? animation->get_frameIndex() : 0;
  loadTextGraphic(textName);
  // The base method takes this left edge as it is; the override would subtract half the width a
  // second time.
  if (isCentered) gx::GxObject::setPosition(centre - get_width() * 0.5, get_y());
  setFrame(frame);
}

void TextSprite::setPosition(double x, double y) {
  if (isCentered) x -= get_width() * 0.5;
  gx::GxObject::setPosition(x, y);
}

}  // namespace game
