#pragma once

#include <memory>
#include <vector>

#include "gx/GxBasic.h"
#include "gx/util/GxSignal.h"

namespace gx::util {
class GxTimerManager;
}
namespace gx::tweens {
class GxTweenManager;
}

namespace gx::system::frontEnds {

// The engine's plugins, updated and drawn by the game loop besides the current
// state: the timer manager, then the tween manager. Making the front end makes both
// managers (also the global ones of GxTimer and GxTween); they listen to
// `stateSwitched` and live as long as the front end.
class PluginFrontEnd {
 public:
  explicit PluginFrontEnd(util::GxSignal0* stateSwitched = nullptr);
  ~PluginFrontEnd();
  PluginFrontEnd(const PluginFrontEnd&) = delete;
  PluginFrontEnd& operator=(const PluginFrontEnd&) = delete;

  // Appends the plugin unless one of the same simple class name is listed; returns
  // the plugin given either way (the caller keeps a plugin that was not added).
  GxBasic* add(GxBasic* plugin);

  // Updates each existing, active plugin; the length is read again after each.
  void update(double elapsed);
  // Draws each existing, visible plugin.
  void draw();

  std::vector<GxBasic*> list;

 private:
  std::vector<std::unique_ptr<GxBasic>> _owned;
};

}  // namespace gx::system::frontEnds
