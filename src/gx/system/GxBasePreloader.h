#pragma once
// The screen shown while the platform loads the asset library, before the
// game object exists, in two layers: DefaultPreloader turns the display kit's
// events (on the stage, progress, complete) into the hooks onInit, onUpdate and
// onLoaded; GxBasePreloader keeps the progress and a minimum display time,
// calls the drawing hooks create, update(percent) and destroy, and releases
// the screen ("unload") once it is loaded and has been shown long enough.
//
// Make it with std::make_shared and hand it to scene::display::Preloader.

#include <functional>
#include <memory>

#include "scene/display/BitmapData.h"
#include "scene/display/Sprite.h"
#include "scene/events/Event.h"
#include "scene/events/EventDispatcher.h"

namespace gx::system {

class DefaultPreloader : public scene::display::Sprite {
 public:
  DefaultPreloader();
  ~DefaultPreloader() override;

  virtual void onInit() {}
  // Dispatches "unload".
  virtual void onLoaded();
  virtual void onUpdate(int bytesLoaded, int bytesTotal) {
    (void)bytesLoaded;
    (void)bytesTotal;
  }

  void onAddedToStage(scene::events::Event* event = nullptr);
  void onProgress(scene::events::Event* event);
  void onComplete(scene::events::Event* event);

 protected:
  void unlisten(const char* type, scene::events::ListenerId& id);

  scene::events::ListenerId _addedListener = 0;
  scene::events::ListenerId _progressListener = 0;
  scene::events::ListenerId _completeListener = 0;
};

class GxBasePreloader : public DefaultPreloader {
 public:
  using Clock = std::function<double()>;

  // minDisplayTime: seconds the screen stays at least after construction.
  explicit GxBasePreloader(double minDisplayTime = 0);
  ~GxBasePreloader() override;

  double minDisplayTime = 0;
  // Calendar time in milliseconds; tests may point it at a clock of their own.
  Clock getTime;

  void onInit() override;
  void onLoaded() override;
  // Byte progress does not move the percent.
  void onUpdate(int bytesLoaded, int bytesTotal) override;
  virtual void create() {}
  virtual void destroy() {}
  virtual void update(double percent) { (void)percent; }
  void onEnterFrame(scene::events::Event* event = nullptr);

  // A bitmap showing the image that `make` builds, handed to onLoad first.
  std::shared_ptr<scene::display::Bitmap> createBitmap(const std::function<scene::display::BitmapDataPtr()>& make,
                                                       const std::function<void(scene::display::Bitmap&)>& onLoad);

  double get_percent() const { return _percent; }
  bool get_loaded() const { return _loaded; }

  // Start of the display time (calendar milliseconds).
  double _startTime = 0;

 protected:
  // The drawing area, set by create.
  int _width = 0;
  int _height = 0;

 private:
  double _percent = 0;
  bool _loaded = false;
  scene::events::ListenerId _frameListener = 0;
};

}  // namespace gx::system
