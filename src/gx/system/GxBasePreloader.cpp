/*
 * Runs a loading screen from display events. Being added to the stage leads to onInit, which calls
 * create and starts listening for frames; each frame then passes a percent to update. Once the
 * screen counts as loaded and its minimum time is over, the frame handler dispatches "unload" and
 * calls destroy, in that order.
 */
#include "gx/system/GxBasePreloader.h"

#include <chrono>

#include "scene/display/Stage.h"

namespace gx::system {

using scene::events::Event;
using scene::events::ProgressEvent;

namespace {
double calendarMs() {
  using namespace std::chrono;
  return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}
}  // namespace

DefaultPreloader::DefaultPreloader() {
  _addedListener = addEventListener(Event::ADDED_TO_STAGE, [this](Event& e) { onAddedToStage(&e); });
}

DefaultPreloader::~DefaultPreloader() {
  unlisten(Event::ADDED_TO_STAGE, _addedListener);
  unlisten(ProgressEvent::PROGRESS, _progressListener);
  unlisten(Event::COMPLETE, _completeListener);
}

void DefaultPreloader::unlisten(const char* type, scene::events::ListenerId& id) {
  if (id != 0) removeEventListener(type, id);
  // Zero means no listener, so a second call, such as the one from the destructor, does nothing.
  id = 0;
}

void DefaultPreloader::onLoaded() {
  Event unload(Event::UNLOAD);
  dispatchEvent(unload);
}

void DefaultPreloader::onAddedToStage(Event*) {
  // Removed first, so that being added to a stage again does not run onInit a second time.
  unlisten(Event::ADDED_TO_STAGE, _addedListener);
  onInit();
  onUpdate(0, 0);
  _progressListener = addEventListener(ProgressEvent::PROGRESS, [this](Event& e) { onProgress(&e); });
  _completeListener = addEventListener(Event::COMPLETE, [this](Event& e) { onComplete(&e); });
}

void DefaultPreloader::onProgress(Event* event) {
  auto* progress = dynamic_cast<ProgressEvent*>(event);
  if (progress == nullptr) return;
  onUpdate(int(progress->bytesLoaded), int(progress->bytesTotal));
}

void DefaultPreloader::onComplete(Event* event) {
  if (event != nullptr) event->preventDefault();
  unlisten(ProgressEvent::PROGRESS, _progressListener);
  unlisten(Event::COMPLETE, _completeListener);
  onLoaded();
}

GxBasePreloader::GxBasePreloader(double minDisplayTime) : getTime(&calendarMs) {
  _loaded = false;
  _percent = 0;
  this->minDisplayTime = minDisplayTime;
  _startTime = getTime();
  // Inside a constructor this reaches the onLoaded of this class even if a subclass overrides it.
  // The percent is thus 1 from the start, and the minimum time alone paces the display.
  onLoaded();
}

GxBasePreloader::~GxBasePreloader() {
  if (_frameListener != 0) removeEventListener(Event::ENTER_FRAME, _frameListener);
}

void GxBasePreloader::onInit() {
  DefaultPreloader::onInit();
  if (scene::display::Stage* stage = get_stage()) {
    stage->set_scaleMode(scene::display::StageScaleMode::NO_SCALE);
    stage->set_align(scene::display::StageAlign::TOP_LEFT);
  }
  create();
  _frameListener = addEventListener(Event::ENTER_FRAME, [this](Event& e) { onEnterFrame(&e); });
}

// Only notes the state and does not dispatch "unload"; onEnterFrame does that later through the
// base version.
void GxBasePreloader::onLoaded() {
  _loaded = true;
  _percent = 1;
}

void GxBasePreloader::onUpdate(int, int) {}

void GxBasePreloader::onEnterFrame(Event*) {
  const double time = getTime() - _startTime;
  const double min = minDisplayTime * 1000;
  double percent = _percent;
  // Caps the percent by elapsed time: with a minimum of 2 seconds, min is 2000, and after 500 ms
  // update gets 0.25.
  if (min > 0 && _percent > time / min) percent = time / min;
  update(percent);
  if (_loaded && (min <= 0 || time / min >= 1)) {
    if (_frameListener != 0) removeEventListener(Event::ENTER_FRAME, _frameListener);
    _frameListener = 0;
    // Keeps this alive while the display kit lets go of it.
    auto self = weak_from_this().lock();
    DefaultPreloader::onLoaded();
    destroy();
  }
}

std::shared_ptr<scene::display::Bitmap> GxBasePreloader::createBitmap(
    const std::function<scene::display::BitmapDataPtr()>& make,
    const std::function<void(scene::display::Bitmap&)>& onLoad) {
  auto bitmap = std::make_shared<scene::display::Bitmap>(make());
  onLoad(*bitmap);
  return bitmap;
}

}  // namespace gx::system
