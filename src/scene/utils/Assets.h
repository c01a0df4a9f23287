#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/utils/AssetType.h"
#include "scene/display/BitmapData.h"
#include "scene/events/EventDispatcher.h"

namespace scene::text {
class Font;
}
namespace scene::media {
class Sound;
}

namespace scene::utils {

using hostkit::utils::AssetType;

// Decoded assets kept by id. Removing an entry only drops the cache's share: a bitmap or font still
// held elsewhere stays valid.
class AssetCache {
 public:
  bool enabled = true;

  void setBitmapData(const std::string& id, display::BitmapDataPtr bitmap);
  display::BitmapDataPtr getBitmapData(const std::string& id) const;
  bool hasBitmapData(const std::string& id) const;
  bool removeBitmapData(const std::string& id);

  void setFont(const std::string& id, std::shared_ptr<text::Font> font);
  std::shared_ptr<text::Font> getFont(const std::string& id) const;
  bool hasFont(const std::string& id) const;
  bool removeFont(const std::string& id);

  void setSound(const std::string& id, std::shared_ptr<media::Sound> sound);
  std::shared_ptr<media::Sound> getSound(const std::string& id) const;
  bool hasSound(const std::string& id) const;
  bool removeSound(const std::string& id);

  // Drops every entry whose id begins with prefix (every entry when it is empty).
  void clear(const std::string& prefix = {});

 private:
  std::map<std::string, display::BitmapDataPtr, std::less<>> _bitmaps;
  std::map<std::string, std::shared_ptr<text::Font>, std::less<>> _fonts;
  std::map<std::string, std::shared_ptr<media::Sound>, std::less<>> _sounds;
};

// The program's assets, read from the platform's asset library by id ("assets/images/player.png";
// "name:id" picks a library other than "default") and decoded on demand.
class Assets {
 public:
  static AssetCache& cache();

  // Whether the id names an asset (of the type, when given).
  static bool exists(std::string_view id, std::optional<AssetType> type = std::nullopt);
  // The image decoded into a bitmap; null when the id names no image that decodes. With useCache
  // the bitmap is taken from and kept in the cache.
  static display::BitmapDataPtr getBitmapData(const std::string& id, bool useCache = true);
  // Starts decoding the images on worker threads, for the pictures a screen shows first while
  // the program is still starting. The first read of such an image's pixels takes what the
  // worker decoded (waiting for it when it is not done) instead of decoding on the reading
  // thread; a later read decodes anew as before. Ids that name no image, and ids already
  // decoding ahead, are left out.
  static void decodeAhead(const std::vector<std::string>& ids);
  // The asset's bytes as text; none when missing.
  static std::optional<std::string> getText(const std::string& id);
  // The font file parsed; null when missing or not a font.
  static std::shared_ptr<text::Font> getFont(const std::string& id, bool useCache = true);
  // The sound or music file decoded; null when missing. Throws media::SoundDecodeError when the
  // asset is not a sound file it can decode. With useCache the sound is taken from and kept in
  // the cache.
  static std::shared_ptr<media::Sound> getSound(const std::string& id, bool useCache = true);

  // "change": the libraries were reloaded. Nothing in this program reloads them.
  static events::EventDispatcher& dispatcher();
  static events::ListenerId addEventListener(const std::string& type, events::Listener listener) {
    return dispatcher().addEventListener(type, std::move(listener));
  }
  static void removeEventListener(const std::string& type, events::ListenerId id) {
    dispatcher().removeEventListener(type, id);
  }
};

}  // namespace scene::utils
