/*
 * Loading runs in two halves: load() only queues a task on the main thread, and run() later
 * resolves the names and fires the events.
 */
#include "hostkit/utils/Preloader.h"

#include <stdexcept>

#include "hostkit/app/MainThread.h"

namespace hostkit::utils {

Preloader::Preloader() : _alive(std::make_shared<bool>(true)) {}

Preloader::~Preloader() { *_alive = false; }

void Preloader::addLibrary(std::shared_ptr<AssetLibrary> library) { _libraries.push_back(std::move(library)); }

void Preloader::addLibraryName(std::string name) { _names.push_back(std::move(name)); }

void Preloader::load() {
  if (_started) return;
  _started = true;
  // The task holds its own reference to the flag, so it can still read it after the destructor has
  // set it to false, and then skips run().
  app::MainThread::post([this, alive = _alive] {
    if (*alive) run();
  });
}

void Preloader::run() {
  for (const auto& name : _names) {
    auto library = Assets::getLibrary(name);
    if (!library) throw std::runtime_error("There is no asset library named \"" + name + "\"");
    _libraries.push_back(std::move(library));
  }
  _names.clear();
  const int total = static_cast<int>(_libraries.size());
  // With two libraries this dispatches (1, 2) and then (2, 2).
  for (int loaded = 1; loaded <= total; ++loaded) onProgress.dispatch(loaded, total);
  _complete = true;
  onComplete.dispatch();
}

}  // namespace hostkit::utils
