#pragma once
// The engine's global access point: class-wide members only, never
// instantiated. initStatics() fills the defaults once at start-up (after which
// the members below are usable); reset() runs at every game reset.

#include <functional>

#include "gx/math/GxRandom.h"
#include "gx/math/GxRect.h"

namespace gx {

class GxBasic;
class GxObject;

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
  static inline double elapsed = 0;
  static inline double maxElapsed = 0.1;
  // The game's size in pixels.
  static inline int width = 0;
  static inline int height = 0;
  // The area that overlap covers.
  static inline math::GxRect* worldBounds = nullptr;
  // The engine's shared random generator.
  static inline math::GxRandom* random = nullptr;

  // Class-wide defaults, in their order; safe to run again.
  static void initStatics();
  // The game reset's part for these members: a new random seed, timing
  // defaults, world bounds around the game and 6 world divisions.
  static void reset();

  // Finds every pair of objects from objectOrGroup1 and objectOrGroup2 (or
  // within objectOrGroup1 alone when the second is null or the same) whose
  // swept hulls overlap, and hands each pair once to processCallback (which may
  // reject it) and then notifyCallback. A null first argument means the current
  // state. Returns whether any pair was accepted. Not re-entrant.
  static bool overlap(GxBasic* objectOrGroup1 = nullptr, GxBasic* objectOrGroup2 = nullptr,
                      const NotifyCallback& notifyCallback = nullptr,
                      const ProcessCallback& processCallback = nullptr);
};

}  // namespace gx
