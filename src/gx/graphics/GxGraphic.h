#pragma once
// A cached image: a bitmap with the key the graphics cache knows it by, a count of its users, the
// frame collections cut from it and its own instance of the engine's quad shader. Graphics are made
// by the static factories, each of which answers from the cache before it loads or copies pixels.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gx/graphics/frames/GxFrameCollectionType.h"
#include "gx/util/IGxDestroyable.h"
#include "scene/display/BitmapData.h"

namespace gx::graphics {

namespace frames {
class GxFrame;
class GxFramesCollection;
class GxImageFrame;
}  // namespace frames
namespace tile {
class GxGraphicsShader;
}

using GxKey = std::optional<std::string>;

// An embedded bitmap class: a full dotted name and a way to build its pixels again.
struct GxBitmapClass {
  std::string name;
  std::function<scene::display::BitmapDataPtr(int, int)> create;
};

class GxGraphic : public util::IGxDestroyable {
 public:
  using BitmapPtr = scene::display::BitmapDataPtr;

  GxGraphic(GxKey key, BitmapPtr bitmap, std::optional<bool> persist = std::nullopt);
  ~GxGraphic() override;
  GxGraphic(const GxGraphic&) = delete;
  GxGraphic& operator=(const GxGraphic&) = delete;

  // The persistence of a graphic made without one.
  static inline bool defaultPersist = false;

  // Factories. Each returns a graphic, or null when the source yields no pixels.
  static GxGraphic* fromAssetKey(const std::string& source, bool unique = false, GxKey key = std::nullopt,
                                 bool cache = true);
  static GxGraphic* fromClass(const GxBitmapClass* source, bool unique = false, GxKey key = std::nullopt,
                              bool cache = true);
  static GxGraphic* fromBitmapData(BitmapPtr source, bool unique = false, GxKey key = std::nullopt, bool cache = true);
  static GxGraphic* fromFrame(frames::GxFrame* source, bool unique = false, GxKey key = std::nullopt,
                              bool cache = true);
  static GxGraphic* fromFrames(frames::GxFramesCollection* source, bool unique = false, GxKey key = std::nullopt);
  static GxGraphic* fromGraphic(GxGraphic* source, bool unique = false, GxKey key = std::nullopt);
  // color is 0xAARRGGBB.
  static GxGraphic* fromRectangle(int width, int height, uint32_t color, bool unique = false, GxKey key = std::nullopt);
  // A new graphic over bitmap (a copy when unique), stored under key when cache is set.
  static GxGraphic* createGraphic(BitmapPtr bitmap, GxKey key, bool unique = false, bool cache = true);
  static BitmapPtr getBitmap(BitmapPtr bitmap, bool unique);

  // The bitmap of an image asset, decoded afresh (not kept by the display kit); null when the id
  // names no image that decodes.
  static BitmapPtr loadAssetBitmap(const std::string& id);

  GxKey key;
  int width = 0;
  int height = 0;
  GxKey assetsKey;
  const GxBitmapClass* assetsClass = nullptr;
  bool persist = false;
  bool isDumped = false;
  tile::GxGraphicsShader* shader = nullptr;
  bool unique = false;

  const BitmapPtr& get_bitmap() const { return _bitmap; }
  // A null bitmap is ignored. Another bitmap than the one held takes the graphic off its texture page.
  BitmapPtr set_bitmap(BitmapPtr value);

  // Tile mode: a shared texture page holding a copy of this graphic's pixels (see GxTexturePage) and
  // the graphic's top-left corner on it; null when on none.
  GxGraphic* get_page() const { return _page; }
  int get_pageX() const { return _pageX; }
  int get_pageY() const { return _pageY; }
  // The graphic whose bitmap tile mode samples to draw this one: its page while the page lives and
  // holds the pixels this graphic has now, else the graphic itself.
  GxGraphic* get_texture() {
    return _page != nullptr && !_page->_destroyed && _bitmap != nullptr && _bitmap->version() == _pageVersion ? _page
                                                                                                              : this;
  }
  // Onto page at (x, y) with the pixels the bitmap has now; the graphic counts as one use of the
  // page. A graphic on another page leaves it first.
  void joinPage(GxGraphic* page, int x, int y);
  // Off the page, giving back its use; nothing when on none.
  void leavePage();

  int get_useCount() const { return _useCount; }
  // At 0 or below a graphic that is destroyed on no use and not persistent leaves the cache and is
  // destroyed, before the count is stored.
  int set_useCount(int value);
  bool get_destroyOnNoUse() const { return _destroyOnNoUse; }
  bool set_destroyOnNoUse(bool value) { return _destroyOnNoUse = value; }
  bool get_canBeDumped() const { return assetsClass != nullptr || assetsKey.has_value(); }
  // The collection of the whole image, made on first use.
  frames::GxImageFrame* get_imageFrame();

  // Files a collection under its type. The collection's constructor calls it.
  void addFrameCollection(frames::GxFramesCollection* collection);
  // The list of collections of a type, created (and its type recorded) when there is none.
  std::vector<frames::GxFramesCollection*>& getCollectionsOfType(const frames::GxFrameCollectionType& type);
  // Takes over the memory of a collection made for this graphic; freed with the graphic.
  template <class T>
  T* own(std::unique_ptr<T> collection) {
    T* raw = collection.get();
    _ownedCollections.push_back(std::move(collection));
    return raw;
  }

  // The collections by type and the order their lists were made in; null once destroyed.
  std::map<frames::GxFrameCollectionType, std::vector<frames::GxFramesCollection*>>* get_frameCollections() {
    return _frameCollections.get();
  }
  const std::vector<frames::GxFrameCollectionType>* get_frameCollectionTypes() const {
    return _frameCollectionTypes.get();
  }

  BitmapPtr getBitmapFromSystem();
  void undump();
  void onContext();
  void onAssetsReload();
  void dump() {}

  void destroy() override;
  bool isDestroyed() const { return _destroyed; }

 private:
  BitmapPtr _bitmap;
  GxGraphic* _page = nullptr;
  int _pageX = 0;
  int _pageY = 0;
  uint64_t _pageVersion = 0;
  frames::GxImageFrame* _imageFrame = nullptr;
  int _useCount = 0;
  bool _destroyOnNoUse = true;
  bool _destroyed = false;
  std::unique_ptr<std::map<frames::GxFrameCollectionType, std::vector<frames::GxFramesCollection*>>> _frameCollections;
  std::unique_ptr<std::vector<frames::GxFrameCollectionType>> _frameCollectionTypes;
  std::vector<std::unique_ptr<frames::GxFramesCollection>> _ownedCollections;
  // The shader stays allocated until the graphic is freed: a batch of the current frame may still
  // compare it by identity after the graphic was destroyed.
  std::unique_ptr<tile::GxGraphicsShader> _ownedShader;
};

}  // namespace gx::graphics
