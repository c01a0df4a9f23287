/*
 * Keeps the camera list in step with the game's display children and runs the per-frame passes
 * over it. Adding and removing change both the list and the display, then dispatch a signal; reset
 * is built on these two and also sets the main camera. A drawn frame goes through lock, render and
 * unlock in that order: lock clears and fills, render acts in tile mode only, and unlock draws the
 * effects on top. Cameras that do not exist or are not visible are skipped in all three.
 */
#include "gx/system/frontEnds/CameraFrontEnd.h"

#include <algorithm>

#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxSprite.h"
#include "gx/graphics/GxRenderMode.h"
#include "scene/display/DisplayObjectContainer.h"

namespace gx::system::frontEnds {

using graphics::GxRenderMode;

CameraFrontEnd::CameraFrontEnd() {
  useBufferLocking = false;
  GxCamera::defaultCameras() = &list;
}

CameraFrontEnd::~CameraFrontEnd() {
  // Static, so it outlives this object: the default camera reference then points at an empty list
  // rather than at a destroyed one. It is replaced only if it still refers to this list.
  static GxCameraList none;
  if (GxCamera::defaultCameras() == &list) GxCamera::defaultCameras() = &none;
  if (GxG::cameras == this) GxG::cameras = nullptr;
  for (GxCamera* camera : list) {
    if (GxG::camera == camera) GxG::camera = nullptr;
  }
}

GxCamera* CameraFrontEnd::add(GxCamera* camera) {
  GxGame* game = GxG::game;
  if (game != nullptr && camera->flashSprite != nullptr) {
    int index = game->get_numChildren();
    scene::display::DisplayObject* input = game->_inputContainer.get();
    // Example: with the input container at child index 2, the display goes in at 2 and the
    // container moves to 3. The next camera goes in at 3, above the first and still below the
    // input. Without the container there, the display goes on top.
    if (input != nullptr && input->get_parent() == game) index = game->getChildIndex(input);
    game->addChildAt(camera->flashSprite, index);
  }
  list.push_back(camera);
  camera->ID = int(list.size()) - 1;
  cameraAdded.dispatch(camera);
  return camera;
}

void CameraFrontEnd::remove(GxCamera* camera, bool destroy) {
  if (camera == nullptr) return;
  auto it = std::find(list.begin(), list.end(), camera);
  if (it == list.end()) return;
  GxGame* game = GxG::game;
  if (game != nullptr && camera->flashSprite != nullptr && camera->flashSprite->get_parent() == game)
    game->removeChild(camera->flashSprite);
  list.erase(it);
  if (GxRenderMode::renderTile()) {
    // Later cameras have moved down one place: after removing index 1 of three, the camera with ID
    // 2 gets ID 1.
    for (size_t i = 0; i < list.size(); ++i) list[i]->ID = int(i);
  }
  if (destroy) camera->destroy();
  cameraRemoved.dispatch(camera);
}

void CameraFrontEnd::reset(GxCamera* newCamera) {
  // Cameras retired by the previous reset are no longer reachable.
  _retired.clear();
  while (!list.empty()) {
    GxCamera* first = list.front();
    remove(first, true);
    // remove has destroyed the camera but not freed it. Moving its owner to _retired keeps the
    // pointer valid until the next reset; a camera not found in _made belongs to someone else and
    // is left to them.
    for (auto it = _made.begin(); it != _made.end(); ++it) {
      if (it->get() == first) {
        _retired.push_back(std::move(*it));
        _made.erase(it);
        break;
      }
    }
  }
  if (newCamera == nullptr) {
    _made.push_back(std::make_unique<GxCamera>(0, 0, GxG::width, GxG::height));
    newCamera = _made.back().get();
  }
  GxG::camera = add(newCamera);
  newCamera->ID = 0;
  GxCamera::defaultCameras() = &list;
}

void CameraFrontEnd::resize() {
  for (GxCamera* camera : list) camera->onResize();
}

uint32_t CameraFrontEnd::get_bgColor() const { return GxG::camera != nullptr ? GxG::camera->bgColor : 0xFF000000; }

uint32_t CameraFrontEnd::set_bgColor(uint32_t color) {
  for (GxCamera* camera : list) camera->bgColor = color;
  return color;
}

void CameraFrontEnd::shake(double intensity, double duration, GxCamera::Callback onComplete, bool force,
                           std::optional<util::GxAxes> axes) {
  for (GxCamera* camera : list) camera->shake(intensity, duration, onComplete, force, axes);
}

void CameraFrontEnd::update(double elapsed) {
  // Walks by index and reads the size again each time, so a camera added during an update is still
  // reached in this pass.
  for (size_t i = 0; i < list.size(); ++i) {
    GxCamera* camera = list[i];
    if (camera != nullptr && camera->get_exists() && camera->get_active()) camera->update(elapsed);
  }
}

void CameraFrontEnd::lock() {
  for (GxCamera* camera : list) {
    if (!drawn(camera)) continue;
    if (GxRenderMode::renderBlit()) {
      camera->checkResize();
      if (useBufferLocking && camera->buffer != nullptr) camera->buffer->lock();
      camera->fill(camera->bgColor, camera->useBgAlphaBlending);
      if (camera->screen != nullptr) camera->screen->dirty = true;
    } else {
      camera->clearDrawStack();
      if (camera->canvas != nullptr) camera->canvas->graphics().clear();
      // Colour and opacity are passed apart here: 0x80FF0000 gives the colour 0xFF0000 and the
      // alpha 128 / 255, about 0.5.
      camera->fill(camera->bgColor & 0xFFFFFF, camera->useBgAlphaBlending, ((camera->bgColor >> 24) & 0xFF) / 255.0);
    }
  }
}

void CameraFrontEnd::render() {
  if (!GxRenderMode::renderTile()) return;
  for (GxCamera* camera : list) {
    if (drawn(camera)) camera->render();
  }
}

void CameraFrontEnd::unlock() {
  for (GxCamera* camera : list) {
    if (!drawn(camera)) continue;
    camera->drawFX();
    if (GxRenderMode::renderBlit()) {
      if (useBufferLocking && camera->buffer != nullptr) camera->buffer->unlock();
      if (camera->screen != nullptr) camera->screen->dirty = true;
    }
  }
}

}  // namespace gx::system::frontEnds
