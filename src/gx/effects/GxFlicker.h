#pragma once
// Makes an object blink: toggles its visibility every interval for a duration,
// then leaves it visible or hidden as asked and reports completion. At most one
// flicker runs per object; flickers come from a pool and are driven by a timer
// of the global timer manager.

#include <functional>
#include <memory>

#include "gx/util/IGxDestroyable.h"

namespace gx {
class GxObject;
namespace util {
class GxTimer;
}  // namespace util
}  // namespace gx

namespace hostkit::memory {
template <class T>
class GxPool;
}  // namespace hostkit::memory

namespace gx::effects {

class GxFlicker : public util::IGxDestroyable {
 public:
  using Callback = std::function<void(GxFlicker*)>;

  GxFlicker();
  ~GxFlicker() override;

  // Starts a flicker on object (stopping a running one first when forceRestart,
  // else handing the running one back) and returns the flicker bound to it. An
  // interval of 0 or less takes the length of the last engine step.
  static GxFlicker* flicker(GxObject* object, double duration = 1, double interval = 0.04, bool endVisibility = true,
                            bool forceRestart = true, Callback completionCallback = nullptr,
                            Callback progressCallback = nullptr);
  static bool isFlickering(GxObject* object);
  // Stops the flicker on object, if any, leaving the object visible.
  static void stopFlickering(GxObject* object);

  GxObject* object = nullptr;
  bool endVisibility = true;
  util::GxTimer* timer = nullptr;
  Callback completionCallback;
  Callback progressCallback;
  double duration = 0;
  double interval = 0;

  void start(GxObject* object, double duration, double interval, bool endVisibility, Callback completionCallback,
             Callback progressCallback);
  void flickerProgress(util::GxTimer* timer);
  // Ends early, leaving the object visible.
  void stop();
  // Unbinds the object and goes back to the pool.
  void release();
  void destroy() override;

  static hostkit::memory::GxPool<GxFlicker>& pool();

 private:
  // The timer of the latest start; kept until the next one, as its own callback
  // may end the flicker.
  std::unique_ptr<util::GxTimer> _ownedTimer;
};

}  // namespace gx::effects
