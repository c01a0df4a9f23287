// Play makes no image work: everything the stage can show was decoded, uploaded and drawn once
// while its loading screen was up, so that no frame of play decodes an image, makes or drops
// pixel storage or a texture, uploads one, or compiles a program. The stage is played as the
// program plays it, every frame drawn by the renderer into a GL context: the boss comes, every
// effect goes off, the ship is hit and gains ships up to five, the game is paused and resumed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "actor/PlayerAgent.h"
#include "bloc/Vector.h"
#include "game/Effects.h"
#include "gx/input/GxKey.h"
#include "play_support.h"
#include "scene/display/BitmapData.h"
#include "scene/gl/Renderer.h"
#include "scene/render_support.h"

namespace {

using scene::display::BitmapData;
using scene::gl::Renderer;

// What images cost, counted since the program started.
struct ImageWork {
  long decodes = BitmapData::decodeCount();
  long pixelAllocations = BitmapData::pixelAllocationCount();
  long uploads = Renderer::uploadCount();
  long textureDeletions = Renderer::textureDeletionCount();
  long compiles = Renderer::compileCount();
};

class PlayImagesTest : public play_test::PlayWorld {
 protected:
  void TearDown() override {
    renderer.reset();
    PlayWorld::TearDown();
  }
  // Frames of the game, each drawn.
  void drawn(int count = 1) {
    for (int i = 0; i < count; ++i) {
      step();
      stage->render(*renderer);
    }
  }
  std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>();
};

TEST_F(PlayImagesTest, PlayDecodesUploadsCompilesAndAllocatesNoImage) {
  REQUIRE_GL();
  startPlay("stage_1");
  stage->render(*renderer);
  // The loading screen, the decision key held, to the first frame of play.
  key(gx::input::GxKey::Z, true);
  int loadingFrames = 0;
  for (; loadingFrames < 2000 && loading() != nullptr; ++loadingFrames) drawn();
  key(gx::input::GxKey::Z, false);
  ASSERT_EQ(loading(), nullptr) << "the loading screen never closed";
  EXPECT_EQ(Renderer::pendingPreparations(), 0u);
  const ImageWork before;

  auto* ship = dynamic_cast<actor::PlayerAgent*>(play()->getPlayer());
  ASSERT_NE(ship, nullptr);
  drawn(60);  // the boss comes
  // Every effect at once, where it shows.
  for (game::Effect* effect :
       {game::Effects::bulletDestructionEffect, game::Effects::smallEnemyDestructionEffect,
        game::Effects::bossDamageEffect, game::Effects::playerDamageEffect, game::Effects::bossPreAppearanceEffect,
        game::Effects::bossPostAppearanceEffect, game::Effects::bossDestructionEffect}) {
    for (int i = 0; i < 6; ++i) {
      bloc::Vector at;
      at.setCartesian(40.0 * i - 100, 60.0 * i - 200);
      effect->emit(at);
    }
    drawn(2);
  }
  drawn(120);
  // Hits down to no spare ship, ships gained up to five, hits from five: every lost, life and
  // extend display.
  auto hit = [&] {
    ASSERT_FALSE(ship->receiveDamage(1));
    drawn(actor::PlayerAgent::INVINCIBILITY_FRAMES + 30);
  };
  for (int i = 0; i < 3; ++i) hit();
  ASSERT_EQ(ship->lifeStock, 0);
  for (int lives = 1; lives <= 5; ++lives) {
    ship->extend(1);
    drawn(15 + 60 + 120);
  }
  ASSERT_EQ(ship->lifeStock, 5);
  for (int i = 0; i < 2; ++i) hit();
  ASSERT_EQ(play()->ending, game::PlayState::Ending::NONE);
  const ImageWork played;
  EXPECT_EQ(played.decodes - before.decodes, 0);
  EXPECT_EQ(played.pixelAllocations - before.pixelAllocations, 0);
  EXPECT_EQ(played.uploads - before.uploads, 0);
  EXPECT_EQ(played.textureDeletions - before.textureDeletions, 0);
  EXPECT_EQ(played.compiles - before.compiles, 0);
  // The loading screen did the work, and stood by no later than it must have.
  EXPECT_GT(before.uploads, 0);
  EXPECT_LT(loadingFrames, 600);

  // Paused and resumed twice: the pause screen's texts were made ready too. Only the screen's
  // own background, one transparent pixel that is never drawn, is made each time.
  for (int i = 0; i < 2; ++i) {
    key(gx::input::GxKey::ESCAPE, true);
    drawn(2);
    key(gx::input::GxKey::ESCAPE, false);
    drawn(60);
    key(gx::input::GxKey::ESCAPE, true);
    drawn(2);
    key(gx::input::GxKey::ESCAPE, false);
    drawn(60);
  }
  ASSERT_EQ(play()->ending, game::PlayState::Ending::NONE);
  const ImageWork after;
  EXPECT_EQ(after.decodes - played.decodes, 0);
  EXPECT_EQ(after.pixelAllocations - played.pixelAllocations, 2);
  EXPECT_EQ(after.uploads - played.uploads, 0);
  EXPECT_EQ(after.textureDeletions - played.textureDeletions, 0);
  EXPECT_EQ(after.compiles - played.compiles, 0);
}

// The loading screen stands by in its 32nd update whatever is still to be made ready: here the
// renderer draws nothing while the screen is up. What it did not make ready is uploaded when the
// screen closes, so that play's first frame has nothing left to upload.
TEST_F(PlayImagesTest, TheLoadingStandsByInItsThirtySecondUpdateWithImagesStillPending) {
  REQUIRE_GL();
  startPlay("stage_1");
  stage->render(*renderer);  // the renderer is the one drawing: the stage's images are asked of it
  int updates = 0;
  while (loading()->phase == game::LoadingPhase::LOADING && updates < 100) {
    step();
    ++updates;
  }
  EXPECT_EQ(updates, 32);
  EXPECT_GT(Renderer::pendingPreparations(), 0u);
  const ImageWork standing;
  key(gx::input::GxKey::Z, true);
  for (int i = 0; i < 600 && loading() != nullptr; ++i) step();
  key(gx::input::GxKey::Z, false);
  ASSERT_EQ(loading(), nullptr) << "the loading screen never closed";
  EXPECT_EQ(Renderer::pendingPreparations(), 0u);
  const ImageWork before;
  stage->render(*renderer);  // play's first frame
  const ImageWork first;
  EXPECT_EQ(first.uploads - before.uploads, 0);
  EXPECT_EQ(first.decodes - before.decodes, 0);
  EXPECT_GT(before.uploads - standing.uploads, 0) << "the close uploaded what was left";
}

}  // namespace
