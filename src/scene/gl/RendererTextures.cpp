// The renderer's textures: bitmaps' pixels uploaded into GL textures (with what the upload learns
// of them: opaque, one colour), the memory ledger's count of their bytes, the names released by
// bitmaps and deleted at the next frame, and the bitmaps made ready before they are drawn
// (prepare, the frames' preparation draws, finishPreparations).

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "hostkit/system/MemoryLedger.h"
#include "scene/gl/RendererParts.h"
#include "scene/gl/TextureRelease.h"

namespace scene::gl {

namespace {

struct Released {
  std::mutex mutex;
  std::vector<unsigned> names;
};
// Never destroyed: bitmaps freed while the program's statics go (the effects' sprites, held by
// statics) still hand their textures in.
Released& releasedTextures() {
  static Released* const r = new Released;
  return *r;
}

// Bitmaps to make ready before they are drawn (main thread only), oldest first.
std::deque<display::BitmapDataPtr>& preparations() {
  static std::deque<display::BitmapDataPtr> pending;
  return pending;
}

std::atomic<long> uploadsMade{0};
std::atomic<long> texturesDeleted{0};

// The freed pixels of an image at least this large go back to the system after the frame.
constexpr std::int64_t RETURN_FREED_BYTES = 1 << 20;

}  // namespace

void noteTextureBytes(unsigned name, std::int64_t bytes) {
  static std::unordered_map<unsigned, std::int64_t> held;
  std::int64_t& entry = held[name];
  hostkit::system::MemoryLedger::add(hostkit::system::MemoryLedger::TEXTURES, bytes - entry);
  entry = bytes;
  if (bytes == 0) held.erase(name);
}

void deleteReleasedTextures() {
  auto& r = releasedTextures();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (!r.names.empty()) {
    for (unsigned name : r.names) noteTextureBytes(name, 0);
    glDeleteTextures(GLsizei(r.names.size()), r.names.data());
    texturesDeleted.fetch_add(long(r.names.size()), std::memory_order_relaxed);
    r.names.clear();
  }
}

void dropPreparations() { preparations().clear(); }

void releaseTexture(unsigned name) {
  if (!name) return;
  auto& r = releasedTextures();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.names.push_back(name);
}

void Renderer::prepare(const display::BitmapDataPtr& bitmap) {
  if (active() == nullptr || !bitmap || bitmap->get_width() == 0 || bitmap->get_height() == 0) return;
  preparations().push_back(bitmap);
}

std::size_t Renderer::pendingPreparations() { return preparations().size(); }

void Renderer::finishPreparations() {
  auto& pending = preparations();
  while (active() != nullptr && !pending.empty()) {
    const display::BitmapDataPtr bitmap = std::move(pending.front());
    pending.pop_front();
    if (!bitmap->isDisposed() && bitmap->get_width() != 0) active()->uploadTexture(*bitmap, false, false);
  }
  pending.clear();
}

long Renderer::uploadCount() { return uploadsMade.load(std::memory_order_relaxed); }
long Renderer::textureDeletionCount() { return texturesDeleted.load(std::memory_order_relaxed); }

void Renderer::recordPreparations() {
  auto& pending = preparations();
  if (pending.empty()) return;
  // One pixel in the middle of the frame, which the frame's drawing (a camera's background, at
  // the least) covers, showing the bitmap's top-left texel.
  std::int64_t uploading = 0;
  while (!pending.empty() && uploading < PREPARE_BYTES_PER_FRAME) {
    const display::BitmapDataPtr bitmap = std::move(pending.front());
    pending.pop_front();
    if (bitmap->isDisposed() || bitmap->get_width() == 0) continue;
    if (bitmap->textureName == 0 || bitmap->textureVersion != bitmap->version())
      uploading += std::int64_t(bitmap->get_width()) * bitmap->get_height() * 4;
    const float x = float(_width / 2), y = float(_height / 2);
    const float u = 0.5f / float(bitmap->get_width()), v = 0.5f / float(bitmap->get_height());
    const float quad[] = {x,     y, u, v, x + 1, y,     u, v, x, y + 1, u, v,
                          x + 1, y, u, v, x + 1, y + 1, u, v, x, y + 1, u, v};
    // As it is, at an alpha, and through a colour transform: each program that draws bitmaps.
    RenderContext ctx;
    ctx.renderer = this;
    for (int way = 0; way < 3; ++way) {
      ctx.alpha = way == 1 ? 0.5 : 1.0;
      ctx.colorTransform.redMultiplier = way == 2 ? 0.5 : 1.0;
      for (const bool smooth : {false, true}) bitmapTriangles(quad, bitmap, smooth, false, ctx);
    }
  }
}

void Renderer::uploadTexture(display::BitmapData& bd, bool linear, bool repeat) {
  if (!bd.textureName) glGenTextures(1, &bd.textureName);
  glBindTexture(GL_TEXTURE_2D, bd.textureName);
  if (bd.textureVersion != bd.version()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<uint8_t>& pixels = bd.pixels();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bd.get_width(), bd.get_height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    bd.textureVersion = bd.version();
    uint8_t alpha = 0xFF;
    if (bd.get_transparent())
      for (size_t i = 3; i < pixels.size(); i += 4) alpha &= pixels[i];
    bd.textureOpaque = alpha == 0xFF && !pixels.empty();
    // One colour throughout: most images differ within their first pixels.
    bd.textureOneColor = pixels.size() >= 4;
    for (size_t i = 4; i < pixels.size() && bd.textureOneColor; i += 4)
      bd.textureOneColor =
          std::equal(pixels.begin() + std::ptrdiff_t(i), pixels.begin() + std::ptrdiff_t(i + 4), pixels.begin());
    if (bd.textureOneColor) std::copy_n(pixels.begin(), 4, bd.textureColor);
    const std::int64_t bytes = std::int64_t(bd.get_width()) * bd.get_height() * 4;
    noteTextureBytes(bd.textureName, bytes);
    // The texture holds the pixels now; an image that can be decoded again lets its own copy go.
    const bool released = !bd.pixelsReleased();
    bd.releasePixels();
    // The decoded pixels (and the decoder's buffers before them) of a large image were just freed:
    // megabytes the heap would otherwise keep, split up by the small blocks made meanwhile. They
    // go back to the system once the frame is out.
    if (released && bd.pixelsReleased() && bytes >= RETURN_FREED_BYTES)
      hostkit::system::MemoryLedger::returnFreeMemoryAfterFrame();
    uploadsMade.fetch_add(1, std::memory_order_relaxed);
  }
  GLint f = linear ? GL_LINEAR : GL_NEAREST;
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace scene::gl
