#pragma once
// The assets built into the program. The table is generated at build time from the files under
// assets/ (ids "assets/...") and src/gx/assets/ (ids "gx/..."); see cmake/KestruneAssets.cmake.
#include <cstddef>
#include <span>

#include "hostkit/utils/AssetType.h"

namespace hostkit::utils {

struct EmbeddedAsset {
  const char* id;
  AssetType type;
  const unsigned char* begin;  // followed by one extra zero byte, not counted in the size
  const unsigned char* end;
  // An image's first bytes (up to 64) again, kept with the other images' away from the image's
  // own, so that reading its size touches none of its bytes; null for other assets.
  const unsigned char* head = nullptr;
  std::size_t headSize = 0;
  std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

// Every embedded asset, sorted by id within the engine's and the game's files. The bytes live
// for the whole run.
std::span<const EmbeddedAsset> embeddedAssets();

}  // namespace hostkit::utils
