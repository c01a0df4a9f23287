#pragma once
// The engine's splash state, shown once before the first state when the game
// object does not skip it: on black it builds the engine logo piece by piece
// within two thirds of a second, names the engine beneath it in the colour of
// the latest piece, plays the start-up sound, fades out over three seconds and
// switches to nextState. While it runs the fixed time step and the pause on
// focus loss are off; it puts them back when it ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gx/GxState.h"
#include "scene/display/Sprite.h"
#include "scene/text/TextField.h"

namespace gx::tweens {
class GxTween;
}
namespace gx::util {
class GxTimer;
}

namespace gx::system {

class GxSplash : public GxState {
 public:
  // The first state, kept here while the splash shows.
  static inline std::function<std::unique_ptr<GxState>()> nextState;

  GxSplash();
  ~GxSplash() override;

  void create() override;
  void destroy() override;
  void onResize(int width, int height) override;

  void drawGreen();
  void drawYellow();
  void drawRed();
  void drawBlue();
  void drawLightBlue();
  void timerCallback(util::GxTimer* timer);
  void onComplete(tweens::GxTween* tween);

  std::shared_ptr<scene::display::Sprite> _sprite;
  scene::display::Graphics* _gfx = nullptr;
  std::shared_ptr<scene::text::TextField> _text;
  int _curPart = 0;
  uint32_t _cachedBgColor = 0;

 private:
  std::vector<double> _times;
  std::vector<uint32_t> _colors;
  std::vector<void (GxSplash::*)()> _functions;
  bool _cachedTimestep = true;
  bool _cachedAutoPause = true;
  std::vector<std::unique_ptr<util::GxTimer>> _timers;
  std::vector<std::shared_ptr<tweens::GxTween>> _tweens;
};

}  // namespace gx::system
