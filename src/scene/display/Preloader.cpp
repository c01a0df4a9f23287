/*
 * Passes loading progress and the end of loading to the display, then waits for its unload.
 * start() and onUnload() both end in maybeComplete(), so whichever comes last sends the final
 * event.
 */
#include "scene/display/Preloader.h"

#include "scene/Lib.h"

namespace scene::display {

Preloader::Preloader(DisplayObjectPtr display) : _display(std::move(display)) {
  if (!_display) return;
  _unloadListener = _display->addEventListener(events::Event::UNLOAD, [this](events::Event&) { onUnload(); });
  if (auto root = Lib::get_current()) root->addChild(_display);
}

Preloader::~Preloader() {
  if (_display) _display->removeEventListener(events::Event::UNLOAD, _unloadListener);
}

void Preloader::update(double loaded, double total) {
  if (!_display) return;
  // A listener may unload the display during the dispatch, which resets _display; this copy holds
  // on to it until the call returns.
  auto keep = _display;
  events::ProgressEvent e(events::ProgressEvent::PROGRESS, loaded, total);
  keep->dispatchEvent(e);
}

void Preloader::start() {
  _loaded = true;
  if (_display) {
    auto keep = _display;
    events::Event complete(events::Event::COMPLETE, false, true);
    keep->dispatchEvent(complete);
    // A listener of "complete" may already have unloaded the display, and then no second "unload"
    // is sent.
    if (!complete.isDefaultPrevented() && _display == keep) {
      events::Event unload(events::Event::UNLOAD);
      keep->dispatchEvent(unload);
    }
  }
  maybeComplete();
}

void Preloader::onUnload() {
  if (!_display) return;
  auto keep = _display;
  keep->removeEventListener(events::Event::UNLOAD, _unloadListener);
  if (auto* parent = keep->get_parent()) parent->removeChild(keep.get());
  _display.reset();
  maybeComplete();
}

void Preloader::maybeComplete() {
  if (_completeSent || !_loaded || _display) return;
  // Set before dispatching, so a listener that calls start() again cannot trigger a second event.
  _completeSent = true;
  events::Event e(events::Event::COMPLETE);
  dispatchEvent(e);
}

}  // namespace scene::display
