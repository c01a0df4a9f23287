#pragma once
// Headless GL for the drawing tests: one offscreen SDL window with a GL 2.1 context, shared by the
// whole test program, and helpers to draw a stage and read its pixels.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "scene/display/BitmapData.h"
#include "scene/display/Stage.h"
#include "scene/gl/Renderer.h"

namespace scene_test {

class GlContext {
 public:
  // Makes the shared context current (another test may have made its own current).
  static bool ensure() {
    static GlContext ctx;
    if (ctx._ok) SDL_GL_MakeCurrent(ctx._window, ctx._context);
    return ctx._ok;
  }

 private:
  GlContext() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    _window = SDL_CreateWindow("test", 0, 0, 256, 256, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!_window) return;
    _context = SDL_GL_CreateContext(_window);
    if (!_context) return;
    SDL_GL_MakeCurrent(_window, _context);
    _ok = true;
  }
  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
  bool _ok = false;
};

#define REQUIRE_GL() \
  if (!::scene_test::GlContext::ensure()) GTEST_SKIP() << "no GL context: " << SDL_GetError()

// Draws the stage once and returns its pixels (premultiplied RGBA).
inline std::shared_ptr<scene::display::BitmapData> drawStage(scene::display::Stage& stage,
                                                             scene::gl::Renderer& renderer) {
  stage.render(renderer);
  return renderer.readPixels(0, 0, stage.get_stageWidth(), stage.get_stageHeight());
}

// One pixel as premultiplied bytes r, g, b, a.
struct Rgba {
  int r, g, b, a;
};
inline Rgba px(const scene::display::BitmapData& bd, int x, int y) {
  const uint8_t* p = &bd.pixels()[(size_t(y) * bd.get_width() + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

inline void PrintTo(const Rgba& c, std::ostream* os) {
  *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Each channel within tolerance.
inline ::testing::AssertionResult near(const Rgba& got, const Rgba& want, int tolerance = 1) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                       << "), want (" << want.r << ", " << want.g << ", " << want.b << ", " << want.a
                                       << ")";
}

}  // namespace scene_test
