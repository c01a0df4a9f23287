#pragma once
// The engine's graphics cache (GxG.bitmap): graphics by key, key generation, and the rules for
// destroying graphics that nobody uses. The factories of GxGraphic store and find graphics here.
//
// Memory: the cache also owns every graphic the factories create, cached or not. A destroyed
// graphic stays allocated (sprites and this frame's batches may still point at it) until
// releaseDestroyed() runs at a safe point, such as right after a state switch, and no sprite counts
// itself as a user any more.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gx/graphics/GxGraphic.h"

namespace gx::graphics {

class BitmapFrontEnd {
 public:
  // The image a sprite shows when the asset it asked for is missing.
  static inline const std::string DEFAULT_IMAGE = "gx/images/logo/default.png";

  BitmapFrontEnd();
  ~BitmapFrontEnd();
  BitmapFrontEnd(const BitmapFrontEnd&) = delete;
  BitmapFrontEnd& operator=(const BitmapFrontEnd&) = delete;

  // The cache the factories use: the one installed with setCurrent, else one made on first use.
  // The engine's global access point installs its own at start-up.
  static BitmapFrontEnd& current();
  // Installs a cache (null: back to the one made on first use). Returns the one replaced.
  static BitmapFrontEnd* setCurrent(BitmapFrontEnd* frontEnd);

  // The graphic for a graphic (itself, or a unique copy), a bitmap or an asset id; null when the id
  // names no image.
  GxGraphic* add(GxGraphic* source, bool unique = false, GxKey key = std::nullopt);
  GxGraphic* add(GxGraphic::BitmapPtr source, bool unique = false, GxKey key = std::nullopt);
  GxGraphic* add(const std::string& source, bool unique = false, GxKey key = std::nullopt);
  // As add with an asset id, falling back to the engine's default image when the id names no image,
  // so whoever asked always gets something to show. Null only when the default image is missing too.
  GxGraphic* addOrDefault(const std::string& source, bool unique = false, GxKey key = std::nullopt);
  // A graphic of one colour (0xAARRGGBB).
  GxGraphic* create(int width, int height, uint32_t color, bool unique = false, GxKey key = std::nullopt);

  // The caller's key, else the system key; made unique when asked or when there is none.
  std::string generateKey(GxKey systemKey, GxKey userKey, bool unique = false);
  // baseKey ("pixels" when none) when free, else baseKey followed by the next free number of the
  // one counter shared by all base keys.
  std::string getUniqueKey(GxKey baseKey = std::nullopt);
  // The key of a cached graphic holding that very bitmap.
  GxKey findKeyForBitmap(const GxGraphic::BitmapPtr& bitmap) const;

  // Out of the cache (when it has a key) and destroyed.
  void remove(GxGraphic* graphic);
  // remove, when the use count is exactly 0 and the graphic is not persistent.
  void removeIfNoUse(GxGraphic* graphic);
  // Removes every graphic that is not persistent and has no user.
  void clearCache();
  // Removes every graphic.
  void reset();
  void onContext();
  void onAssetsReload();

  // Cache access by key.
  GxGraphic* get(const std::string& key) const;
  bool checkCache(const std::string& key) const { return get(key) != nullptr; }
  void store(const std::string& key, GxGraphic* graphic);
  const std::map<std::string, GxGraphic*>& entries() const { return _cache; }

  // Takes over a new graphic's memory.
  GxGraphic* adopt(std::unique_ptr<GxGraphic> graphic);
  // Frees every destroyed graphic that no sprite uses any more; returns how many. One still in use
  // is freed by a later call, once its users have let it go.
  int releaseDestroyed();

  int _lastUniqueKeyIndex = 0;

 private:
  void dropKey(const std::string& key);

  std::map<std::string, GxGraphic*> _cache;
  std::vector<std::unique_ptr<GxGraphic>> _owned;
};

}  // namespace gx::graphics
