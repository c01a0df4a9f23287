/*
 * Builds the layers of a loading screen inside one scaled sprite and animates them from a progress
 * fraction. create measures the stage in the sprite's own units, so later coordinates are in
 * _width by _height, and adds the layers from back to front. update then changes only scale, text
 * and alpha on the layers kept as members, and does nothing while _buffer is null. destroy
 * detaches the sprite and drops those members, which brings update back to that idle state.
 */
#include "gx/system/GxPreloader.h"

#include <functional>
#include <random>
#include <utility>

#include "gx/GxG.h"
#include "gx/system/GxAssets.h"
#include "scene/display/BlendMode.h"
#include "scene/display/Stage.h"
#include "scene/geom/Rectangle.h"

namespace gx::system {

using scene::display::Bitmap;
using scene::display::BitmapData;
using scene::display::Sprite;

namespace {

// The generator is static, so it is seeded once, on the first call, and later calls continue its
// sequence. Results lie in [0, 1).
double randomAlpha() {
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

std::shared_ptr<Sprite> makeLogo(int height, bool glow) {
  auto logo = std::make_shared<Sprite>();
  GxAssets::drawLogo(logo->graphics());
  if (glow) logo->set_blendMode(scene::display::BlendMode::SCREEN);
  // The value returned by the inner setter feeds the outer one, keeping both axes equal. A height
  // of 240 gives 240 * 0.125 * 0.04 = 1.2.
  logo->set_scaleX(logo->set_scaleY(height * 0.125 * 0.04));
  return logo;
}

// A bitmap of the whole loading screen, filled and then painted when it is first drawn. Loading
// usually ends within the first frame, before the screen is drawn: its pixels are then never made.
std::shared_ptr<BitmapData> paintedWhenDrawn(int width, int height, uint32_t fillColor,
                                             std::function<void(BitmapData&)> paint = nullptr) {
  return BitmapData::fromSource(
      width, height,
      [width, height, fillColor, paint = std::move(paint)] {
        // Runs possibly long after the call, so the size, colour and painter are captured by
        // value. Without a painter the plain fill is the result.
        BitmapData bitmap(width, height, false, fillColor);
        if (paint) paint(bitmap);
        return std::move(bitmap.mutablePixels());
      },
      false);
}

}  // namespace

void GxPreloader::create() {
  GxAssets::registerFonts();
  _buffer = std::make_shared<Sprite>();
  _buffer->set_scaleX(_buffer->set_scaleY(2));
  addChild(_buffer);
  scene::display::Stage* stage = get_stage();
  // A 640 x 480 stage gives 320 x 240 here, because the buffer is scaled by 2. Without a stage
  // both sizes are 0.
  _width = stage ? int(stage->get_stageWidth() / _buffer->get_scaleX()) : 0;
  _height = stage ? int(stage->get_stageHeight() / _buffer->get_scaleY()) : 0;

  _buffer->addChild(std::make_shared<Bitmap>(paintedWhenDrawn(_width, _height, 0x00345E)));
  _buffer->addChild(createBitmap([] { return std::make_shared<GraphicLogoLight>(0, 0); },
                                 [this](Bitmap& glow) {
                                   // The glow is a square as high as the screen, centred
                                   // horizontally: at 320 x 240 its x is 40.
                                   glow.set_width(glow.set_height(_height));
                                   glow.set_x((_width - glow.get_width()) * 0.5);
                                   glow.smoothing = true;
                                 }));

  // One pixel wide, so that update can use scaleX directly as the bar's length.
  _bmpBar = std::make_shared<Bitmap>(std::make_shared<BitmapData>(1, 7, false, 0x5F6AFF));
  _bmpBar->set_x(4);
  // The bar is 7 high, so this leaves 4 units below it, matching the 4 at its left.
  _bmpBar->set_y(_height - 11);
  _buffer->addChild(_bmpBar);

  _text = std::make_shared<scene::text::TextField>();
  _text->set_defaultTextFormat(scene::text::TextFormat(GxAssets::FONT_DEFAULT, 8, 0x5F6AFF));
  _text->set_embedFonts(true);
  _text->set_selectable(false);
  _text->set_multiline(false);
  _text->set_x(2);
  _text->set_y(_bmpBar->get_y() - 11);
  _text->set_width(200);
  _buffer->addChild(_text);

  // The plain logo is added first, so the SCREEN-blended copy lies on top of it.
  for (bool glow : {false, true}) {
    auto logo = makeLogo(_height, glow);
    logo->set_x((_width - logo->get_width()) * 0.5);
    logo->set_y((_height - logo->get_height()) * 0.5);
    _buffer->addChild(logo);
    (glow ? _logoGlow : _logo) = logo;
  }

  _buffer->addChild(createBitmap([] { return std::make_shared<GraphicLogoCorners>(0, 0); },
                                 [this](Bitmap& corners) {
                                   corners.set_width(_width);
                                   corners.set_height(_height);
                                   corners.smoothing = true;
                                 }));

  auto lines = paintedWhenDrawn(_width, _height, 0xFFFFFF, [](BitmapData& bitmap) {
    const int width = bitmap.get_width();
    for (int y = 0; y < bitmap.get_height(); y += 2)
      bitmap.fillRect(scene::geom::Rectangle(0, y, width, 1), 0xFF000000);
  });
  auto scanLines = std::make_shared<Bitmap>(lines);
  scanLines->set_blendMode(scene::display::BlendMode::OVERLAY);
  scanLines->set_alpha(0.25);
  _buffer->addChild(scanLines);
  GxBasePreloader::create();
}

void GxPreloader::destroy() {
  if (_buffer) removeChild(_buffer.get());
  _buffer.reset();
  _bmpBar.reset();
  _text.reset();
  _logo.reset();
  _logoGlow.reset();
  GxBasePreloader::destroy();
}

void GxPreloader::update(double percent) {
  if (!_buffer) return;
  // At 1 the bar is _width - 8 long, ending 4 units short of the right edge.
  _bmpBar->set_scaleX(percent * (_width - 8));
  _text->set_text(GxG::VERSION.toString() + " " + std::to_string(int(percent * 100)) + "%");
  // The bands below set only what changes. Between 0.7 and 0.8, and at exactly 0.9, no branch
  // applies and the alphas keep their last values.
  if (percent < 0.1) {
    _logoGlow->set_alpha(0);
    _logo->set_alpha(0);
  } else if (percent < 0.15) {
    _logoGlow->set_alpha(randomAlpha());
    _logo->set_alpha(0);
  } else if (percent < 0.2) {
    _logoGlow->set_alpha(0);
    _logo->set_alpha(0);
  } else if (percent < 0.25) {
    _logoGlow->set_alpha(0);
    _logo->set_alpha(randomAlpha());
  } else if (percent < 0.7) {
    // Crosses zero at 0.45 and nears 0.56 at 0.7.
    _logoGlow->set_alpha((percent - 0.45) / 0.45);
    _logo->set_alpha(1);
  } else if (percent > 0.8 && percent < 0.9) {
    _logoGlow->set_alpha(1 - (percent - 0.8) / 0.1);
    _logo->set_alpha(0);
  } else if (percent > 0.9) {
    // Fades all layers together through their parent: 0.95 gives 0.5, and 1 gives 0.
    _buffer->set_alpha(1 - (percent - 0.9) / 0.1);
  }
}

}  // namespace gx::system
