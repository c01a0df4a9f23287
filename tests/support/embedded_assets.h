#pragma once
// Makes the program's embedded assets the "default" asset library, once.

#include "hostkit/utils/Assets.h"

namespace test_support {

inline void useEmbeddedAssets() {
  using hostkit::utils::AssetLibrary;
  using hostkit::utils::Assets;
  if (!Assets::getLibrary("default")) Assets::registerLibrary("default", AssetLibrary::fromEmbedded());
}

}  // namespace test_support
