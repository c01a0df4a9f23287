#pragma once
// The engine's game object: a display container on the stage that owns the
// current state, measures time with the platform clock, runs the simulation in
// fixed steps and draws once for every frame the stage renders.
//
// Every "enterFrame" adds the time since the previous frame to an accumulator
// capped at 2000 / draw rate - 1 ms (never below one step), runs one step per
// whole step length it holds, then draws once. A step switches to the
// requested state when there is one, then updates the pre-update signal, the
// input managers, the sound front end, the plugins, the current state with its
// substates, the cameras and the post-update signal. While the window has lost
// focus the stage runs at focusLostFramerate and nothing is stepped or drawn.
//
// Memory: the game object owns its current state and a pending request; an
// old state is destroyed by the switch and freed once the new one is created.
// Make the game object with std::make_shared (it is a display object).

#include <functional>
#include <memory>

#include "gx/system/ui/GxFocusLostScreen.h"
#include "scene/display/Sprite.h"
#include "scene/events/EventDispatcher.h"

namespace gx {

class GxState;

class GxGame : public scene::display::Sprite {
 public:
  using StateFactory = std::function<std::unique_ptr<GxState>()>;
  using ScreenFactory = std::function<std::shared_ptr<system::ui::GxFocusLostScreen>()>;
  using Clock = std::function<int()>;

  // A width or height of 0 takes the stage's; an absent first state is a plain
  // GxState. Rates below 1 are refused (the defaults stay).
  GxGame(int gameWidth = 0, int gameHeight = 0, StateFactory initialState = nullptr, double zoom = 1.0,
         int updateFramerate = 60, int drawFramerate = 60, bool skipSplash = false, bool startFullscreen = false);
  ~GxGame() override;

  // Stage frame rate while the window has lost focus.
  int focusLostFramerate = 10;
  // Milliseconds since the game object was started on the stage.
  int ticks = 0;
  bool filtersEnabled = true;
  bool _gameJustStarted = false;
  // The current state (owned).
  GxState* _state = nullptr;
  double _accumulator = 0;
  // Step length; written only by GxG::set_updateFramerate.
  double _stepMS = 1000.0 / 60;
  double _stepSeconds = 1.0 / 60;
  // Cap of the accumulator; written by the frame-rate setters of GxG.
  double _maxAccumulation = 2000.0 / 60 - 1;
  bool _lostFocus = false;
  std::shared_ptr<system::ui::GxFocusLostScreen> _focusLostScreen;
  // First child: the mouse keeps its cursor here, and cameras go below it.
  std::shared_ptr<scene::display::Sprite> _inputContainer;
  // The state to run next (owned); a switch is pending while it is set.
  std::unique_ptr<GxState> _requestedState;
  // Time source of the loop in milliseconds; the platform clock.
  Clock getTimer;

  // Stores next as the state to switch to at the next step. A request that
  // was not carried out yet is destroyed and freed. Callers ask the current
  // state's switchTo first.
  void requestState(std::unique_ptr<GxState> next);
  // Asks the current state (takeSwitch) and requests next when it agrees;
  // otherwise next is dropped, unless the state took it. Returns the answer.
  bool switchTo(std::unique_ptr<GxState> next);

  // Starts the game on the stage ("addedToStage").
  void create(scene::events::Event* event = nullptr);
  // One rendered frame ("enterFrame").
  void onEnterFrame(scene::events::Event* event = nullptr);
  void step();
  void update();
  void draw();
  void updateElapsed();
  void updateInput();
  void gameStart();
  void handleReplayRequests() {}

  // Performs the pending switch.
  void switchState();
  // The stage's "deactivate": a second loss in a row changes nothing.
  void onFocusLost(scene::events::Event* event = nullptr);
  // The stage's "activate": a gain without a loss before it changes nothing.
  void onFocus(scene::events::Event* event = nullptr);
  void onResize(scene::events::Event* event = nullptr);
  // A width or height of 0 or less (a minimised window) is ignored.
  void resizeGame(int width, int height);

 private:
  void resetGame();
  void listen(scene::events::EventDispatcher* source, const char* type, void (GxGame::*handler)(scene::events::Event*));
  void unlisten();

  StateFactory _initialState;
  int _total = 0;
  int _startTime = 0;
  double _elapsedMS = 0;
  scene::filters::FilterList _filters;
  ScreenFactory _customFocusLostScreen;
  bool _skipSplash = false;
  bool _startFullscreen = false;
  bool _resetGame = false;
  std::unique_ptr<GxState> _ownedState;
  // With KESTRUNE_FRAME_REPORT set, what each frame costs the main thread (see GxGame.cpp).
  struct FrameReport;
  std::unique_ptr<FrameReport> _frameReport;
  void startFrameReport();
  struct Registration {
    std::weak_ptr<scene::events::EventDispatcher> source;
    scene::events::EventDispatcher* raw;
    std::string type;
    scene::events::ListenerId id;
  };
  std::vector<Registration> _listeners;
  scene::events::ListenerId _assetsListener = 0;
};

}  // namespace gx
