#include "scene/display/Preloader.h"

#include "scene/Lib.h"

namespace scene::display {

Preloader::Preloader(DisplayObjectPtr display) : display_(std::move(display)) {
  if (!display_) return;
  unloadListener_ = display_->addEventListener(events::Event::UNLOAD, [this](events::Event&) { onUnload(); });
  if (auto root = Lib::get_current()) root->addChild(display_);
}

Preloader::~Preloader() {
  if (display_) display_->removeEventListener(events::Event::UNLOAD, unloadListener_);
}

void Preloader::update(double loaded, double total) {
  if (!display_) return;
  auto keep = display_;
  events::ProgressEvent e(events::ProgressEvent::PROGRESS, loaded, total);
  keep->dispatchEvent(e);
}

void Preloader::start() {
  loaded_ = true;
  if (display_) {
    auto keep = display_;
    events::Event complete(events::Event::COMPLETE, false, true);
    keep->dispatchEvent(complete);
    if (!complete.isDefaultPrevented() && display_ == keep) {
      events::Event unload(events::Event::UNLOAD);
      keep->dispatchEvent(unload);
    }
  }
  maybeComplete();
}

void Preloader::onUnload() {
  if (!display_) return;
  auto keep = display_;
  keep->removeEventListener(events::Event::UNLOAD, unloadListener_);
  if (auto* parent = keep->get_parent()) parent->removeChild(keep.get());
  display_.reset();
  maybeComplete();
}

void Preloader::maybeComplete() {
  if (completeSent_ || !loaded_ || display_) return;
  completeSent_ = true;
  events::Event e(events::Event::COMPLETE);
  dispatchEvent(e);
}

}  // namespace scene::display
