/*
 * Builds, resets and tears down the engine's global objects, and holds the setters that keep
 * dependent settings in step. initStatics makes what lasts for the run, init adds what belongs to
 * one game object, and release and releaseStatics undo the two in reverse. The static members of
 * GxG are bare pointers into one Owned record, so an object and its member have to be set and
 * cleared together. init relies on the input list, save slot and signals from initStatics. The
 * frame rate setters also write the step length and accumulation cap that GxGame::onEnterFrame
 * runs on.
 */
#include "gx/GxG.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "gx/GxGame.h"
#include "gx/GxObject.h"
#include "gx/GxState.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/input/GxGamepadManager.h"
#include "gx/input/GxKeyboard.h"
#include "gx/input/GxMouse.h"
#include "gx/system/GxGameLinks.h"
#include "gx/system/GxQuadTree.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/frontEnds/DebuggerFrontEnd.h"
#include "gx/system/frontEnds/InputFrontEnd.h"
#include "gx/system/frontEnds/LogFrontEnd.h"
#include "gx/system/frontEnds/PluginFrontEnd.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "gx/system/frontEnds/VCRFrontEnd.h"
#include "gx/system/scaleModes/RatioScaleMode.h"
#include "gx/util/GxArrayUtil.h"
#include "gx/util/GxSave.h"
#include "hostkit/app/Application.h"
#include "hostkit/app/Window.h"
#include "scene/Lib.h"

namespace gx {

namespace {

// Every object the access point makes has its one owner here; the members of
// GxG only point at them. initStatics fills the first group for the whole run,
// init the second for one game object; release empties the second and
// releaseStatics the first. The managers that were replaced stay until release,
// as someone may still hold them. The owner itself is never destroyed at exit:
// what a run does not release stays reachable.
struct Owned {
  // Made by initStatics.
  std::unique_ptr<system::scaleModes::BaseScaleMode> scaleMode;
  std::unique_ptr<util::GxSave> save;
  std::unique_ptr<math::GxRandom> random;
  std::unique_ptr<system::frontEnds::InputFrontEnd> inputs;
  std::unique_ptr<system::frontEnds::LogFrontEnd> log;
  std::unique_ptr<system::frontEnds::DebuggerFrontEnd> debugger;
  std::unique_ptr<system::frontEnds::CameraFrontEnd> cameras;
  std::unique_ptr<graphics::BitmapFrontEnd> bitmap;
  std::unique_ptr<system::frontEnds::SignalFrontEnd> signals;
  // Made by init.
  std::vector<std::unique_ptr<input::IGxInputManager>> managers;
  std::unique_ptr<system::frontEnds::PluginFrontEnd> plugins;
  std::unique_ptr<system::frontEnds::VCRFrontEnd> vcr;
  std::unique_ptr<system::frontEnds::SoundFrontEnd> sound;
};

Owned& owned() {
  static Owned* o = new Owned();
  return *o;
}

// Makes the object once: the member and its owner stay as they are when it exists.
template <class T, class Made = T>
void once(T*& member, std::unique_ptr<T>& owner) {
  // The test is on the member, not the owner, so a second initStatics keeps the objects that
  // others already point at.
  if (member != nullptr) return;
  owner = std::make_unique<Made>();
  member = owner.get();
}

// Frees the object and clears the member that points at it.
template <class T>
void drop(T*& member, std::unique_ptr<T>& owner) {
  owner.reset();
  member = nullptr;
}

// Hands a manager to the owner and returns the raw pointer for the input list. The pointer stays
// valid when the vector grows, since only the unique_ptr moves.
template <class T>
T* keep(std::unique_ptr<T> manager) {
  T* raw = manager.get();
  owned().managers.push_back(std::move(manager));
  return raw;
}

}  // namespace

scene::display::Stage* GxG::rootStage() {
  auto current = scene::Lib::get_current();
  if (current && current->get_stage() != nullptr) return current->get_stage();
  return scene::Lib::get_stage().get();
}

void GxG::initStatics() {
  timeScale = 1.0;
  autoPause = true;
  fixedTimestep = true;
  worldDivisions = 6;
  elapsed = 0;
  maxElapsed = 0.1;
  VERSION = system::GxVersion(4, 5, 1);
  // The objects below live for the whole run.
  Owned& o = owned();
  // Declared by its base type but made as a RatioScaleMode, hence the second template argument.
  once<system::scaleModes::BaseScaleMode, system::scaleModes::RatioScaleMode>(scaleMode, o.scaleMode);
  // Pooled rather than held in Owned, so releaseStatics gives it back with put().
  if (worldBounds == nullptr) worldBounds = math::GxRect::get();
  once(save, o.save);
  once(random, o.random);
  swipes.clear();
  once(inputs, o.inputs);
  once(log, o.log);
  once(debugger, o.debugger);
  once(cameras, o.cameras);
  once(bitmap, o.bitmap);
  // Runs on every call, so the cache is installed again even when it already existed.
  graphics::BitmapFrontEnd::setCurrent(bitmap);
  initialZoom = 0;
  initialWidth = 0;
  initialHeight = 0;
  once(signals, o.signals);
}

void GxG::init(GxGame* game, int width, int height, double zoom) {
  GxG::game = game;
  // The parameters hide the static members of the same name, hence the GxG:: prefix. A width of
  // -640 is stored as 640.
  GxG::width = std::abs(width);
  GxG::height = std::abs(height);
  initRenderMethod();
  initialWidth = GxG::width;
  initialHeight = GxG::height;
  system::links::setDefaultZoom(zoom);
  initialZoom = zoom;
  scene::display::Stage* stage = rootStage();
  // Without a stage the measure gets 0 by 0; GxGame::resizeGame measures again once the game is on
  // a stage.
  system::links::scaleModeMeasure(stage ? stage->get_stageWidth() : 0, stage ? stage->get_stageHeight() : 0);
  keys = inputs->add(keep(std::make_unique<input::GxKeyboard>()));
  set_mouse(inputs->add(keep(std::make_unique<input::GxMouse>(game ? game->_inputContainer.get() : nullptr))));
  gamepads = inputs->add(keep(std::make_unique<input::GxGamepadManager>()));
  save->bind("gx");
  Owned& o = owned();
  // The plugin list is given the address of a signal inside signals, so signals has to outlive it.
  // That is why releaseStatics runs release first and drops signals last.
  o.plugins = std::make_unique<system::frontEnds::PluginFrontEnd>(&signals->stateSwitched);
  plugins = o.plugins.get();
  o.vcr = std::make_unique<system::frontEnds::VCRFrontEnd>();
  vcr = o.vcr.get();
  o.sound = std::make_unique<system::frontEnds::SoundFrontEnd>();
  sound = o.sound.get();
}

void GxG::initRenderMethod() {
  // Blitting is the fallback, also when there is no stage to ask for a context type.
  renderMethod = GxRenderMethod::BLITTING;
  scene::display::Stage* stage = rootStage();
  if (stage != nullptr) {
    const std::string type = stage->get_contextType();
    if (type == "opengl" || type == "opengles" || type == "webgl") renderMethod = GxRenderMethod::DRAW_TILES;
  }
  renderBlit = renderMethod == GxRenderMethod::BLITTING;
  renderTile = renderMethod == GxRenderMethod::DRAW_TILES;
  graphics::GxRenderMode::tile = renderTile;  // what sprites, cameras and frames read
  GxObject::defaultPixelPerfectPosition = renderBlit;
}

void GxG::reset() {
  // random and worldBounds are used without a null check here, so initStatics must have run.
  random->resetSeed(math::GxRandom::platformSeed());
  system::links::bitmapReset();
  if (inputs != nullptr) inputs->reset();
  if (sound != nullptr) sound->destroy(true);
  maxElapsed = 0.1;
  timeScale = 1.0;
  elapsed = 0;
  autoPause = true;
  fixedTimestep = true;
  // Leaves a margin of 10 pixels on every side: a game 640 wide gets bounds from -10 to 650, a
  // width of 660.
  worldBounds->x = -10;
  worldBounds->y = -10;
  worldBounds->width = width + 20;
  worldBounds->height = height + 20;
  worldDivisions = 6;
}

// Clears the pointers that others hold before freeing what they point at. It can run twice, as
// each step copes with members that are already empty.
void GxG::release() {
  if (cameras != nullptr) {
    while (!cameras->list.empty()) cameras->remove(cameras->list.front());
  }
  camera = nullptr;
  // The list holds raw pointers to the managers freed below, so it is emptied first.
  if (inputs != nullptr) inputs->list.clear();
  keys = nullptr;
  mouse = nullptr;
  gamepads = nullptr;
  Owned& o = owned();
  drop(sound, o.sound);
  drop(vcr, o.vcr);
  drop(plugins, o.plugins);
  o.managers.clear();
  // Only the slot's contents are let go; the object stays, and the next init binds it again.
  if (save != nullptr) save->destroy();
  game = nullptr;
}

void GxG::releaseStatics() {
  release();
  if (bitmap != nullptr) {
    // Uninstall the cache only when it is still the one the factories use.
    graphics::BitmapFrontEnd* installed = graphics::BitmapFrontEnd::setCurrent(nullptr);
    // setCurrent returns the cache it replaces, so the installed one is taken out, compared, and
    // put back if it belongs to someone else.
    if (installed != bitmap) graphics::BitmapFrontEnd::setCurrent(installed);
  }
  Owned& o = owned();
  drop(cameras, o.cameras);
  drop(bitmap, o.bitmap);
  drop(debugger, o.debugger);
  drop(log, o.log);
  drop(inputs, o.inputs);
  drop(random, o.random);
  drop(save, o.save);
  if (worldBounds != nullptr) worldBounds->put();  // pooled: back to its pool
  worldBounds = nullptr;
  drop(scaleMode, o.scaleMode);
  drop(signals, o.signals);
  swipes.clear();
  renderMethod.reset();
  renderBlit = false;
  renderTile = false;
  updateFramerate = 0;
  drawFramerate = 0;
  width = 0;
  height = 0;
}

// Sets the length of a fixed step: 50 steps per second give _stepMS 20 and _stepSeconds 0.02.
// Without a game object only the rate is stored.
int GxG::set_updateFramerate(int fps) {
  if (fps < 1) return fps;
  updateFramerate = fps;
  if (game != nullptr) {
    game->_stepMS = std::abs(1000.0 / fps);
    game->_stepSeconds = game->_stepMS / 1000.0;
    // The cap may not be shorter than a step, or the accumulator would be cut off below _stepMS
    // and no step would ever run.
    if (game->_stepMS > game->_maxAccumulation) game->_maxAccumulation = game->_stepMS;
  }
  return fps;
}

int GxG::set_drawFramerate(int fps) {
  if (fps < 1) return fps;
  drawFramerate = fps;
  if (game != nullptr) {
    if (scene::display::Stage* stage = game->get_stage()) stage->set_frameRate(drawFramerate);
    // The cap is one millisecond less than two drawn frames. At 50 frames per second it is 39, so
    // with 20 ms steps a late frame still runs only one step.
    game->_maxAccumulation = 2000.0 / drawFramerate - 1;
    if (game->_stepMS > game->_maxAccumulation) game->_maxAccumulation = game->_stepMS;
  }
  return fps;
}

bool GxG::set_fullscreen(bool value) {
  if (scene::display::Stage* stage = rootStage())
    stage->set_displayState(value ? scene::display::StageDisplayState::FULL_SCREEN
                                  : scene::display::StageDisplayState::NORMAL);
  return value;
}

// The first mouse is simply added. Later ones take the old one's place in the input list, and a
// null result from replace leaves the current mouse as it is.
input::GxMouse* GxG::set_mouse(input::GxMouse* newMouse) {
  if (mouse == nullptr) {
    mouse = inputs->add(newMouse);
    return mouse;
  }
  input::GxMouse* result = inputs->replace(mouse, newMouse);
  if (result == nullptr) return mouse;
  input::GxMouse* old = mouse;
  mouse = result;
  // This ends the old mouse's use but does not free it; one made by init stays in the managers
  // until release.
  old->destroy();
  return newMouse;
}

void GxG::resizeWindow(int width, int height) {
  hostkit::app::Application* app = hostkit::app::Application::current();
  if (app == nullptr || app->window() == nullptr || width <= 0 || height <= 0) return;
  hostkit::app::Window& window = *app->window();
  const auto area = window.usableDisplayArea();
  if (!area) {
    window.resize(width, height);
    return;
  }
  // The smaller ratio wins and 1.0 prevents enlarging. A request of 2560 by 1440 on an area of
  // 1280 by 1000 gives 0.5 and 0.694, so the window becomes 1280 by 720.
  const double fit = std::min({1.0, double(area->width) / width, double(area->height) / height});
  width = std::max(1, int(std::floor(width * fit)));
  height = std::max(1, int(std::floor(height * fit)));
  window.resize(width, height);
  // A window that grew past the display's edge moves back onto it.
  if (window.fullscreen()) return;
  // The size was fitted to the area above, so the upper limit does not fall below the lower one.
  // With an area from 0 to 1280 and a window 800 wide, x 600 becomes 480.
  const int x = std::clamp(window.x(), area->x, area->x + area->width - width);
  const int y = std::clamp(window.y(), area->y, area->y + area->height - height);
  if (x != window.x() || y != window.y()) window.move(x, y);
}

bool GxG::overlap(GxBasic* objectOrGroup1, GxBasic* objectOrGroup2, const NotifyCallback& notifyCallback,
                  const ProcessCallback& processCallback) {
  if (objectOrGroup1 == nullptr && game != nullptr) objectOrGroup1 = game->_state;
  // Done after the null first argument is resolved, so passing the current state as the second
  // argument also counts as a test within one group.
  if (objectOrGroup2 == objectOrGroup1) objectOrGroup2 = nullptr;
  if (objectOrGroup1 == nullptr) return false;
  // The tree keeps the state of a test in class-wide fields: a test started
  // from a callback would wreck the one that is running.
  static bool running = false;
  if (running) throw std::logic_error("GxG.overlap: an overlap test cannot start inside an overlap callback");
  system::GxQuadTree::divisions = worldDivisions;
  // Clears the flag on every way out, including an exception from a callback. It is made after the
  // check above, so a refused nested call does not clear the flag of the running test.
  struct Finish {
    ~Finish() { running = false; }
  } finish;
  running = true;
  // An empty callback is passed as a null pointer, so the tree can tell that there is none.
  return system::GxQuadTree::run(*worldBounds, objectOrGroup1, objectOrGroup2,
                                 notifyCallback ? &notifyCallback : nullptr,
                                 processCallback ? &processCallback : nullptr);
}

}  // namespace gx
