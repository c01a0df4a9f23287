#include "gx/GxG.h"

#include <cmath>
#include <stdexcept>

#include "gx/system/GxQuadTree.h"

namespace gx {

namespace {

// The object or group that overlap() tests when given none: the current state,
// once the game object exists.
GxBasic* currentState() { return nullptr; }

}  // namespace

void GxG::initStatics() {
  timeScale = 1.0;
  autoPause = true;
  fixedTimestep = true;
  worldDivisions = 6;
  elapsed = 0;
  maxElapsed = 0.1;
  if (worldBounds == nullptr) worldBounds = math::GxRect::get();
  if (random == nullptr) random = new math::GxRandom();  // lives for the whole run
}

void GxG::reset() {
  random->resetSeed(math::GxRandom::platformSeed());
  maxElapsed = 0.1;
  timeScale = 1.0;
  elapsed = 0;
  autoPause = true;
  fixedTimestep = true;
  worldBounds->x = -10;
  worldBounds->y = -10;
  worldBounds->width = width + 20;
  worldBounds->height = height + 20;
  worldDivisions = 6;
}

bool GxG::overlap(GxBasic* objectOrGroup1, GxBasic* objectOrGroup2,
                  const NotifyCallback& notifyCallback, const ProcessCallback& processCallback) {
  if (objectOrGroup1 == nullptr) objectOrGroup1 = currentState();
  if (objectOrGroup2 == objectOrGroup1) objectOrGroup2 = nullptr;
  if (objectOrGroup1 == nullptr) return false;
  // The tree keeps the state of a test in class-wide fields: a test started
  // from a callback would wreck the one that is running.
  static bool running = false;
  if (running)
    throw std::logic_error("GxG.overlap: an overlap test cannot start inside an overlap callback");
  system::GxQuadTree::divisions = worldDivisions;
  system::GxQuadTree* root = system::GxQuadTree::recycle(worldBounds->x, worldBounds->y,
                                                         worldBounds->width, worldBounds->height);
  // The tree goes back to the free lists even when a callback throws.
  struct Finish {
    system::GxQuadTree* root;
    ~Finish() {
      root->destroy();
      running = false;
    }
  } finish{root};
  running = true;
  root->load(objectOrGroup1, objectOrGroup2, notifyCallback ? &notifyCallback : nullptr,
             processCallback ? &processCallback : nullptr);
  return root->execute();
}

}  // namespace gx
