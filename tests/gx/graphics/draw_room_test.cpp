// A camera's frames, drawn from its draw stack into its canvas, allocate nothing once the room is
// there: frames like earlier ones whose quads fall into other batches (another graphic the busiest,
// tinted now, plain then), and, with the room reserved, the very first frame.
#include <gtest/gtest.h>

#include <vector>

#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxImageFrame.h"
#include "gx/graphics/graphics_support.h"
#include "gx/graphics/tile/GxDrawStack.h"
#include "gx/graphics/tile/GxGraphicsShader.h"
#include "scene/display/Graphics.h"
#include "support/counting_new.h"

using counting_new::allocationsDuring;
using gx::graphics::GxGraphic;
using gx::graphics::frames::GxFrame;
using gx::graphics::tile::GxDrawStack;
using gx::graphics::tile::GxDrawTarget;
using gx::graphics::tile::GxGraphicsShader;
using scene::geom::ColorTransform;
using scene::geom::Matrix;

namespace {

class DrawRoom : public graphics_test::GraphicsTest {
 protected:
  void SetUp() override {
    graphics_test::GraphicsTest::SetUp();
    for (int i = 0; i < 3; ++i)
      frames.push_back(
          GxGraphic::createGraphic(graphics_test::gradient(4 + i, 4), std::nullopt)->get_imageFrame()->get_frame());
  }
  void TearDown() override {
    stack.clearDrawStack();
    graphics_test::GraphicsTest::TearDown();
  }

  // Runs of quads: the graphic, how many, and their colour transform (null: none).
  struct Run {
    int graphic;
    int quads;
    const ColorTransform* transform;
  };
  // One frame as a camera draws it: the stack and the canvas emptied, the runs drawn, the stack
  // rendered into the canvas. Its allocations.
  long frame(const std::vector<Run>& runs) {
    return allocationsDuring([&] {
      stack.clearDrawStack();
      canvas.clear();
      for (const Run& run : runs)
        for (int q = 0; q < run.quads; ++q) stack.drawQuad(frames[std::size_t(run.graphic)], place, run.transform);
      stack.render(GxDrawTarget{&canvas, false});
    });
  }

  std::vector<GxFrame*> frames;
  GxDrawStack stack;
  scene::display::Graphics canvas;
  Matrix place;
  const ColorTransform faded{1, 1, 1, 0.5};
  const ColorTransform tinted{0.5, 1, 1, 1};
  const ColorTransform lit{1, 1, 1, 1, 20, 0, 0, 0};
};

TEST_F(DrawRoom, FramesLikeEarlierOnesAllocateNothingWhereverTheirQuadsFall) {
  // The first frame takes the room: the most quads, the most batches, the largest one, each kind
  // of per-vertex value.
  const std::vector<Run> largest{{0, 60, &faded}, {1, 60, &tinted}, {2, 60, &lit}, {0, 1, nullptr}};
  EXPECT_GT(frame(largest), 0);
  frame(largest);  // and drawn again: the room of the batches put aside between frames
  const struct {
    const char* what;
    std::vector<Run> runs;
  } frames[] = {
      {"another graphic has the largest batch, tinted", {{1, 60, &tinted}, {0, 2, &faded}}},
      {"the largest batch offset, others plain", {{2, 60, &lit}, {0, 2, nullptr}, {1, 2, nullptr}}},
      {"the batches in another order", {{2, 1, nullptr}, {0, 2, &lit}, {1, 60, &faded}, {0, 1, &tinted}}},
      {"every quad of every graphic", {{0, 20, &faded}, {1, 20, &tinted}, {2, 20, &lit}}},
  };
  for (const auto& f : frames) EXPECT_EQ(frame(f.runs), 0) << f.what;
}

TEST_F(DrawRoom, ReservedRoomServesTheFirstFrame) {
  constexpr int kQuads = 100, kBatches = 6;
  // Every quad may be tinted and offset: an alpha, four multipliers and four offsets per vertex.
  stack.reserveQuads(kQuads, kQuads, kBatches);
  GxGraphicsShader::reserveQuads(kQuads, kQuads);
  const GxGraphicsShader engine;
  canvas.reserveQuads(kQuads, kQuads * 4 * 9, kBatches, &engine);
  EXPECT_EQ(frame({{0, 50, &faded}, {1, 20, &tinted}, {2, 20, &lit}, {0, 5, nullptr}, {1, 5, &faded}}), 0);
  EXPECT_EQ(frame({{2, kQuads, &lit}}), 0);
  // Beyond the room the lists grow: the counter sees it.
  EXPECT_GT(frame({{0, 2 * kQuads, &tinted}}), 0);
}

}  // namespace
