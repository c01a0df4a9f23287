/*
 * Keeps an object's four life flags and its camera list. The life-cycle methods change the flags
 * through the virtual setters, so a subclass that overrides a setter also sees the changes made by
 * kill, revive and destroy. update and draw are empty here, for subclasses to fill.
 */
#include "gx/GxBasic.h"

namespace gx {

void GxBasic::destroy() {
  set_exists(false);
  _cameras = nullptr;
}

void GxBasic::kill() {
  set_alive(false);
  set_exists(false);
}

void GxBasic::revive() {
  set_alive(true);
  set_exists(true);
}

void GxBasic::update(double) {}

void GxBasic::draw() {}

bool GxBasic::set_visible(bool value) { return _visible = value; }
bool GxBasic::set_active(bool value) { return _active = value; }
bool GxBasic::set_exists(bool value) { return _exists = value; }
bool GxBasic::set_alive(bool value) { return _alive = value; }

const util::GxPropertyTable& GxBasic::classProperties() {
  static const util::GxPropertyTable table = util::GxProperties<GxBasic>()
                                                 .field("ID", &GxBasic::ID)
                                                 .number("active", &GxBasic::get_active, &GxBasic::set_active)
                                                 .number("visible", &GxBasic::get_visible, &GxBasic::set_visible)
                                                 .number("alive", &GxBasic::get_alive, &GxBasic::set_alive)
                                                 .number("exists", &GxBasic::get_exists, &GxBasic::set_exists);
  return table;
}

// Points at an empty static list at first, so get_cameras has a list to return before anyone sets
// one. Returned by reference so that the pointer itself can be replaced.
GxCameraList*& GxBasic::defaultCameras() {
  static GxCameraList empty;
  static GxCameraList* current = &empty;
  return current;
}

GxCameraList* GxBasic::get_cameras() const { return _cameras != nullptr ? _cameras : defaultCameras(); }

}  // namespace gx
