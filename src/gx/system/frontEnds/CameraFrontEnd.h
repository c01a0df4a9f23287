#pragma once
// The engine's single owner of the cameras (GxG.cameras): the ordered camera
// list, the insertion of each camera's display into the game object's display,
// the main camera GxG.camera, and the passes the game object runs over the
// cameras every step and every drawn frame.
//
// Memory: cameras this front end makes itself (the default camera of reset)
// are freed by the next reset after the one that removed them, so nothing that
// still points at them during that switch is left dangling. Cameras made
// elsewhere belong to whoever made them.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gx/GxBasic.h"
#include "gx/GxCamera.h"
#include "gx/util/GxAxes.h"
#include "gx/util/GxSignal.h"

namespace gx::system::frontEnds {

class CameraFrontEnd {
 public:
  CameraFrontEnd();
  ~CameraFrontEnd();
  CameraFrontEnd(const CameraFrontEnd&) = delete;
  CameraFrontEnd& operator=(const CameraFrontEnd&) = delete;

  // Later cameras are shown above earlier ones. The same list object for the
  // whole run; GxCamera::defaultCameras() refers to it.
  GxCameraList list;
  util::GxSignal1<GxCamera*> cameraAdded;
  util::GxSignal1<GxCamera*> cameraRemoved;
  util::GxSignal1<GxCamera*> cameraResized;
  bool useBufferLocking = false;

  // Inserts the camera's display just below the game's input container,
  // appends it and gives it its index as ID.
  GxCamera* add(GxCamera* camera);
  // Nothing when the camera is null or not listed.
  void remove(GxCamera* camera, bool destroy = true);
  // Removes (and destroys) every camera, then adds newCamera, or a new camera
  // of the game's size that keeps the previous main camera's background.
  void reset(GxCamera* newCamera = nullptr);
  void resize();
  // The main camera's background, opaque black without one.
  uint32_t get_bgColor() const;
  // Every listed camera's background.
  uint32_t set_bgColor(uint32_t color);
  void shake(double intensity = 0.05, double duration = 0.5, GxCamera::Callback onComplete = nullptr, bool force = true,
             std::optional<util::GxAxes> axes = std::nullopt);

  // The passes of the game object, each over the list in order.
  // Once per step: updates every camera that exists and is active.
  void update(double elapsed);
  // Start of a drawn frame: every camera that exists and is visible is
  // cleared and filled with its background.
  void lock();
  // Tile mode: every camera that exists and is visible draws its batches.
  void render();
  // End of a drawn frame: the flash and fade of every camera that exists and
  // is visible.
  void unlock();

 private:
  static bool drawn(const GxCamera* camera) {
    return camera != nullptr && camera->get_exists() && camera->get_visible();
  }

  std::vector<std::unique_ptr<GxCamera>> _made;
  std::vector<std::unique_ptr<GxCamera>> _retired;
};

}  // namespace gx::system::frontEnds
