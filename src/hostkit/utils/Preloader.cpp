#include "hostkit/utils/Preloader.h"

#include <stdexcept>

#include "hostkit/app/MainThread.h"

namespace hostkit::utils {

Preloader::Preloader() : alive_(std::make_shared<bool>(true)) {}

Preloader::~Preloader() { *alive_ = false; }

void Preloader::addLibrary(std::shared_ptr<AssetLibrary> library) { libraries_.push_back(std::move(library)); }

void Preloader::addLibraryName(std::string name) { names_.push_back(std::move(name)); }

void Preloader::load() {
  if (started_) return;
  started_ = true;
  app::MainThread::post([this, alive = alive_] {
    if (*alive) run();
  });
}

void Preloader::run() {
  for (const auto& name : names_) {
    auto library = Assets::getLibrary(name);
    if (!library) throw std::runtime_error("There is no asset library named \"" + name + "\"");
    libraries_.push_back(std::move(library));
  }
  names_.clear();
  const int total = static_cast<int>(libraries_.size());
  for (int loaded = 1; loaded <= total; ++loaded) onProgress.dispatch(loaded, total);
  complete_ = true;
  onComplete.dispatch();
}

}  // namespace hostkit::utils
