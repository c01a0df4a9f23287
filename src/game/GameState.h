#pragma once
// The base of the game's screens: a fade in from a colour when the screen
// starts; on a switch request a fade out (the music fades with it), a short
// wait and then the switch; the player's input mapping and a frame-rate
// counter as members; a "low_fps" notice that fades in while the frame rate
// stays low; and two hot keys: ALT+F12 returns to the title, ALT+F11 toggles
// full screen.
//
// The wait after the fade out runs on a platform timer that belongs to the
// screen: leaving the screen another way first cancels it.

#include <cstdint>
#include <memory>

#include "gx/GxState.h"
#include "hostkit/app/MainThread.h"

namespace gx {
class GxCamera;
class GxObject;
}  // namespace gx

namespace game {

class TextSprite;
class UserInput;
class FramerateCounter;

class GameState : public gx::GxState {
 public:
  explicit GameState(int maxSize = 0);
  ~GameState() override;

  double fadeInDuration = 0.5;
  double fadeOutDuration = 0.5;
  // Wait between the end of the fade out and the switch; 0 switches at once.
  double transitionWaitDuration = 0.5;
  uint32_t fadeInColor = 0xFFFFFFFF;
  uint32_t fadeOutColor = 0xFFFFFFFF;
  UserInput* userInput = nullptr;
  // A fade out has started and the switch has not been requested yet.
  bool isFadingOut = false;
  // The fade out has ended; the next switch request is granted.
  bool completedFadingOut = false;
  // The low frame-rate notice, made by create; a screen adds it where it
  // wants it drawn.
  TextSprite* lowFpsSprite = nullptr;

  // While above 0 the notice stays hidden; counts down once per update.
  static inline int ignoreLowFpsRemainingFrameCount = 0;
  static bool isIgnoringLowFps() { return ignoreLowFpsRemainingFrameCount > 0; }
  // Hides the notice for the next 120 updates.
  static void temporarilyIgnoreLowFps() { ignoreLowFpsRemainingFrameCount = 120; }

  // Room in a camera's frames for as many actors as the screen keeps in its pools and for the
  // screen's other quads (effects, sprites, texts), given when its cameras are made: frames of
  // play draw without growing a list.
  static void reserveDrawing(gx::GxCamera& camera, int actors);

  void create() override;
  void update(double elapsed) override;
  bool switchTo(gx::GxState* next) override;
  bool takeSwitch(std::unique_ptr<gx::GxState>& next) override;
  void destroy() override;
  // The player's agent; none here.
  virtual gx::GxObject* getPlayer() { return nullptr; }
  void prepareUserInput();
  // ALT+F12: back to a new title screen after a 0.5 s fade out of `screen` and
  // no wait; ALT+F11: full screen on or off. Overlays that hold their screen's
  // update back call it themselves.
  static void handleGlobalKeys(GameState& screen);
  void reset();

 private:
  // One step of the low frame-rate notice: it fades in while the counter's rate
  // is below 0.85 and the notice is not being ignored, else it fades out.
  void updateLowFpsNotice();
  void startFadeOut();
  void onFadeOutComplete();
  void requestNextState();

  std::unique_ptr<gx::GxState> _nextState;
  std::unique_ptr<TextSprite> _lowFpsSprite;
  FramerateCounter* _counter = nullptr;
  hostkit::app::Timer::Id _transitionTimer = 0;
};

}  // namespace game
