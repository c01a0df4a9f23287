#pragma once
// The engine's start-up screen: dark blue with a blue glow, the engine logo
// flickering in, a progress bar, the version and percent, a dark vignette and
// scan lines, all drawn at twice the size.

#include <memory>

#include "gx/system/GxBasePreloader.h"
#include "scene/text/TextField.h"

namespace gx::system {

class GxPreloader : public GxBasePreloader {
 public:
  using GxBasePreloader::GxBasePreloader;

  void create() override;
  void destroy() override;
  void update(double percent) override;

  // The layers, present between create and destroy.
  std::shared_ptr<scene::display::Sprite> _buffer;
  std::shared_ptr<scene::display::Bitmap> _bmpBar;
  std::shared_ptr<scene::text::TextField> _text;
  std::shared_ptr<scene::display::Sprite> _logo;
  std::shared_ptr<scene::display::Sprite> _logoGlow;
};

}  // namespace gx::system
