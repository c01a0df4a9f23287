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
  std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

// Every embedded asset, sorted by id within the engine's and the game's files. The bytes live
// for the whole run.
std::span<const EmbeddedAsset> embeddedAssets();

}  // namespace hostkit::utils
