#pragma once
// Root of every engine object that takes part in a frame: four life flags, a
// free identifier, the object's kind and an optional camera list, and the life
// cycle that groups, states and the game loop drive.

#include <vector>

#include "gx/util/GxPropertyTable.h"
#include "gx/util/IGxDestroyable.h"

namespace gx {

class GxCamera;
using GxCameraList = std::vector<GxCamera*>;

// Integer kinds stored in GxBasic::gxType.
struct GxBasicKind {
  static constexpr int KIND_NONE = 0;
  static constexpr int KIND_OBJECT = 1;
  static constexpr int KIND_GROUP = 2;
  static constexpr int KIND_TILEMAP = 3;
  static constexpr int KIND_SPRITE_GROUP = 4;
};

class GxBasic : public util::IGxDestroyable, public util::IGxPropertyHost {
 public:
  GxBasic() = default;
  GxBasic(const GxBasic&) = delete;
  GxBasic& operator=(const GxBasic&) = delete;
  ~GxBasic() override = default;

  // Free identifier for the owner's use.
  int ID = -1;
  // What kind of engine object this is (GxBasicKind).
  int gxType = GxBasicKind::KIND_NONE;
  // Cameras this object is drawn on; null means the default cameras. Not owned.
  GxCameraList* _cameras = nullptr;

  // Sets exists to false and drops the camera list; does not free the object.
  void destroy() override;
  virtual void kill();
  virtual void revive();
  // elapsed: the step length in seconds.
  virtual void update(double elapsed);
  virtual void draw();

  bool get_active() const { return _active; }
  bool get_visible() const { return _visible; }
  bool get_alive() const { return _alive; }
  bool get_exists() const { return _exists; }
  virtual bool set_visible(bool value);
  virtual bool set_active(bool value);
  virtual bool set_exists(bool value);
  virtual bool set_alive(bool value);

  // _cameras when set, else the default camera list.
  GxCameraList* get_cameras() const;

  // The list that objects without cameras of their own are drawn on. The camera
  // front end points it at its list of default cameras.
  static GxCameraList*& defaultCameras();

  // Members by name: ID and the four life flags (written through their setters).
  static const util::GxPropertyTable& classProperties();
  const util::GxPropertyTable& propertyTable() const override { return classProperties(); }

 private:
  bool _active = true;
  bool _visible = true;
  bool _alive = true;
  bool _exists = true;
};

}  // namespace gx
