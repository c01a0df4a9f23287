/*
 * Runs the game: it turns the stage's frame events into fixed or variable steps and one draw, and
 * swaps states between steps. The constructor fills GxG and then waits to be put on a stage;
 * create does the rest there, makes the first state live and only then listens for frames. A state
 * change is merely stored as a request, which switchState carries out at the start of a later
 * update, so a state is not replaced in the middle of its own update. Focus and resize events are
 * passed on to sound, inputs, cameras and the current state.
 */
#include "gx/GxGame.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "gx/GxG.h"
#include "gx/GxState.h"
#include "gx/GxSubState.h"
#include "gx/input/IGxInputManager.h"
#include "gx/system/GxGameLinks.h"
#include "gx/system/GxSplash.h"
#include "gx/system/frontEnds/InputFrontEnd.h"
#include "gx/system/frontEnds/PluginFrontEnd.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "gx/system/frontEnds/VCRFrontEnd.h"
#include "gx/util/GxArrayUtil.h"
#include "hostkit/app/Application.h"
#include "hostkit/system/MemoryLedger.h"
#include "hostkit/system/Process.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"
#include "scene/utils/Assets.h"

namespace gx {

using scene::events::Event;

// With KESTRUNE_FRAME_REPORT set, the game writes on standard error what each frame costs the main
// thread (tools/frametimes reads it):
//   "frame-screen NAME" when the innermost screen (the state, or the sub-state open in it) changes;
//   "frame MAIN UPDATE DRAW RENDER INTERVAL STEPS CPU" for each frame, in microseconds: from the frame's
//   start (the platform's update, after its wait for the frame's turn) to the end of its GL
//   submission (the stage rendered, before the picture is presented); of it the game's fixed steps,
//   the game's draw into its cameras and what follows until the end (the stage's render); the time
//   since the previous frame's start, which the presenting of the previous frame is in; the steps run;
//   the processor time the main thread spent from the frame's start to the end of its submission (-1
//   where the platform does not tell it): beside MAIN, it tells work from waits for a processor;
//   "frame-rate FPS" before the first frame's line and whenever the rate the game draws at changes (the
//   frame-rate watchdog's switch to 30 shows as "frame-rate 30").
// The lines are kept and written 600 frames at a time, when the screen changes and at the end.
struct GxGame::FrameReport {
  using Clock = std::chrono::steady_clock;
  static constexpr int kFramesPerWrite = 600;
  hostkit::app::Application* application = nullptr;
  std::uint64_t updateListener = 0, renderListener = 0;
  // A start still at the clock's zero value means that no frame has begun yet; frameEnded uses
  // this to recognise the first frame.
  Clock::time_point start, previousStart, entered, beforeDraw, afterDraw;
  long startCpu = 0;
  bool started = false, drawn = false;
  int steps = 0, kept = 0, framerate = 0;
  const GxState* screen = nullptr;
  std::string lines;

  // Reserved ahead so that adding lines seldom allocates within the frames being measured.
  FrameReport() { lines.reserve(64 * 1024); }
  ~FrameReport() {
    // The listeners are removed only from an application that is still the current one, as the
    // stored pointer may have outlived it.
    if (application != nullptr && hostkit::app::Application::current() == application) {
      application->onUpdate.remove(updateListener);
      application->onRender.remove(renderListener);
    }
    write();
  }
  void write() {
    if (!lines.empty()) std::fwrite(lines.data(), 1, lines.size(), stderr);
    lines.clear();
    kept = 0;
  }
  static long micros(Clock::time_point from, Clock::time_point to) {
    return long(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
  }
  void frameStarted() {
    previousStart = start;
    start = Clock::now();
    startCpu = hostkit::system::process::threadProcessorMicros();
    // Stays false when onEnterFrame returns early, as in a pause, and the update, draw and render
    // times are then written as 0.
    drawn = false;
    steps = 0;
    started = true;
  }
  void noteScreen(const GxState* innermost) {
    if (innermost == screen) return;
    screen = innermost;
    int status = 0;
    // typeid on the dereferenced pointer gives the state's actual class, not GxState.
    char* name = innermost ? abi::__cxa_demangle(typeid(*innermost).name(), nullptr, nullptr, &status) : nullptr;
    lines += "frame-screen ";
    lines += (name != nullptr && status == 0) ? name : "none";
    lines += '\n';
    // __cxa_demangle allocates the name with malloc, so it is released with free, which accepts
    // null.
    std::free(name);
    // Called before this frame's own line exists, so the screen's name comes ahead of the first
    // frame that shows it.
    write();
  }
  void frameEnded() {
    // The report can be installed partway through a frame, and its end may then arrive without a
    // start.
    if (!started) return;
    const Clock::time_point end = Clock::now();
    const long endCpu = hostkit::system::process::threadProcessorMicros();
    const bool first = previousStart == Clock::time_point();
    char line[128];
    if (GxG::drawFramerate != framerate) {
      framerate = GxG::drawFramerate;
      std::snprintf(line, sizeof line, "frame-rate %d\n", framerate);
      lines += line;
    }
    // With start 1000, entered 1200, beforeDraw 3200, afterDraw 4200 and end 9000 the line reads
    // 8000, 2000, 1000, 4800. The 200 before the game was entered count only in the first number.
    std::snprintf(line, sizeof line, "frame %ld %ld %ld %ld %ld %d %ld\n", micros(start, end),
                  drawn ? micros(entered, beforeDraw) : 0L, drawn ? micros(beforeDraw, afterDraw) : 0L,
                  drawn ? micros(afterDraw, end) : 0L, first ? 0L : micros(previousStart, start), steps,
                  endCpu >= 0 && startCpu >= 0 ? endCpu - startCpu : -1L);
    lines += line;
    if (++kept >= kFramesPerWrite) write();
  }
};

void GxGame::startFrameReport() {
  hostkit::app::Application* application = hostkit::app::Application::current();
  if (std::getenv("KESTRUNE_FRAME_REPORT") == nullptr || application == nullptr || _frameReport) return;
  _frameReport = std::make_unique<FrameReport>();
  // The listeners capture this raw pointer, which is sound because the report's destructor removes
  // them.
  FrameReport* report = _frameReport.get();
  report->application = application;
  // The frame starts before any other update listener and ends after every render listener.
  report->updateListener = application->onUpdate.add([report](int) { report->frameStarted(); }, false, 1000000);
  report->renderListener = application->onRender.add([report] { report->frameEnded(); }, false, -1000000);
}

GxGame::GxGame(int gameWidth, int gameHeight, StateFactory initialState, double zoom, int updateFramerate,
               int drawFramerate, bool skipSplash, bool startFullscreen)
    : getTimer(&scene::Lib::getTimer) {
  _startFullscreen = startFullscreen;
  _inputContainer = std::make_shared<scene::display::Sprite>();
  if (scene::display::Stage* stage = GxG::rootStage()) {
    // A size of 0 means the stage's size, if there is a stage already.
    if (gameWidth == 0) gameWidth = stage->get_stageWidth();
    if (gameHeight == 0) gameHeight = stage->get_stageHeight();
  }
  // signals is the last object initStatics makes, so its presence shows that the whole start-up
  // ran.
  if (GxG::signals == nullptr) throw std::logic_error("GxGame: GxG::initStatics() must run before a game is made");
  GxG::init(this, gameWidth, gameHeight, zoom);
  // The rates come after init because the setters reach this object's step length and cap through
  // GxG::game.
  GxG::set_updateFramerate(updateFramerate);
  GxG::set_drawFramerate(drawFramerate);
  // Starting with a full step in hand makes the first frame run at least one fixed step, however
  // little time has passed.
  _accumulator = _stepMS;
  _skipSplash = skipSplash;
  _initialState = initialState ? std::move(initialState) : StateFactory([] { return std::make_unique<GxState>(); });
  // The weak source stays empty, as an object has no shared owner yet in its constructor. unlisten
  // recognises this entry by its raw pointer instead.
  _listeners.push_back(
      {{}, this, Event::ADDED_TO_STAGE, addEventListener(Event::ADDED_TO_STAGE, [this](Event& e) { create(&e); })});
}

// The listeners go first, so no event reaches a half-destroyed game. The states get an explicit
// destroy() before their owners free them.
GxGame::~GxGame() {
  _frameReport.reset();
  unlisten();
  if (_requestedState) _requestedState->destroy();
  if (_state != nullptr) _state->destroy();
  if (GxG::game == this) GxG::game = nullptr;
}

void GxGame::listen(scene::events::EventDispatcher* source, const char* type, void (GxGame::*handler)(Event*)) {
  // The weak pointer lets unlisten tell whether the source is still alive; the raw one is kept for
  // comparison only.
  std::weak_ptr<scene::events::EventDispatcher> weak;
  if (auto* object = dynamic_cast<scene::display::DisplayObject*>(source)) weak = object->weak_from_this();
  scene::events::ListenerId id = source->addEventListener(type, [this, handler](Event& e) { (this->*handler)(&e); });
  _listeners.push_back({weak, source, type, id});
}

void GxGame::unlisten() {
  for (Registration& r : _listeners) {
    if (r.raw == this) {
      removeEventListener(r.type, r.id);
    } else if (auto source = r.source.lock()) {
      source->removeEventListener(r.type, r.id);
    }
  }
  _listeners.clear();
  // The asset listener is registered on a class, not an object, so it is kept outside the list,
  // with 0 meaning none.
  if (_assetsListener != 0) scene::utils::Assets::removeEventListener(Event::CHANGE, _assetsListener);
  _assetsListener = 0;
}

// Only one request is held, and the latest wins: a state that was waiting is destroyed without
// ever being created.
void GxGame::requestState(std::unique_ptr<GxState> next) {
  if (_requestedState && _requestedState != next) _requestedState->destroy();
  _requestedState = std::move(next);
}

bool GxGame::switchTo(std::unique_ptr<GxState> next) {
  if (next == nullptr) return false;
  // The current state has a say first. It receives next by reference and may empty it, so next is
  // destroyed here only if it is still present.
  if (_state != nullptr && !_state->takeSwitch(next)) {
    if (next != nullptr) next->destroy();
    return false;
  }
  requestState(std::move(next));
  return true;
}

void GxGame::create(Event*) {
  scene::display::Stage* stage = get_stage();
  if (stage == nullptr) return;
  // The game sets itself up once, so this listener is removed and adding the game to a stage again
  // does not repeat it. The loop ends after erase, which invalidates the iterator.
  for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
    if (it->raw == this && it->type == Event::ADDED_TO_STAGE) {
      removeEventListener(it->type, it->id);
      _listeners.erase(it);
      break;
    }
  }
  _startTime = getTimer();
  _total = getTimer() - _startTime;
  GxG::set_fullscreen(_startFullscreen);
  stage->set_scaleMode(scene::display::StageScaleMode::NO_SCALE);
  stage->set_align(scene::display::StageAlign::TOP_LEFT);
  // Set here because set_drawFramerate found no stage when the constructor called it.
  stage->set_frameRate(GxG::drawFramerate);
  addChild(_inputContainer);
  _focusLostScreen =
      _customFocusLostScreen ? _customFocusLostScreen() : std::make_shared<system::ui::GxFocusLostScreen>();
  // Added after the input container, so it lies above it.
  if (_focusLostScreen) addChild(_focusLostScreen);
  listen(stage, Event::DEACTIVATE, &GxGame::onFocusLost);
  listen(stage, Event::ACTIVATE, &GxGame::onFocus);
  resetGame();
  // The first switch has to be made directly: update returns at once while there is no state and
  // would never reach the request.
  switchState();
  listen(stage, Event::ENTER_FRAME, &GxGame::onEnterFrame);
  listen(stage, Event::RESIZE, &GxGame::onResize);
  // Gives the first state and the cameras the stage's size without waiting for a resize event.
  resizeGame(stage->get_stageWidth(), stage->get_stageHeight());
  _assetsListener =
      scene::utils::Assets::addEventListener(Event::CHANGE, [](Event&) { system::links::bitmapOnAssetsReload(); });
  startFrameReport();
}

void GxGame::onEnterFrame(Event*) {
  if (_frameReport) _frameReport->entered = FrameReport::Clock::now();
  ticks = getTimer ? getTimer() - _startTime : -_startTime;
  _elapsedMS = double(ticks - _total);
  // Moved forward before the early returns below, so time spent paused is not counted: after five
  // seconds without focus the next frame sees only its own length.
  _total = ticks;
  if (_lostFocus && GxG::autoPause) return;
  if (GxG::vcr != nullptr && GxG::vcr->paused) {
    // While paused, a frame gets through if a single step was asked for, or if a state is waiting
    // to be switched to.
    if (GxG::vcr->stepRequested) {
      GxG::vcr->stepRequested = false;
    } else if (_requestedState == nullptr) {
      return;
    }
  }
  if (GxG::fixedTimestep) {
    _accumulator += _elapsedMS;
    // Time beyond the cap is dropped, so after a long frame the game slows down instead of
    // catching up. With a cap of 79 and steps of 20, a frame of 90 ms runs three steps and keeps
    // 19 for the next.
    if (_accumulator > _maxAccumulation) _accumulator = _maxAccumulation;
    while (_accumulator >= _stepMS) {
      step();
      _accumulator -= _stepMS;
    }
  } else {
    step();
  }
  if (_frameReport) {
    GxState* innermost = _state;
    while (innermost != nullptr && innermost->subState != nullptr) innermost = innermost->subState;
    _frameReport->noteScreen(innermost);
    _frameReport->beforeDraw = FrameReport::Clock::now();
  }
  draw();
  if (_frameReport) {
    _frameReport->afterDraw = FrameReport::Clock::now();
    _frameReport->drawn = true;
  }
}

void GxGame::step() {
  if (_frameReport) ++_frameReport->steps;
  // Done before update, so the state that resetGame requests can become live in this same step.
  if (_resetGame) {
    resetGame();
    _resetGame = false;
  }
  update();
}

void GxGame::update() {
  // A waiting switch is held back too while the current state is inactive or does not exist.
  if (_state == nullptr || !_state->get_active() || !_state->get_exists()) return;
  if (_requestedState != nullptr) switchState();
  updateElapsed();
  GxG::signals->preUpdate.dispatch();
  // Inputs are read before the state runs, so it acts on this step's input; the cameras come after
  // it, so they follow the positions it has just set.
  updateInput();
  if (GxG::sound != nullptr) GxG::sound->update(GxG::elapsed);
  if (GxG::plugins != nullptr) GxG::plugins->update(GxG::elapsed);
  _state->tryUpdate(GxG::elapsed);
  system::links::camerasUpdate(GxG::elapsed);
  GxG::signals->postUpdate.dispatch();
  util::GxArrayUtil::clearArray(GxG::swipes);
  set_filters(filtersEnabled ? _filters : scene::filters::FilterList());
}

void GxGame::updateElapsed() {
  if (GxG::fixedTimestep) {
    // At 50 steps per second and a time scale of 0.5 each step covers 0.01 seconds, whatever the
    // frame really took.
    GxG::elapsed = GxG::timeScale * _stepSeconds;
  } else {
    GxG::elapsed = _elapsedMS / 1000.0 * GxG::timeScale;
    // The limit is scaled as well: with maxElapsed 0.1 and a time scale of 0.5, a frame of 250 ms
    // gives 0.125 and is cut to 0.05.
    double max = GxG::maxElapsed * GxG::timeScale;
    if (GxG::elapsed > max) GxG::elapsed = max;
  }
}

void GxGame::updateInput() {
  if (GxG::inputs == nullptr) return;
  std::vector<input::IGxInputManager*>& list = GxG::inputs->list;
  // Goes by index and reads the size each time, so a manager that changes the list during its
  // update does not invalidate the loop.
  for (size_t i = 0; i < list.size(); ++i) list[i]->update();
}

void GxGame::draw() {
  if (_state == nullptr || !_state->get_visible() || !_state->get_exists()) return;
  GxG::signals->preDraw.dispatch();
  if (GxG::renderTile) system::links::resetDrawCalls();
  system::links::camerasLock();
  // Plugins draw before the state. In tile mode both only collect batches, which camerasRender
  // turns into the picture, so that call has to follow them and come before the unlock.
  if (GxG::plugins != nullptr) GxG::plugins->draw();
  _state->draw();
  if (GxG::renderTile) system::links::camerasRender();
  system::links::camerasUnlock();
  GxG::signals->postDraw.dispatch();
}

void GxGame::gameStart() {
  GxG::signals->gameStarted.dispatch();
  // Cleared so that switchState does not send the signal a second time.
  _gameJustStarted = false;
}

void GxGame::switchState() {
  if (_requestedState == nullptr) return;
  // Cameras, inputs and sounds are reset while the old state still exists; it is destroyed next,
  // and only then is the graphics cache cleared of what it used.
  system::links::camerasReset();
  if (GxG::inputs != nullptr) GxG::inputs->onStateSwitch();
  if (GxG::sound != nullptr) GxG::sound->destroy();
  GxG::signals->stateSwitched.dispatch();
  if (_state != nullptr) _state->destroy();
  system::links::bitmapClearCache();
  // The old state is freed once the new one runs; nothing of it is in use then.
  std::unique_ptr<GxState> old = std::move(_ownedState);
  // The move leaves the request empty before create() runs, so a switch asked for inside create()
  // stands and is made at the next update.
  _ownedState = std::move(_requestedState);
  _state = _ownedState.get();
  GxG::signals->preStateCreate.dispatch(_state);
  _state->create();
  if (_gameJustStarted) {
    GxG::signals->gameStarted.dispatch();
    _gameJustStarted = false;
  }
  old.reset();
  system::links::bitmapReleaseDestroyed();
  // What the old screen held is free now; the allocator keeps it unless told.
  hostkit::system::MemoryLedger::returnFreeMemoryAfterFrame();
}

void GxGame::resetGame() {
  GxG::signals->preGameReset.dispatch();
  // A splash is shown at most once: the first reset stores the real first state in
  // GxSplash::nextState, and later resets go straight to it.
  if (_skipSplash || system::GxSplash::nextState) {
    requestState(_initialState());
    if (!system::GxSplash::nextState) _gameJustStarted = true;
  } else {
    system::GxSplash::nextState = _initialState;
    requestState(std::make_unique<system::GxSplash>());
    _skipSplash = true;
  }
  // The requested state was constructed before this reset, but its create() runs after it, so
  // values of GxG set in its constructor can be overwritten here.
  GxG::reset();
  GxG::signals->postGameReset.dispatch();
}

void GxGame::onFocusLost(Event* event) {
  // Reacts only to events aimed at the stage itself; a null event, from a direct call, is let
  // through.
  if (event != nullptr && event->get_target() != static_cast<scene::events::EventDispatcher*>(GxG::rootStage())) return;
  // Telling the sounds twice would make them forget what they paused.
  if (_lostFocus) return;
  _lostFocus = true;
  GxG::signals->focusLost.dispatch();
  // Without autoPause only the flag and the signal change, and the game keeps running.
  if (!GxG::autoPause) return;
  if (_focusLostScreen) _focusLostScreen->set_visible(true);
  if (scene::display::Stage* stage = get_stage()) stage->set_frameRate(focusLostFramerate);
  if (GxG::sound != nullptr) GxG::sound->onFocusLost();
  if (GxG::inputs != nullptr)
    for (size_t i = 0; i < GxG::inputs->list.size(); ++i) GxG::inputs->list[i]->onFocusLost();
}

void GxGame::onFocus(Event*) {
  if (!_lostFocus) return;
  _lostFocus = false;
  GxG::signals->focusGained.dispatch();
  if (!GxG::autoPause) return;
  if (_focusLostScreen) _focusLostScreen->set_visible(false);
  // Undoes the lower rate that onFocusLost set on the stage.
  if (scene::display::Stage* stage = get_stage()) stage->set_frameRate(GxG::drawFramerate);
  if (GxG::sound != nullptr) GxG::sound->onFocus();
  if (GxG::inputs != nullptr)
    for (size_t i = 0; i < GxG::inputs->list.size(); ++i) GxG::inputs->list[i]->onFocus();
}

void GxGame::onResize(Event*) {
  scene::display::Stage* stage = GxG::rootStage();
  if (stage == nullptr) return;
  int width = stage->get_stageWidth();
  int height = stage->get_stageHeight();
  // A stage size of zero is ignored, so the last usable layout stays.
  if (width <= 0 || height <= 0) return;
  if (GxG::renderTile) system::links::bitmapOnContext();
  resizeGame(width, height);
}

void GxGame::resizeGame(int width, int height) {
  if (width <= 0 || height <= 0) return;
  // The scale mode is measured first so that the state and cameras resize with its new values.
  // Listeners of gameResized run once both are done.
  system::links::scaleModeMeasure(width, height);
  if (_state != nullptr) _state->onResize(width, height);
  system::links::camerasResize();
  GxG::signals->gameResized.dispatch(width, height);
  if (_focusLostScreen) _focusLostScreen->draw();
}

}  // namespace gx
