// What a particle draws is the frame its animation shows, however many
// changes of frame went by since it was last drawn, and an emitter used again
// plays as it did the first time.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "gx/GxG.h"
#include "gx/camera_support.h"
#include "gx/effects/particles/GxTypedEmitter.h"
#include "gx/graphics/tile/GxDrawQuadsItem.h"
#include "gx/math/GxRandom.h"

namespace gx::effects::particles {
namespace {

using ParticleDrawTest = camera_test::SmallLockedCamerasTest;

constexpr double kStep = 1.0 / 60;

// An emitter of `count` particles that play four 10 x 10 frames, side by side
// in one strip, once at 60 frames a second, and live for six updates.
std::unique_ptr<GxEmitter> animatedEmitter(int count) {
  auto emitter = std::make_unique<GxEmitter>(20, 20);
  auto strip = camera_test::solid(40, 10, 0xFFFFFFFF);
  for (int i = 0; i < count; ++i) {
    auto particle = std::make_unique<GxParticle>();
    particle->loadGraphic(strip, true, 10, 10);
    particle->animation->add("run", {0, 1, 2, 3}, 60, false);
    particle->animation->play("run");
    emitter->add(std::move(particle));
  }
  emitter->lifespan->set(5.5 * kStep);
  emitter->set_exists(true);
  emitter->set_visible(true);
  return emitter;
}

// The left edge in the strip of every quad the camera holds, in drawing order.
std::vector<double> drawnLefts() {
  std::vector<double> lefts;
  for (auto* item = GxG::camera->_drawStack._headOfDrawStack; item != nullptr; item = item->next) {
    auto* quads = static_cast<graphics::tile::GxDrawQuadsItem*>(item);
    for (std::size_t i = 0; i < quads->rects.size(); i += 4) lefts.push_back(quads->rects[i]);
  }
  return lefts;
}

// The left edge of the frame each living member shows, in slot order.
std::vector<double> shownLefts(const GxEmitter& emitter) {
  std::vector<double> lefts;
  for (const GxParticle* p : emitter.members)
    if (p != nullptr && p->get_exists()) lefts.push_back(10.0 * p->animation->get_frameIndex());
  return lefts;
}

std::vector<double> drawn(GxEmitter& emitter) {
  GxG::cameras->lock();
  emitter.draw();
  return drawnLefts();
}

TEST_F(ParticleDrawTest, ADrawShowsTheCurrentFrameAfterAnyNumberOfChanges) {
  GxG::random->resetSeed(5);
  auto emitter = animatedEmitter(3);
  ASSERT_EQ(emitter->launchFree(3), 3);
  EXPECT_EQ(drawn(*emitter), (std::vector<double>{0, 0, 0}));

  // Several changes of frame without a draw between them.
  for (int i = 0; i < 3; ++i) emitter->update(kStep);
  ASSERT_NE(shownLefts(*emitter), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(drawn(*emitter), shownLefts(*emitter));

  // One member ends and is launched again while the others play on: it starts over.
  emitter->members[1]->kill();
  ASSERT_EQ(emitter->launchFree(1), 1);
  emitter->update(kStep);
  EXPECT_EQ(emitter->members[1]->animation->get_frameIndex(), 0);
  EXPECT_EQ(drawn(*emitter), shownLefts(*emitter));
  for (int i = 0; i < 2; ++i) emitter->update(kStep);
  EXPECT_EQ(drawn(*emitter), shownLefts(*emitter));

  // The first ones die of age and are not drawn; the relaunched one shows its last frame.
  emitter->update(kStep);
  emitter->update(kStep);
  EXPECT_EQ(emitter->countLiving(), 1);
  EXPECT_EQ(drawn(*emitter), shownLefts(*emitter));
}

// The draw passes free and hidden members, and sees members added since the last walk.
TEST_F(ParticleDrawTest, TheDrawPassesFreeAndHiddenMembersAndSeesNewOnes) {
  GxG::random->resetSeed(5);
  auto emitter = animatedEmitter(4);
  ASSERT_EQ(emitter->launchFree(3), 3);
  emitter->members[1]->set_visible(false);
  EXPECT_EQ(drawn(*emitter).size(), 2u);
  auto added = std::make_unique<GxParticle>();
  added->loadGraphic(camera_test::solid(40, 10, 0xFFFFFFFF), true, 10, 10);
  emitter->add(std::move(added));
  ASSERT_EQ(emitter->launchFree(5), 2);  // the fourth member and the one added
  EXPECT_EQ(drawn(*emitter).size(), 4u);
  emitter->members[4]->kill();
  EXPECT_EQ(drawn(*emitter).size(), 3u);
}

// Everything a launch and an update write lives in the particles: a second
// run from the same seed after killing them all repeats the first exactly,
// drawn frames included.
TEST_F(ParticleDrawTest, AnEmitterUsedAgainPlaysAsBefore) {
  auto emitter = animatedEmitter(4);
  emitter->drag->set(30, 30);
  emitter->scale->set(0.5, 2);
  emitter->alpha->set(1, 0);
  auto run = [&] {
    GxG::random->resetSeed(9);
    std::vector<double> seen;
    emitter->launchFree(2);
    for (int frame = 0; frame < 4; ++frame) {
      if (frame == 1) emitter->launchFree(2);
      emitter->update(kStep);
      for (std::size_t slot = 0; slot < emitter->members.size(); ++slot) {
        const GxParticle* p = emitter->members[slot];
        if (!p->get_exists()) continue;
        seen.insert(seen.end(), {double(slot), p->get_x(), p->get_y(), p->velocity->get_x(), p->scale->get_x(),
                                 p->get_alpha(), double(p->animation->get_frameIndex())});
      }
      const std::vector<double> lefts = drawn(*emitter);
      seen.insert(seen.end(), lefts.begin(), lefts.end());
    }
    emitter->forEachExists([](GxParticle* p) { p->kill(); });
    return seen;
  };
  const std::vector<double> first = run();
  EXPECT_EQ(emitter->countLiving(), 0);
  EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace gx::effects::particles
