#include "game/PackedFrames.h"

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "gx/GxSprite.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxFramesCollection.h"
#include "gx/math/GxRect.h"
#include "scene/utils/Assets.h"

namespace game {

namespace {

using gx::graphics::frames::GxFrame;
using gx::graphics::frames::GxFrameCollectionType;
using gx::graphics::frames::GxFramesCollection;

struct Frame {
  int x = 0, y = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
};

struct Sheet {
  int frameWidth = 0, frameHeight = 0;
  std::vector<Frame> frames;
};

// The list, read once: a line of the image, its frame size and frame count, then a line a frame.
// Lines starting with '#' are comments; a sheet whose frames do not read whole is left out.
const std::map<std::string, Sheet, std::less<>>& sheets() {
  static const std::map<std::string, Sheet, std::less<>> read = [] {
    std::map<std::string, Sheet, std::less<>> all;
    const std::optional<std::string> text = scene::utils::Assets::getText(PackedFrames::LIST);
    if (!text) return all;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream head(line);
      std::string image;
      Sheet sheet;
      int count = 0;
      if (!(head >> image >> sheet.frameWidth >> sheet.frameHeight >> count) || count <= 0) continue;
      for (int i = 0; i < count && std::getline(lines, line); ++i) {
        std::istringstream values(line);
        Frame f;
        if (values >> f.x >> f.y >> f.width >> f.height >> f.offsetX >> f.offsetY) sheet.frames.push_back(f);
      }
      if (int(sheet.frames.size()) == count) all.emplace(std::move(image), std::move(sheet));
    }
    return all;
  }();
  return read;
}

}  // namespace

bool PackedFrames::packed(const std::string& image) { return sheets().count(image) != 0; }

GxFramesCollection* PackedFrames::of(gx::graphics::GxGraphic* graphic, const std::string& image) {
  if (graphic == nullptr) return nullptr;
  const auto found = sheets().find(image);
  if (found == sheets().end()) return nullptr;
  if (auto* collections = graphic->get_frameCollections()) {
    const auto made = collections->find(GxFrameCollectionType::atlas());
    if (made != collections->end() && !made->second.empty()) return made->second.front();
  }
  const Sheet& sheet = found->second;
  // Filed in the graphic, which owns it.
  auto* collection = graphic->own(std::make_unique<GxFramesCollection>(graphic, GxFrameCollectionType::atlas()));
  for (const Frame& f : sheet.frames) {
    auto* frame = new GxFrame(graphic);
    frame->set_frame(gx::math::GxRect::get(f.x, f.y, f.width, f.height));
    frame->sourceSize->set(sheet.frameWidth, sheet.frameHeight);
    frame->offset->set(f.offsetX, f.offsetY);
    collection->pushFrame(frame);
  }
  return collection;
}

void PackedFrames::load(gx::GxSprite& sprite, const std::string& image, int frameWidth, int frameHeight) {
  if (!packed(image)) {
    sprite.loadGraphic(image, true, frameWidth, frameHeight);
    return;
  }
  sprite.loadGraphic(image);
  sprite.set_frames(of(sprite.get_graphic(), image));
}

}  // namespace game
