/*
 * Shows an opening screen: a logo drawn piece by piece under the engine's name, a fade of both,
 * then the change to the next state. create() saves and overrides some global settings, puts a
 * sprite and a text on the stage and starts one timer per piece. Each timer runs timerCallback(),
 * which uses _curPart to pick the piece and its colour; the fifth call starts the fades. The end
 * of the sprite's fade runs onComplete(), which restores the settings and asks the game for the
 * next state.
 */
#include "gx/system/GxSplash.h"

#include <string>

#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/input/GxKeyboard.h"
#include "gx/system/GxAssets.h"
#include "gx/system/GxSound.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "gx/tweens/GxEase.h"
#include "gx/tweens/GxTween.h"
#include "gx/tweens/misc/NumTween.h"
#include "gx/util/GxTimer.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"

namespace gx::system {

namespace {

scene::display::Stage* splashStage() {
  if (auto current = scene::Lib::get_current())
    if (current->get_stage() != nullptr) return current->get_stage();
  // May be null as well; create() then takes its size from GxG and adds nothing to a stage.
  return scene::Lib::get_stage().get();
}

// The engine's name: the text form of the version up to its first blank.
std::string engineName() {
  std::string version = GxG::VERSION.toString();
  // Without a blank, find() gives npos and the whole text is returned.
  return version.substr(0, version.find(' '));
}

// The logo is drawn centred on (0, 0).
constexpr double kCentre = -50;

}  // namespace

GxSplash::GxSplash() { _curPart = 0; }

GxSplash::~GxSplash() {
  // The timers and the sprite's fade call back through a bare this, so they must not run on once
  // the splash is gone.
  for (auto& timer : _timers) timer->cancel();
  for (auto& tween : _tweens)
    if (!tween->isDestroyed() && tween->manager != nullptr) tween->cancel();
}

void GxSplash::create() {
  if (GxG::cameras != nullptr) {
    _cachedBgColor = GxG::cameras->get_bgColor();
    GxG::cameras->set_bgColor(0xFF000000u);
  }
  // This and the other saved values are put back by onComplete(), so a setting overridden here
  // needs its restoring line there.
  _cachedTimestep = GxG::fixedTimestep;
  GxG::fixedTimestep = false;
  _cachedAutoPause = GxG::autoPause;
  GxG::autoPause = false;
  if (GxG::keys != nullptr) GxG::keys->enabled = false;

  // The timers start together, so these are delays from the start and not gaps: the second piece
  // follows the first by 0.143. Times, colours and functions go by the same index, and
  // timerCallback() expects five.
  _times = {0.041, 0.184, 0.334, 0.495, 0.636};
  _colors.assign(std::begin(GxAssets::LOGO_COLORS), std::end(GxAssets::LOGO_COLORS));
  _functions = {&GxSplash::drawGreen, &GxSplash::drawYellow, &GxSplash::drawRed, &GxSplash::drawBlue,
                &GxSplash::drawLightBlue};
  for (double delay : _times) {
    _timers.push_back(std::make_unique<util::GxTimer>());
    _timers.back()->start(delay, util::GxTimerCallback([this](util::GxTimer* t) { timerCallback(t); }), 1);
  }

  scene::display::Stage* stage = splashStage();
  const int width = stage ? int(stage->get_stageWidth()) : GxG::width;
  const int height = stage ? int(stage->get_stageHeight()) : GxG::height;
  _sprite = std::make_shared<scene::display::Sprite>();
  _gfx = &_sprite->graphics();
  if (stage != nullptr) stage->addChild(_sprite);

  GxAssets::registerFonts();
  _text = std::make_shared<scene::text::TextField>();
  _text->set_selectable(false);
  _text->set_embedFonts(true);
  scene::text::TextFormat format(GxAssets::FONT_DEFAULT, 16, 0xFFFFFF);
  format.align = scene::text::TextFormatAlign::CENTER;
  _text->set_defaultTextFormat(format);
  _text->set_text(engineName());
  if (stage != nullptr) stage->addChild(_text);
  // The first layout is asked for here, once sprite and text both exist; before that onResize()
  // returns early.
  onResize(width, height);

  if (GxG::sound != nullptr)
    if (GxSound* sound = GxG::sound->load(std::string("gx/sounds/gx") + ".ogg")) sound->play();
}

void GxSplash::onResize(int width, int height) {
  GxState::onResize(width, height);
  if (!_sprite || !_text) return;
  const double sx = GxG::game != nullptr ? GxG::game->get_scaleX() : 1;
  const double sy = GxG::game != nullptr ? GxG::game->get_scaleY() : 1;
  _sprite->set_x(width * 0.5);
  _sprite->set_y(height * 0.5 - 20 * sy);
  // The scale set below widens the text again. At 1280 by 720 and scale 2 the width is 640, drawn
  // 1280 wide; the sprite sits at (640, 320) and the text at y 480.
  _text->set_width(width / sx);
  _text->set_x(0);
  _text->set_y(_sprite->get_y() + 80 * sy);
  _sprite->set_scaleX(_text->set_scaleX(sx));
  _sprite->set_scaleY(_text->set_scaleY(sy));
}

void GxSplash::drawGreen() { GxAssets::drawLogoPiece(*_gfx, 0, kCentre, kCentre); }
void GxSplash::drawYellow() { GxAssets::drawLogoPiece(*_gfx, 1, kCentre, kCentre); }
void GxSplash::drawRed() { GxAssets::drawLogoPiece(*_gfx, 2, kCentre, kCentre); }
void GxSplash::drawBlue() { GxAssets::drawLogoPiece(*_gfx, 3, kCentre, kCentre); }
void GxSplash::drawLightBlue() { GxAssets::drawLogoPiece(*_gfx, 4, kCentre, kCentre); }

void GxSplash::timerCallback(util::GxTimer*) {
  // After destroy() the graphics pointer is null and the function list empty, so a late call ends
  // here.
  if (_gfx == nullptr || _curPart >= int(_functions.size())) return;
  (this->*_functions[size_t(_curPart)])();
  _text->set_textColor(_colors[size_t(_curPart)]);
  _text->set_text(engineName());
  ++_curPart;
  // Only the call that drew the fifth piece goes on, so the fades start once.
  if (_curPart != 5) return;
  tweens::GxTweenOptions spriteOptions;
  spriteOptions.ease = &tweens::GxEase::quadOut;
  spriteOptions.onComplete = [this](tweens::GxTween* tween) { onComplete(tween); };
  // The fade steps hold weak pointers because destroy() may release the sprite and the text while
  // a fade is still running.
  std::weak_ptr<scene::display::Sprite> sprite = _sprite;
  _tweens.push_back(tweens::GxTween::num(1, 0, 3.0, spriteOptions, [sprite](double alpha) {
    if (auto s = sprite.lock()) s->set_alpha(alpha);
  }));
  tweens::GxTweenOptions textOptions;
  // No completion handler here: both fades last equally long, and the sprite's alone makes the
  // change of state, so it happens once.
  textOptions.ease = &tweens::GxEase::quadOut;
  std::weak_ptr<scene::text::TextField> text = _text;
  _tweens.push_back(tweens::GxTween::num(1, 0, 3.0, textOptions, [text](double alpha) {
    if (auto t = text.lock()) t->set_alpha(alpha);
  }));
}

void GxSplash::onComplete(tweens::GxTween*) {
  if (GxG::cameras != nullptr) GxG::cameras->set_bgColor(_cachedBgColor);
  GxG::fixedTimestep = _cachedTimestep;
  GxG::autoPause = _cachedAutoPause;
  if (GxG::keys != nullptr) GxG::keys->enabled = true;
  if (_sprite)
    if (auto* parent = _sprite->get_parent()) parent->removeChild(_sprite.get());
  if (_text)
    if (auto* parent = _text->get_parent()) parent->removeChild(_text.get());
  if (GxG::game != nullptr && nextState) {
    std::unique_ptr<GxState> next = nextState();
    // The current state may refuse the switch. If it agrees, the game takes ownership of the new
    // state; if not, the new state is destroyed here and freed with its pointer.
    if (GxG::game->_state != nullptr && GxG::game->_state->switchTo(next.get())) {
      GxG::game->requestState(std::move(next));
    } else {
      next->destroy();
    }
    GxG::game->_gameJustStarted = true;
  }
}

void GxSplash::destroy() {
  for (auto& timer : _timers) timer->cancel();
  if (_sprite)
    if (auto* parent = _sprite->get_parent()) parent->removeChild(_sprite.get());
  if (_text)
    if (auto* parent = _text->get_parent()) parent->removeChild(_text.get());
  _sprite.reset();
  // Points into the sprite released just above, so it must be cleared along with it.
  _gfx = nullptr;
  _text.reset();
  _times.clear();
  _colors.clear();
  _functions.clear();
  GxState::destroy();
}

}  // namespace gx::system
