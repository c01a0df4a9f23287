/*
 * Makes images for the graphics cache and takes them through sharing, reloading and destruction. A
 * typical cached factory gets a key from BitmapFrontEnd, returns the graphic already stored under
 * it, and otherwise obtains pixels and hands them to createGraphic(), which gives the new object's
 * memory to the cache. The asset id or bitmap class recorded on the graphic is what undump() later
 * rebuilds the pixels from. Giving back the last use through set_useCount() can remove and destroy
 * a graphic, yet the object stays allocated until the cache releases it.
 */
#include "gx/graphics/GxGraphic.h"

#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxFramesCollection.h"
#include "gx/graphics/frames/GxImageFrame.h"
#include "gx/graphics/tile/GxGraphicsShader.h"
#include "gx/math/GxRect.h"
#include "gx/util/GxDestroyUtil.h"
#include "gx/util/GxStringUtil.h"
#include "gx/util/LabelValuePair.h"
#include "scene/utils/Assets.h"

namespace gx::graphics {

using scene::display::BitmapData;
using util::LabelValuePair;

// defaultPersist is read at construction, so changing it affects only graphics made later. Without
// a bitmap the size stays 0 by 0.
GxGraphic::GxGraphic(GxKey key, BitmapPtr bitmap, std::optional<bool> persist)
    : key(std::move(key)),
      persist(persist.value_or(defaultPersist)),
      _frameCollections(std::make_unique<decltype(_frameCollections)::element_type>()),
      _frameCollectionTypes(std::make_unique<std::vector<frames::GxFrameCollectionType>>()) {
  if (bitmap) set_bitmap(std::move(bitmap));
  _ownedShader = std::make_unique<tile::GxGraphicsShader>();
  shader = _ownedShader.get();
}

// Defined here because the header only forward-declares the shader and collection types, and the
// unique_ptr members need them complete to delete them.
GxGraphic::~GxGraphic() = default;

GxGraphic::BitmapPtr GxGraphic::loadAssetBitmap(const std::string& id) {
  using scene::utils::Assets;
  try {
    if (!Assets::exists(id, hostkit::utils::AssetType::IMAGE)) return nullptr;
    // False asks for a bitmap that the display kit does not keep, as destroy() disposes of the
    // graphic's bitmap.
    return Assets::getBitmapData(id, false);
  } catch (const std::exception&) {
    // No library registered, or the asset vanished in between: no image.
    return nullptr;
  }
}

GxGraphic::BitmapPtr GxGraphic::getBitmap(BitmapPtr bitmap, bool unique) {
  return unique && bitmap ? bitmap->clone() : bitmap;
}

GxGraphic* GxGraphic::createGraphic(BitmapPtr bitmap, GxKey key, bool unique, bool cache) {
  BitmapFrontEnd& fe = BitmapFrontEnd::current();
  bitmap = getBitmap(std::move(bitmap), unique);
  // An uncached graphic gets no key, so removing it later touches no cache entry, but the cache
  // still owns its memory.
  if (!cache) return fe.adopt(std::make_unique<GxGraphic>(std::nullopt, std::move(bitmap)));
  GxGraphic* g = fe.adopt(std::make_unique<GxGraphic>(key, std::move(bitmap)));
  g->unique = unique;
  if (g->key) fe.store(*g->key, g);
  return g;
}

GxGraphic* GxGraphic::fromAssetKey(const std::string& source, bool unique, GxKey key, bool cache) {
  if (!cache) {
    BitmapPtr bitmap = loadAssetBitmap(source);
    return bitmap ? createGraphic(bitmap, key, unique, false) : nullptr;
  }
  BitmapFrontEnd& fe = BitmapFrontEnd::current();
  std::string k = fe.generateKey(source, key, unique);
  // A key already in the cache wins, whatever source was asked for. With unique set, generateKey()
  // has picked a free key, so nothing is found and the asset is loaded again.
  if (GxGraphic* cached = fe.get(k)) return cached;
  BitmapPtr bitmap = loadAssetBitmap(source);
  if (!bitmap) return nullptr;
  GxGraphic* g = createGraphic(bitmap, k, unique, true);
  // The asset id is kept apart from the key, which may be the caller's own or a numbered one such
  // as "logo.png1" and would not find the asset on reload.
  g->assetsKey = source;
  return g;
}

GxGraphic* GxGraphic::fromClass(const GxBitmapClass* source, bool unique, GxKey key, bool cache) {
  if (source == nullptr || !source->create) return nullptr;
  if (!cache) {
    BitmapPtr bitmap = source->create(0, 0);
    return bitmap ? createGraphic(bitmap, key, unique, false) : nullptr;
  }
  BitmapFrontEnd& fe = BitmapFrontEnd::current();
  std::string k = fe.generateKey(source->name, key, unique);
  if (GxGraphic* cached = fe.get(k)) return cached;
  BitmapPtr bitmap = source->create(0, 0);
  if (!bitmap) return nullptr;
  GxGraphic* g = createGraphic(bitmap, k, unique, true);
  // Only the pointer is kept, so the class must outlive the graphic's use of it for reloading.
  g->assetsClass = source;
  return g;
}

GxGraphic* GxGraphic::fromBitmapData(BitmapPtr source, bool unique, GxKey key, bool cache) {
  if (!cache) return createGraphic(source, key, unique, false);
  BitmapFrontEnd& fe = BitmapFrontEnd::current();
  // When a cached graphic already holds this bitmap, its key becomes the system key. A plain call
  // then returns that graphic; a new key or unique makes another one that inherits the reload
  // source.
  GxKey s = fe.findKeyForBitmap(source);
  GxKey assetsKey;
  const GxBitmapClass* assetsClass = nullptr;
  if (s) {
    GxGraphic* holder = fe.get(*s);
    assetsKey = holder->assetsKey;
    assetsClass = holder->assetsClass;
  }
  std::string k = fe.generateKey(s, key, unique);
  if (GxGraphic* cached = fe.get(k)) return cached;
  GxGraphic* g = createGraphic(source, k, unique, true);
  g->assetsKey = assetsKey;
  g->assetsClass = assetsClass;
  return g;
}

GxGraphic* GxGraphic::fromFrame(frames::GxFrame* source, bool unique, GxKey key, bool cache) {
  BitmapFrontEnd& fe = BitmapFrontEnd::current();
  // The key joins the parent's key and the frame's name, as in "atlas:run1". A nameless frame is
  // told apart by its rectangle instead, with zeros when it has none.
  std::string systemKey = (source->parent && source->parent->key ? *source->parent->key : std::string()) + ":";
  if (source->name) {
    systemKey += *source->name;
  } else {
    const math::GxRect* r = source->get_frame();
    systemKey += util::GxStringUtil::getDebugString(
        {LabelValuePair::weak("x", r ? r->x : 0.0), LabelValuePair::weak("y", r ? r->y : 0.0),
         LabelValuePair::weak("w", r ? r->width : 0.0), LabelValuePair::weak("h", r ? r->height : 0.0)});
  }
  std::string k = fe.generateKey(systemKey, key, unique);
  if (GxGraphic* cached = fe.get(k)) return cached;
  BitmapPtr bitmap = source->paint();
  GxGraphic* g = createGraphic(bitmap, k, unique, cache);
  frames::GxImageFrame* image = frames::GxImageFrame::fromGraphic(g);
  // Carries the name over, so the whole-image frame of the new graphic is called what the source
  // frame was.
  if (image && image->get_frame()) image->get_frame()->name = source->name;
  return g;
}

GxGraphic* GxGraphic::fromFrames(frames::GxFramesCollection* source, bool unique, GxKey key) {
  return fromGraphic(source->parent, unique, std::move(key));
}

GxGraphic* GxGraphic::fromGraphic(GxGraphic* source, bool unique, GxKey key) {
  if (!unique || source == nullptr) return source;
  BitmapFrontEnd& fe = BitmapFrontEnd::current();
  // The key is forced to be unique: copying a graphic cached as "ball" without a key of one's own
  // gives "ball" plus a free number.
  std::string k = fe.generateKey(source->key, key, true);
  GxGraphic* g = createGraphic(source->get_bitmap(), k, true, true);
  g->unique = true;
  g->assetsClass = source->assetsClass;
  g->assetsKey = source->assetsKey;
  fe.store(k, g);
  return g;
}

GxGraphic* GxGraphic::fromRectangle(int width, int height, uint32_t color, bool unique, GxKey key) {
  BitmapFrontEnd& fe = BitmapFrontEnd::current();
  // The colour is written as a signed number: a 10 by 20 rectangle of 0xFFFFFFFF has the key
  // "10x20:-1".
  std::string systemKey = std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(int32_t(color));
  std::string k = fe.generateKey(systemKey, key, unique);
  if (GxGraphic* cached = fe.get(k)) return cached;
  auto bitmap = std::make_shared<BitmapData>(width, height, true, color);
  // Unique is passed as false because these pixels were just made and need no copy; the key was
  // already made unique if asked.
  return createGraphic(bitmap, k, false, true);
}

GxGraphic::BitmapPtr GxGraphic::set_bitmap(BitmapPtr value) {
  if (value) {
    // The page holds a copy of the old pixels, so a different bitmap must leave it. Setting the
    // same bitmap again keeps the place.
    if (value != _bitmap) leavePage();
    _bitmap = value;
    width = value->get_width();
    height = value->get_height();
  }
  return value;
}

void GxGraphic::joinPage(GxGraphic* page, int x, int y) {
  // Leaving comes before the checks, so joining a null page simply takes the graphic off its
  // present one.
  leavePage();
  if (page == nullptr || page == this || _bitmap == nullptr) return;
  _page = page;
  _pageX = x;
  _pageY = y;
  // get_texture() compares this version with the bitmap's current one and stops using the page
  // once they differ.
  _pageVersion = _bitmap->version();
  page->set_useCount(page->get_useCount() + 1);
}

void GxGraphic::leavePage() {
  GxGraphic* page = _page;
  if (page == nullptr) return;
  // Cleared before the count drops, as that may destroy the page.
  _page = nullptr;
  page->set_useCount(page->get_useCount() - 1);
}

int GxGraphic::set_useCount(int value) {
  // remove() destroys this graphic but does not free it, which is why the count can still be
  // written on the next line.
  if (value <= 0 && _destroyOnNoUse && !persist) BitmapFrontEnd::current().remove(this);
  _useCount = value;
  return value;
}

frames::GxImageFrame* GxGraphic::get_imageFrame() {
  // The destroyed check keeps a dead graphic from building a new frame; callers get null then.
  if (_imageFrame == nullptr && !_destroyed) {
    _imageFrame = frames::GxImageFrame::fromRectangle(this, math::GxRect::get(0, 0, width, height));
  }
  return _imageFrame;
}

void GxGraphic::addFrameCollection(frames::GxFramesCollection* collection) {
  // A collection without a type is not filed, so destroy() does not reach it through the lists.
  if (collection->type) getCollectionsOfType(*collection->type).push_back(collection);
}

std::vector<frames::GxFramesCollection*>& GxGraphic::getCollectionsOfType(const frames::GxFrameCollectionType& type) {
  if (!_frameCollections) {
    // A destroyed graphic files nothing lasting: hand out a throwaway list.
    static thread_local std::vector<frames::GxFramesCollection*> none;
    // Drops whatever an earlier caller on this thread added to the shared list.
    none.clear();
    return none;
  }
  // Map entries do not move when others are added, so the returned reference holds until the
  // graphic is destroyed.
  auto it = _frameCollections->find(type);
  if (it == _frameCollections->end()) {
    it = _frameCollections->emplace(type, std::vector<frames::GxFramesCollection*>()).first;
    _frameCollectionTypes->push_back(type);
  }
  return it->second;
}

GxGraphic::BitmapPtr GxGraphic::getBitmapFromSystem() {
  BitmapPtr bitmap;
  // The class takes precedence: when one is set, assetsKey is not tried, even if the class yields
  // no bitmap.
  if (assetsClass != nullptr) {
    if (assetsClass->create) bitmap = assetsClass->create(0, 0);
  } else if (assetsKey) {
    bitmap = loadAssetBitmap(*assetsKey);
  }
  return getBitmap(bitmap, unique);
}

void GxGraphic::undump() {
  // If the source yields nothing, set_bitmap() ignores the null and the old bitmap stays, though
  // the dumped flag is still cleared.
  set_bitmap(getBitmapFromSystem());
  isDumped = false;
}

void GxGraphic::onContext() {
  if (isDumped) undump();
}

void GxGraphic::onAssetsReload() {
  // Unlike onContext(), this rebuilds graphics that were not dumped, since the asset behind them
  // may have changed.
  if (get_canBeDumped()) undump();
}

void GxGraphic::destroy() {
  _destroyed = true;
  leavePage();
  // This disposes of the bitmap object itself, so other holders of the same pointer see it
  // disposed too.
  if (_bitmap) _bitmap->dispose();
  _bitmap = nullptr;
  shader = nullptr;
  // Without the key, BitmapFrontEnd::remove() can no longer find the cache entry, so a cached
  // graphic should be destroyed through the cache.
  key.reset();
  assetsKey.reset();
  assetsClass = nullptr;
  _imageFrame = nullptr;
  // A repeated call ends here, the lists being gone already.
  if (!_frameCollections) return;
  // Goes by the recorded types, so collections are destroyed in the order their lists were made
  // and not in map order.
  for (const auto& type : *_frameCollectionTypes) {
    auto it = _frameCollections->find(type);
    if (it != _frameCollections->end()) util::GxDestroyUtil::destroyArray(it->second);
  }
  // Only the lists go now; collections handed to own() keep their memory until the graphic itself
  // is freed.
  _frameCollections.reset();
  _frameCollectionTypes.reset();
}

}  // namespace gx::graphics
