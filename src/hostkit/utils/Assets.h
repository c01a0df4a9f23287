#pragma once
// The asset library: the program's images, sounds, music, fonts and texts, found by id (the
// asset's path, "assets/images/player.png", "gx/fonts/smallpixel.ttf").
//
// Thread safety: every operation of AssetLibrary and Assets may be called from any thread
// (background workers read assets while the main thread runs). Bytes handed out stay valid
// while their library is alive and the id is not registered again; embedded bytes live for
// the whole run.
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/utils/AssetType.h"
#include "hostkit/utils/EmbeddedAssets.h"

namespace hostkit::utils {

// Bytes and what keeps them alive.
struct HeldBytes {
  std::span<const unsigned char> bytes;
  std::shared_ptr<const void> owner;
};

class AssetLibrary : public std::enable_shared_from_this<AssetLibrary> {
 public:
  // A library holding every embedded asset.
  static std::shared_ptr<AssetLibrary> fromEmbedded();
  static std::shared_ptr<AssetLibrary> fromEmbedded(std::span<const EmbeddedAsset> assets);

  // Registers an asset whose bytes the library keeps; an asset of the same id is replaced.
  void add(std::string id, AssetType type, std::vector<unsigned char> bytes);
  // Registers an asset whose bytes live elsewhere for at least as long as the library; `head`,
  // when given, is a copy of their start that lives as long (see getHead).
  void addStatic(std::string id, AssetType type, std::span<const unsigned char> bytes,
                 std::span<const unsigned char> head = {});

  // Whether the id names an asset, and, when a type is given, one of exactly that type.
  bool exists(std::string_view id, std::optional<AssetType> type = std::nullopt) const;
  std::optional<AssetType> typeOf(std::string_view id) const;
  // The asset's bytes; throws std::runtime_error when the id names no asset.
  std::span<const unsigned char> getBytes(std::string_view id) const;
  // The asset's bytes with an owner that keeps them valid for as long as it is held, for a reader
  // that keeps reading them where they are (a font): the library's own copy, or the library itself
  // for bytes that live beside it. A library that no shared pointer owns cannot be held: its bytes
  // come as a copy then. Throws like getBytes.
  HeldBytes getHeldBytes(std::string_view id) const;
  // The start of the asset's bytes, enough to read an image's size from: the copy kept apart from
  // them when there is one (an embedded image's), so that an image never drawn is never read;
  // else the bytes themselves. Throws like getBytes.
  std::span<const unsigned char> getHead(std::string_view id) const;
  // The asset's bytes as text (no conversion); throws std::runtime_error when missing.
  std::string getText(std::string_view id) const;
  // Says that a reader has made what it needs of the asset's bytes (an image decoded, a sound's
  // samples copied): an embedded asset's pages leave the resident set until they are read again.
  // Nothing for bytes that are not the program's own (no such id included).
  void setAside(std::string_view id) const;
  // Ids in sorted order, of one type or of all.
  std::vector<std::string> list(std::optional<AssetType> type = std::nullopt) const;
  std::size_t size() const;

 private:
  struct Record {
    AssetType type;
    std::span<const unsigned char> bytes;
    std::shared_ptr<const std::vector<unsigned char>> owned;
    std::span<const unsigned char> head;
    // Whether the bytes lie in the program's file image (embedded).
    bool embedded = false;
  };
  const Record* find(std::string_view id) const;  // caller holds the lock

  mutable std::shared_mutex _mutex;
  std::map<std::string, Record, std::less<>> _records;
};

// The registry of asset libraries by name. An id may name its library with a prefix,
// "name:path"; an id without one is looked up in the library "default".
class Assets {
 public:
  static void registerLibrary(const std::string& name, std::shared_ptr<AssetLibrary> library);
  static void unregisterLibrary(const std::string& name);
  static std::shared_ptr<AssetLibrary> getLibrary(const std::string& name);

  static bool exists(std::string_view id, std::optional<AssetType> type = std::nullopt);
  static std::span<const unsigned char> getBytes(std::string_view id);
  static std::span<const unsigned char> getHead(std::string_view id);
  static HeldBytes getHeldBytes(std::string_view id);
  static std::string getText(std::string_view id);
  static void setAside(std::string_view id);

 private:
  static std::pair<std::shared_ptr<AssetLibrary>, std::string_view> resolve(std::string_view id);
};

}  // namespace hostkit::utils
