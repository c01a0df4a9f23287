/*
 * Keeps graphics findable by key and decides when they are destroyed and freed. Two containers
 * hold the state: _cache maps keys to plain pointers, while _owned holds the memory, so leaving
 * the cache does not free a graphic. The add and create calls forward to the GxGraphic factories,
 * which come back to the current() cache for a key, a lookup, adopt() and store(). Removal has two
 * stages: destroy() empties a graphic, and a later releaseDestroyed() deletes it.
 */
#include "gx/graphics/BitmapFrontEnd.h"

#include <algorithm>

#include "scene/utils/Assets.h"

namespace gx::graphics {

namespace {
BitmapFrontEnd* installed = nullptr;
}  // namespace

BitmapFrontEnd::BitmapFrontEnd() { reset(); }

BitmapFrontEnd::~BitmapFrontEnd() {
  // Only the installed cache clears the pointer, so destroying one that was already replaced
  // leaves its successor in place.
  if (installed == this) installed = nullptr;
}

BitmapFrontEnd& BitmapFrontEnd::current() {
  if (installed != nullptr) return *installed;
  // Never destroyed: graphics may be let go during exit.
  static auto* fallback = new BitmapFrontEnd();
  return *fallback;
}

BitmapFrontEnd* BitmapFrontEnd::setCurrent(BitmapFrontEnd* frontEnd) {
  BitmapFrontEnd* old = installed;
  installed = frontEnd;
  return old;
}

GxGraphic* BitmapFrontEnd::add(GxGraphic* source, bool unique, GxKey key) {
  return GxGraphic::fromGraphic(source, unique, std::move(key));
}

GxGraphic* BitmapFrontEnd::add(GxGraphic::BitmapPtr source, bool unique, GxKey key) {
  return GxGraphic::fromBitmapData(std::move(source), unique, std::move(key));
}

GxGraphic* BitmapFrontEnd::add(const std::string& source, bool unique, GxKey key) {
  return GxGraphic::fromAssetKey(source, unique, std::move(key));
}

GxGraphic* BitmapFrontEnd::addOrDefault(const std::string& source, bool unique, GxKey key) {
  if (GxGraphic* g = add(source, unique, key)) return g;
  // The caller's key is not passed on: the default image goes under its own id (numbered when
  // unique and taken), and the wanted key stays free for the real image.
  return add(DEFAULT_IMAGE, unique);
}

GxGraphic* BitmapFrontEnd::create(int width, int height, uint32_t color, bool unique, GxKey key) {
  return GxGraphic::fromRectangle(width, height, color, unique, std::move(key));
}

std::string BitmapFrontEnd::generateKey(GxKey systemKey, GxKey userKey, bool unique) {
  GxKey key = userKey ? std::move(userKey) : std::move(systemKey);
  if (unique || !key) return getUniqueKey(key);
  return *key;
}

std::string BitmapFrontEnd::getUniqueKey(GxKey baseKey) {
  std::string base = baseKey.value_or("pixels");
  if (!checkCache(base)) return base;
  // The counter carries on across base keys: at 0 with "pixels" taken, "pixels1" is tried; if that
  // is free the counter stays at 1, and a taken "ball" tries "ball2" next.
  int i = _lastUniqueKeyIndex;
  std::string candidate;
  do {
    ++i;
    candidate = base + std::to_string(i);
  } while (checkCache(candidate));
  _lastUniqueKeyIndex = i;
  return candidate;
}

GxKey BitmapFrontEnd::findKeyForBitmap(const GxGraphic::BitmapPtr& bitmap) const {
  // Without this check a null would match a cached graphic that holds no bitmap.
  if (!bitmap) return std::nullopt;
  for (const auto& [k, g] : _cache) {
    if (g != nullptr && g->get_bitmap() == bitmap) return k;
  }
  return std::nullopt;
}

void BitmapFrontEnd::dropKey(const std::string& key) {
  scene::utils::Assets::cache().removeBitmapData(key);
  _cache.erase(key);
}

void BitmapFrontEnd::remove(GxGraphic* graphic) {
  if (graphic == nullptr) return;
  // destroy() clears the key, so both caches must be dealt with before it runs.
  if (graphic->key) {
    scene::utils::Assets::cache().removeBitmapData(*graphic->key);
    // Only the entry under the key that holds this very graphic leaves the cache.
    auto it = _cache.find(*graphic->key);
    if (it != _cache.end() && it->second == graphic) _cache.erase(it);
  }
  graphic->destroy();
}

void BitmapFrontEnd::removeIfNoUse(GxGraphic* graphic) {
  if (graphic != nullptr && graphic->get_useCount() == 0 && !graphic->persist) remove(graphic);
}

void BitmapFrontEnd::clearCache() {
  // The keys are copied because destroying a graphic can give back the last use of its texture
  // page, which then erases its own entry too. get() returns null for an entry lost that way.
  std::vector<std::string> keys;
  keys.reserve(_cache.size());
  for (const auto& entry : _cache) keys.push_back(entry.first);
  for (const std::string& k : keys) {
    GxGraphic* g = get(k);
    if (g == nullptr || g->persist || g->get_useCount() >= 1) continue;
    dropKey(k);
    g->destroy();
  }
}

void BitmapFrontEnd::reset() {
  std::vector<std::string> keys;
  keys.reserve(_cache.size());
  for (const auto& entry : _cache) keys.push_back(entry.first);
  // Neither persistence nor the use count protects a graphic here. One still in use is emptied,
  // but its memory stays in _owned.
  for (const std::string& k : keys) {
    GxGraphic* g = get(k);
    dropKey(k);
    if (g != nullptr) g->destroy();
  }
}

void BitmapFrontEnd::onContext() {
  // Copied first, since reloading can take a graphic off its page, and a page left without uses
  // erases itself from _cache during the loop. The pointers stay valid because removal frees
  // nothing.
  std::vector<GxGraphic*> graphics;
  for (const auto& entry : _cache) graphics.push_back(entry.second);
  for (GxGraphic* g : graphics)
    if (g != nullptr && g->isDumped) g->onContext();
}

void BitmapFrontEnd::onAssetsReload() {
  std::vector<GxGraphic*> graphics;
  for (const auto& entry : _cache) graphics.push_back(entry.second);
  for (GxGraphic* g : graphics)
    if (g != nullptr && g->get_canBeDumped()) g->onAssetsReload();
}

GxGraphic* BitmapFrontEnd::get(const std::string& key) const {
  auto it = _cache.find(key);
  return it == _cache.end() ? nullptr : it->second;
}

// Replaces an earlier entry without destroying that graphic, which stays in _owned.
void BitmapFrontEnd::store(const std::string& key, GxGraphic* graphic) { _cache[key] = graphic; }

GxGraphic* BitmapFrontEnd::adopt(std::unique_ptr<GxGraphic> graphic) {
  // Growing the vector moves the unique_ptrs and not the graphics, so pointers handed out earlier
  // stay valid.
  _owned.push_back(std::move(graphic));
  return _owned.back().get();
}

int BitmapFrontEnd::releaseDestroyed() {
  // A destroyed graphic that a sprite still counts as its own stays until that sprite lets go of it:
  // the sprite reads the graphic's count and flags when it does.
  auto keep = std::stable_partition(_owned.begin(), _owned.end(), [](const std::unique_ptr<GxGraphic>& g) {
    // Graphics placed on a texture page count as its users, so a destroyed page outlives their
    // pointers to it.
    return !g->isDestroyed() || g->get_useCount() > 0;
  });
  // Counted before the erase, which invalidates keep.
  int n = int(_owned.end() - keep);
  _owned.erase(keep, _owned.end());
  return n;
}

}  // namespace gx::graphics
