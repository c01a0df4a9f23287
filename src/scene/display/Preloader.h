#pragma once

#include "scene/display/DisplayObject.h"
#include "scene/events/EventDispatcher.h"

namespace scene::display {

// Shows a loading display while the application loads, and says when both loading and the display
// are done. The display is added to the root clip (Lib::get_current); update() sends it "progress";
// start() (loading is complete) sends it a cancelable "complete" and, unless its default is prevented,
// "unload". When the display dispatches "unload" it is taken off the display list and forgotten.
// Once loading is complete and the display is gone, the preloader dispatches "complete" on itself.
class Preloader : public events::EventDispatcher {
 public:
  explicit Preloader(DisplayObjectPtr display = nullptr);
  ~Preloader() override;

  void update(double loaded, double total);
  void start();
  bool isComplete() const { return _completeSent; }

 private:
  void onUnload();
  void maybeComplete();

  DisplayObjectPtr _display;
  events::ListenerId _unloadListener = 0;
  bool _loaded = false;
  bool _completeSent = false;
};

}  // namespace scene::display
