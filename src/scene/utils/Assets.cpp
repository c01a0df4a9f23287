#include "scene/utils/Assets.h"

#include <algorithm>
#include <deque>
#include <future>
#include <mutex>
#include <optional>

#include "hostkit/system/BackgroundWorker.h"
#include "hostkit/system/System.h"
#include "hostkit/utils/Assets.h"
#include "scene/media/Sound.h"
#include "scene/text/Font.h"

namespace scene::utils {

namespace {

template <typename Map>
void clearPrefix(Map& m, const std::string& prefix) {
  for (auto it = m.begin(); it != m.end();) {
    if (it->first.compare(0, prefix.size(), prefix) == 0)
      it = m.erase(it);
    else
      ++it;
  }
}

}  // namespace

void AssetCache::setBitmapData(const std::string& id, display::BitmapDataPtr bitmap) {
  _bitmaps[id] = std::move(bitmap);
}
display::BitmapDataPtr AssetCache::getBitmapData(const std::string& id) const {
  auto it = _bitmaps.find(id);
  return it == _bitmaps.end() ? nullptr : it->second;
}
bool AssetCache::hasBitmapData(const std::string& id) const { return _bitmaps.count(id) != 0; }
bool AssetCache::removeBitmapData(const std::string& id) { return _bitmaps.erase(id) != 0; }

void AssetCache::setFont(const std::string& id, std::shared_ptr<text::Font> font) { _fonts[id] = std::move(font); }
std::shared_ptr<text::Font> AssetCache::getFont(const std::string& id) const {
  auto it = _fonts.find(id);
  return it == _fonts.end() ? nullptr : it->second;
}
bool AssetCache::hasFont(const std::string& id) const { return _fonts.count(id) != 0; }
bool AssetCache::removeFont(const std::string& id) { return _fonts.erase(id) != 0; }

void AssetCache::setSound(const std::string& id, std::shared_ptr<media::Sound> sound) {
  _sounds[id] = std::move(sound);
}
std::shared_ptr<media::Sound> AssetCache::getSound(const std::string& id) const {
  auto it = _sounds.find(id);
  return it == _sounds.end() ? nullptr : it->second;
}
bool AssetCache::hasSound(const std::string& id) const { return _sounds.count(id) != 0; }
bool AssetCache::removeSound(const std::string& id) { return _sounds.erase(id) != 0; }

void AssetCache::clear(const std::string& prefix) {
  clearPrefix(_bitmaps, prefix);
  clearPrefix(_fonts, prefix);
  clearPrefix(_sounds, prefix);
}

AssetCache& Assets::cache() {
  static AssetCache c;
  return c;
}

events::EventDispatcher& Assets::dispatcher() {
  static events::EventDispatcher d;
  return d;
}

bool Assets::exists(std::string_view id, std::optional<AssetType> type) {
  return hostkit::utils::Assets::exists(id, type);
}

namespace {

// The asset decoded, taken from and kept in the cache when useCache says so. `type` limits the
// assets considered; `decode` turns the bytes into the object (null when they do not decode).
template <class Ptr, class Get, class Set, class Decode>
Ptr cachedAsset(const std::string& id, bool useCache, std::optional<AssetType> type, Get get, Set set, Decode decode) {
  AssetCache& c = Assets::cache();
  const bool cached = useCache && c.enabled;
  if (cached)
    if (Ptr hit = (c.*get)(id)) return hit;
  if (!hostkit::utils::Assets::exists(id, type)) return nullptr;
  Ptr made = decode(hostkit::utils::Assets::getBytes(id));
  if (made && cached) (c.*set)(id, made);
  return made;
}

using Bytes = std::span<const unsigned char>;

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Images being decoded ahead by id, until their pixels are first read.
struct DecodedAhead {
  std::mutex mutex;
  std::map<std::string, std::future<Decoded>, std::less<>> images;
};

DecodedAhead& decodedAhead() {
  static DecodedAhead ahead;
  return ahead;
}

Decoded decode(const std::string& id) {
  Decoded image;
  Bytes bytes = hostkit::utils::Assets::getBytes(id);
  image.rgba = display::BitmapData::decodePremultiplied(bytes.data(), bytes.size(), image.width, image.height);
  // The pixels are what is drawn from now on (a texture soon holds them): the encoded bytes leave
  // the resident set, read again only if the image is ever decoded again.
  hostkit::utils::Assets::setAside(id);
  return image;
}

// The pixels decoded ahead for the id, waited for; none when the id was not decoded ahead (or
// was taken already).
std::optional<Decoded> takeDecodedAhead(const std::string& id) {
  std::future<Decoded> image;
  {
    DecodedAhead& ahead = decodedAhead();
    std::lock_guard lock(ahead.mutex);
    auto it = ahead.images.find(id);
    if (it == ahead.images.end()) return std::nullopt;
    image = std::move(it->second);
    ahead.images.erase(it);
  }
  return image.get();
}

}  // namespace

void Assets::decodeAhead(const std::vector<std::string>& ids) {
  // The images, in the order given, shared by the workers: each takes the next one left.
  struct Queue {
    std::mutex mutex;
    std::deque<std::pair<std::string, std::promise<Decoded>>> images;
  };
  auto queue = std::make_shared<Queue>();
  DecodedAhead& ahead = decodedAhead();
  for (const std::string& id : ids) {
    if (!hostkit::utils::Assets::exists(id, AssetType::IMAGE)) continue;
    std::promise<Decoded> promise;
    {
      std::lock_guard lock(ahead.mutex);
      if (!ahead.images.emplace(id, promise.get_future()).second) continue;
    }
    queue->images.emplace_back(id, std::move(promise));
  }
  // No more workers than the cores the main thread leaves: the program is starting meanwhile,
  // and more threads than cores would take their time from it.
  const std::size_t workers = std::min(queue->images.size(), hostkit::system::System::sparedCores());
  for (std::size_t i = 0; i < workers; ++i)
    hostkit::system::BackgroundWorker::run(
        [queue]() -> std::any {
          for (;;) {
            std::pair<std::string, std::promise<Decoded>> next;
            {
              std::lock_guard lock(queue->mutex);
              if (queue->images.empty()) return {};
              next = std::move(queue->images.front());
              queue->images.pop_front();
            }
            Decoded image;
            try {
              image = decode(next.first);
            } catch (...) {
              // Left empty: the reader decodes the image itself.
            }
            next.second.set_value(std::move(image));
          }
        },
        nullptr);
}

display::BitmapDataPtr Assets::getBitmapData(const std::string& id, bool useCache) {
  return cachedAsset<display::BitmapDataPtr>(
      id, useCache, AssetType::IMAGE, &AssetCache::getBitmapData, &AssetCache::setBitmapData,
      [&id](Bytes bytes) -> display::BitmapDataPtr {
        // The image is decoded when its pixels are first read (to be drawn, most often), and its
        // pixels go again once a texture holds them: they decode anew from the asset if needed.
        // The size is read from the image's head, which is kept apart from an embedded image: an
        // image that is asked for and never drawn (another language's text, another screen
        // size's background) is not read at all.
        int width = 0, height = 0;
        const Bytes head = hostkit::utils::Assets::getHead(id);
        if (!display::BitmapData::imageSize(head.data(), head.size(), width, height) &&
            !display::BitmapData::imageSize(bytes.data(), bytes.size(), width, height))
          return nullptr;
        return display::BitmapData::fromSource(width, height, [id, width, height] {
          std::optional<Decoded> image = takeDecodedAhead(id);
          if (!image || image->rgba.empty()) image = decode(id);
          // An image that no longer decodes as it did reads as transparent.
          if (image->width != width || image->height != height)
            image->rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
          return std::move(image->rgba);
        });
      });
}

std::optional<std::string> Assets::getText(const std::string& id) {
  if (!hostkit::utils::Assets::exists(id)) return std::nullopt;
  return hostkit::utils::Assets::getText(id);
}

std::shared_ptr<text::Font> Assets::getFont(const std::string& id, bool useCache) {
  return cachedAsset<std::shared_ptr<text::Font>>(
      id, useCache, std::nullopt, &AssetCache::getFont, &AssetCache::setFont,
      [](Bytes bytes) { return text::Font::fromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end())); });
}

std::shared_ptr<media::Sound> Assets::getSound(const std::string& id, bool useCache) {
  return cachedAsset<std::shared_ptr<media::Sound>>(
      id, useCache, std::nullopt, &AssetCache::getSound, &AssetCache::setSound, [&id](Bytes) {
        // Music plays from the library's bytes, which the sound holds, instead of a copy.
        hostkit::utils::HeldBytes held = hostkit::utils::Assets::getHeldBytes(id);
        std::shared_ptr<media::Sound> sound = media::Sound::fromBytes(held.bytes, std::move(held.owner));
        // A sound that holds its samples reads its bytes no more.
        if (sound->pcm() != nullptr && !sound->pcm()->decodesAsItPlays()) hostkit::utils::Assets::setAside(id);
        return sound;
      });
}

}  // namespace scene::utils
