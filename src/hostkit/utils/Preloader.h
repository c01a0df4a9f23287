#pragma once
// Loads asset libraries before the program starts and reports progress.
//
// Libraries and library names (looked up in the Assets registry when loading starts) are added
// first; `load()` starts loading. The events arrive on the main thread, from the next pump of
// the main thread (the application's event loop): `onProgress(loaded, total)` after each
// library, then `onComplete()` once. Embedded libraries are loaded already, so the whole
// sequence arrives in that one pump. A name that names no registered library makes that pump
// throw std::runtime_error.
#include <memory>
#include <string>
#include <vector>

#include "hostkit/app/Event.h"
#include "hostkit/utils/Assets.h"

namespace hostkit::utils {

class Preloader {
 public:
  Preloader();
  ~Preloader();
  Preloader(const Preloader&) = delete;
  Preloader& operator=(const Preloader&) = delete;

  void addLibrary(std::shared_ptr<AssetLibrary> library);
  void addLibraryName(std::string name);
  void load();

  bool complete() const { return _complete; }

  app::Event<int, int> onProgress;  // (loaded, total)
  app::Event<> onComplete;

 private:
  void run();
  std::vector<std::shared_ptr<AssetLibrary>> _libraries;
  std::vector<std::string> _names;
  bool _started = false;
  bool _complete = false;
  std::shared_ptr<bool> _alive;
};

}  // namespace hostkit::utils
