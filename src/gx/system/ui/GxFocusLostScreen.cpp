/*
 * Paints the overlay with vector graphics. The constructor draws the veil and the play triangle,
 * adds the logo and hides the result. The logo is a child with its own graphics, so draw can clear
 * and repaint this sprite's graphics after a resize without touching it.
 */
#include "gx/system/ui/GxFocusLostScreen.h"

#include <algorithm>
#include <memory>

#include "gx/GxG.h"
#include "gx/math/GxPoint.h"
#include "gx/system/GxAssets.h"
#include "gx/system/scaleModes/BaseScaleMode.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"

namespace gx::system::ui {

GxFocusLostScreen::GxFocusLostScreen() {
  draw();
  addLogo();
  set_visible(false);
}

void GxFocusLostScreen::addLogo() {
  auto logo = std::make_shared<scene::display::Sprite>();
  GxAssets::drawLogo(logo->graphics());
  logo->set_scaleY(0.2);
  logo->set_scaleX(0.2);
  logo->set_y(5);
  logo->set_x(5);
  logo->set_alpha(0.35);
  addChild(logo);
}

void GxFocusLostScreen::draw() {
  scene::display::Stage* stage = nullptr;
  if (auto current = scene::Lib::get_current()) stage = current->get_stage();
  if (stage == nullptr) stage = scene::Lib::get_stage().get();
  // Without a stage there is no size to draw for, so the old drawing and position stay.
  if (stage == nullptr) return;
  const int w = int(stage->get_stageWidth());
  const int h = int(stage->get_stageHeight());
  scene::display::Graphics& g = graphics();
  g.clear();
  g.moveTo(0, 0);
  g.beginFill(0x000000, 0.5);
  g.drawRect(0, 0, w, h);
  g.endFill();
  // On a 640x480 stage the centre is (320, 240) and s is 80, so the triangle runs through (240,
  // 160), (400, 240) and (240, 320).
  const int hw = int(w * 0.5);
  const int hh = int(h * 0.5);
  const int s = int(std::min(hw, hh) / 3.0);
  g.moveTo(hw - s, hh - s);
  g.beginFill(0xFFFFFF, 0.65);
  g.lineTo(hw + s, hh);
  g.lineTo(hw - s, hh + s);
  g.lineTo(hw - s, hh - s);
  g.endFill();
  if (GxG::scaleMode != nullptr && GxG::scaleMode->offset != nullptr) {
    set_x(-GxG::scaleMode->offset->get_x());
    set_y(-GxG::scaleMode->offset->get_y());
  }
}

}  // namespace gx::system::ui
