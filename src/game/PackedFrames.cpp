#include "game/PackedFrames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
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

// A rectangle of the image and where it lies in the frame.
using Piece = gx::graphics::frames::GxFramePiece;

struct Sheet {
  int frameWidth = 0, frameHeight = 0;
  // Each frame's pieces: one for a frame cut to its box.
  std::vector<std::vector<Piece>> frames;
};

// The list, read once: a line of the image, its frame size and frame count, then a line a frame
// with six numbers for each of its pieces (none below 0 or above 32767). Lines starting with '#' are comments; a sheet
// whose frames do not read whole is left out.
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
        std::vector<int> n;
        for (int v = 0; values >> v;) n.push_back(v);
        // Six numbers a piece, and nothing else on the line.
        if (!values.eof() || n.empty() || n.size() % 6 != 0) break;
        // Each a small number (a piece's numbers are 16-bit).
        if (std::any_of(n.begin(), n.end(), [](int v) { return v < 0 || v > INT16_MAX; })) break;
        std::vector<Piece> pieces;
        for (std::size_t k = 0; k < n.size(); k += 6)
          pieces.push_back({std::int16_t(n[k]), std::int16_t(n[k + 1]), std::int16_t(n[k + 2]), std::int16_t(n[k + 3]),
                            std::int16_t(n[k + 4]), std::int16_t(n[k + 5])});
        sheet.frames.push_back(std::move(pieces));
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
  auto frameOf = [&](const Piece& p) {
    auto* frame = new GxFrame(graphic);
    frame->set_frame(gx::math::GxRect::get(p.x, p.y, p.width, p.height));
    frame->sourceSize->set(sheet.frameWidth, sheet.frameHeight);
    frame->offset->set(p.offsetX, p.offsetY);
    return frame;
  };
  for (const std::vector<Piece>& pieces : sheet.frames) {
    GxFrame* frame = collection->pushFrame(frameOf(pieces.front()));
    if (pieces.size() > 1) collection->setPieces(frame, pieces);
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
