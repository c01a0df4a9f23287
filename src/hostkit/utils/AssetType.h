#pragma once
// Kinds of asset in the asset library.
#include <optional>
#include <string_view>

namespace hostkit::utils {

enum class AssetType { BINARY, FONT, IMAGE, MUSIC, SOUND, TEXT };

// "IMAGE" for AssetType::IMAGE and so on.
std::string_view assetTypeName(AssetType type);
// The type named by "IMAGE", "SOUND", ...; none for any other text.
std::optional<AssetType> assetTypeFromName(std::string_view name);

}  // namespace hostkit::utils
