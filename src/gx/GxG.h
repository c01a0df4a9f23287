#pragma once
// The engine's global access point: class-wide members only, never
// instantiated. Filled in three stages: initStatics() once at start-up (the
// defaults and the front ends that need no game object), init() from the game
// object's constructor (the game, sizes, render method, input managers, the
// engine's save slot, plugins, recorder flags and sound), and reset() at every
// game reset. releaseStatics() at shut-down undoes all of it, so that the next
// initStatics() starts from scratch; a game object needs initStatics() first.
//
// updateFramerate and drawFramerate are written through their setters, which
// also set the game object's step length and accumulation cap.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gx/GxRenderMethod.h"
#include "gx/input/GxSwipe.h"
#include "gx/math/GxRandom.h"
#include "gx/math/GxRect.h"
#include "gx/system/GxVersion.h"

namespace gx::util {
class GxSave;
}
namespace scene::display {
class Stage;
}

namespace gx {

class GxBasic;
class GxCamera;
class GxGame;
class GxObject;
namespace input {
class GxKeyboard;
class GxMouse;
class GxGamepadManager;
}  // namespace input
namespace system::scaleModes {
class BaseScaleMode;
}  // namespace system::scaleModes
namespace graphics {
class BitmapFrontEnd;
}
namespace system::frontEnds {
class CameraFrontEnd;
struct DebuggerFrontEnd;
class InputFrontEnd;
struct LogFrontEnd;
class PluginFrontEnd;
class SignalFrontEnd;
class SoundFrontEnd;
struct VCRFrontEnd;
}  // namespace system::frontEnds

class GxG {
 public:
  GxG() = delete;

  using NotifyCallback = std::function<void(GxObject*, GxObject*)>;
  using ProcessCallback = std::function<bool(GxObject*, GxObject*)>;

  static inline bool autoPause = true;
  static inline bool fixedTimestep = true;
  static inline double timeScale = 1.0;
  // How often the overlap tree may divide the world bounds.
  static inline int worldDivisions = 6;
  static inline system::GxVersion VERSION{4, 5, 1};
  // The game object; set by init.
  static inline GxGame* game = nullptr;
  // The main camera; set by the camera list's reset.
  static inline GxCamera* camera = nullptr;
  // Steps per second and drawn frames per second (set_updateFramerate,
  // set_drawFramerate).
  static inline int updateFramerate = 0;
  static inline int drawFramerate = 0;
  static inline std::optional<GxRenderMethod> renderMethod;
  static inline bool renderBlit = false;
  static inline bool renderTile = false;
  // Seconds covered by the current step.
  static inline double elapsed = 0;
  static inline double maxElapsed = 0.1;
  // The game's size in pixels.
  static inline int width = 0;
  static inline int height = 0;
  // Fits the game into the window; made once, never replaced.
  static inline system::scaleModes::BaseScaleMode* scaleMode = nullptr;
  // The area that overlap covers.
  static inline math::GxRect* worldBounds = nullptr;
  // The engine's own save slot, bound to "gx" by init.
  static inline util::GxSave* save = nullptr;
  // The engine's shared random generator.
  static inline math::GxRandom* random = nullptr;
  static inline input::GxMouse* mouse = nullptr;
  // Swipes of the mouse buttons; emptied every step.
  static inline std::vector<input::GxSwipe> swipes;
  static inline input::GxKeyboard* keys = nullptr;
  static inline input::GxGamepadManager* gamepads = nullptr;
  static inline system::frontEnds::InputFrontEnd* inputs = nullptr;
  static inline system::frontEnds::LogFrontEnd* log = nullptr;
  static inline system::frontEnds::DebuggerFrontEnd* debugger = nullptr;
  // The camera list; made once, never replaced.
  static inline system::frontEnds::CameraFrontEnd* cameras = nullptr;
  static inline system::frontEnds::VCRFrontEnd* vcr = nullptr;
  // The graphics cache; made once, never replaced, and the cache the graphic
  // factories use.
  static inline graphics::BitmapFrontEnd* bitmap = nullptr;
  static inline system::frontEnds::PluginFrontEnd* plugins = nullptr;
  static inline int initialWidth = 0;
  static inline int initialHeight = 0;
  static inline double initialZoom = 0;
  static inline system::frontEnds::SoundFrontEnd* sound = nullptr;
  static inline system::frontEnds::SignalFrontEnd* signals = nullptr;

  // Class-wide defaults, in their order; safe to run again.
  static void initStatics();
  // Shut-down: release(), then frees what initStatics made and clears every
  // member it set. Safe to run when nothing was started.
  static void releaseStatics();
  // Sets up the access point for the game object (sizes are taken as
  // absolute values).
  static void init(GxGame* game, int width, int height, double zoom);
  // Tile mode for an "opengl", "opengles" or "webgl" render context, blitting
  // for any other.
  static void initRenderMethod();
  // The game reset's part: new random seed, cleared graphics cache, released
  // inputs, every sound destroyed, timing defaults, world bounds around the
  // game and 6 world divisions.
  static void reset();
  // Drops what init made (the managers, plugins, recorder flags and sound) and
  // forgets the game object. The program never needs it; tests do.
  static void release();

  // Steps per second; a rate below 1 is refused and changes nothing. Returns fps.
  static int set_updateFramerate(int fps);
  // Drawn frames per second, also the stage's frame rate once the game is on a
  // stage; a rate below 1 is refused and changes nothing. Returns fps.
  static int set_drawFramerate(int fps);
  // Full-screen or normal display of the stage.
  static bool set_fullscreen(bool value);
  // Puts the new mouse in the old one's place and destroys the old one.
  static input::GxMouse* set_mouse(input::GxMouse* newMouse);
  // Asks the platform for a window of that size; a size larger than the display's usable area
  // is scaled down, keeping its ratio, so that the whole window shows.
  static void resizeWindow(int width, int height);
  // The stage the game is shown on: the root clip's stage, else the display kit's; null before either exists.
  static scene::display::Stage* rootStage();

  // Finds every pair of objects from objectOrGroup1 and objectOrGroup2 (or
  // within objectOrGroup1 alone when the second is null or the same) whose
  // swept hulls overlap, and hands each pair once to processCallback (which may
  // reject it) and then notifyCallback. A null first argument means the current
  // state. Returns whether any pair was accepted. Not re-entrant.
  static bool overlap(GxBasic* objectOrGroup1 = nullptr, GxBasic* objectOrGroup2 = nullptr,
                      const NotifyCallback& notifyCallback = nullptr, const ProcessCallback& processCallback = nullptr);
};

}  // namespace gx
