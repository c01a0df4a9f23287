/*
 * Tests a sprite that stands for a group of sprites: setting its position, alpha, angle, flags or
 * points changes the members held by its inner group. The cases fix which changes are applied
 * relative to the old value, which members they reach, and what still passes on once the group
 * does not exist or has been destroyed.
 */
#include "gx/group/GxTypedSpriteGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gx/GxG.h"
#include "gx/math/GxRect.h"
#include "support/embedded_assets.h"

namespace gx::group {
namespace {

class SpriteGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::useEmbeddedAssets();
    GxG::initStatics();
  }

  // A member of the given size at (x, y), owned by the group.
  GxSprite* member(GxSpriteGroup& g, double x, double y, int width = 4, int height = 4) {
    auto sprite = std::make_unique<GxSprite>(x, y);
    sprite->makeGraphic(width, height);
    // Adding through the inner group leaves the sprite at the x and y given, whatever the position
    // of the sprite group.
    return g.group->add(std::move(sprite));
  }
};

TEST_F(SpriteGroupTest, ResolvesToItsInnerGroup) {
  GxSpriteGroup g;
  EXPECT_EQ(g.gxType, GxBasicKind::KIND_SPRITE_GROUP);
  EXPECT_EQ(GxGroupBase::resolveGroup(&g), g.group);
  EXPECT_EQ(GxGroupBase::resolveGroup(g.group), g.group);
  GxSprite plain;
  EXPECT_EQ(GxGroupBase::resolveGroup(&plain), nullptr);
}

TEST_F(SpriteGroupTest, SizeIsMeasuredFromEveryMember) {
  GxSpriteGroup g;
  EXPECT_EQ(g.get_width(), 0);
  EXPECT_EQ(g.get_height(), 0);
  member(g, 10, 0, 5, 5);
  GxSprite* far = member(g, 30, 20, 20, 10);
  far->kill();
  // The members span x from 10 to 30 + 20 = 50, giving 40, and y from 0 to 20 + 10 = 30. The
  // killed member counts.
  EXPECT_EQ(g.get_width(), 40);
  EXPECT_EQ(g.get_height(), 30);
  // The setter returns its argument but changes nothing, since the width is measured from the
  // members.
  EXPECT_EQ(g.set_width(99), 99);
  EXPECT_EQ(g.get_width(), 40);
}

TEST_F(SpriteGroupTest, PositionMovesMembersByTheChange) {
  GxSpriteGroup g;
  GxSprite* a = member(g, 1, 2);
  GxSprite* gone = member(g, 5, 5);
  gone->set_exists(false);
  g.set_x(15);
  EXPECT_EQ(a->get_x(), 16);
  EXPECT_EQ(gone->get_x(), 20);  // every member, existing or not
  // Setting the same x again is a change of 0, so members stay put.
  g.set_x(15);
  EXPECT_EQ(a->get_x(), 16);
  g.setPosition(30, 10);  // only existing members
  EXPECT_EQ(g.get_x(), 30);
  // x goes from 15 to 30, so a moves by 15 from 16 to 31; y goes from 0 to 10, taking a from 2 to
  // 12.
  EXPECT_EQ(a->get_x(), 31);
  EXPECT_EQ(a->get_y(), 12);
  EXPECT_EQ(gone->get_x(), 20);

  GxSprite* late = member(g, 0, 0);
  EXPECT_EQ(late->get_x(), 0);  // added afterwards: keeps its place
  // Unlike a move, reset puts the members on the exact point, dropping their offsets, and it
  // reaches the non-existing one as well.
  g.reset(50, 60);
  for (GxSprite* s : {a, gone, late}) {
    EXPECT_EQ(s->get_x(), 50);
    EXPECT_EQ(s->get_y(), 60);
  }
}

TEST_F(SpriteGroupTest, AlphaRules) {
  struct Case {
    bool direct;
    double groupAlpha, memberAlpha, newAlpha, expected;
  };
  const Case cases[] = {
      {false, 1, 0.8, 0.5, 0.4},
      {false, 1, 0, 0.5, 1},  // 1 / 0.5, clamped by the member
      {false, 0, 0.8, 0.5, 0.5},
      {true, 1, 0.8, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    GxSpriteGroup g;
    g.directAlpha = c.direct;
    GxSprite* m = member(g, 0, 0);
    // The qualified call sets only the group's own alpha; the group's override would already
    // change the member.
    g.GxSprite::set_alpha(c.groupAlpha);
    m->set_alpha(c.memberAlpha);
    // Normally members are scaled by new / old alpha, as in 0.8 * (0.5 / 1) = 0.4. With a group
    // alpha of 0 there is no ratio, and with directAlpha none is wanted, so the member takes 0.5
    // itself.
    g.set_alpha(c.newAlpha);
    EXPECT_DOUBLE_EQ(m->get_alpha(), c.expected);
  }
  GxSpriteGroup g;
  g.set_alpha(1.7);
  EXPECT_EQ(g.get_alpha(), 1);
  g.set_alpha(-0.2);
  EXPECT_EQ(g.get_alpha(), 0);
}

TEST_F(SpriteGroupTest, NonExistingGroupPassesOnOnlyLifeFlagsAndPoints) {
  GxSpriteGroup g;
  GxSprite* m = member(g, 0, 0);
  // This change still reaches the member; the setters after it find a non-existing group and leave
  // members alone, apart from alive and the points.
  g.set_exists(false);
  EXPECT_FALSE(m->get_exists());
  g.set_x(10);
  g.set_angle(30);
  g.set_alpha(0.5);
  g.set_color(0xFF0000);
  g.set_visible(false);
  g.set_moves(false);
  EXPECT_EQ(m->get_x(), 0);
  EXPECT_EQ(m->get_angle(), 0);
  EXPECT_EQ(m->get_alpha(), 1);
  EXPECT_EQ(m->get_color(), 0xFFFFFFu);
  EXPECT_TRUE(m->get_visible());
  EXPECT_TRUE(m->get_moves());
  g.set_alive(false);
  EXPECT_FALSE(m->get_alive());
  g.scale->set(2, 3);
  EXPECT_EQ(m->scale->get_x(), 2);
  EXPECT_EQ(m->scale->get_y(), 3);
}

TEST_F(SpriteGroupTest, FlagsAndPointsReachMembers) {
  GxSpriteGroup g;
  GxSprite* m = member(g, 0, 0);
  g.set_angle(30);
  g.set_color(0x123456);
  g.set_visible(false);
  g.set_solid(false);
  g.origin->set(1, 2);
  g.scrollFactor->set(0.5, 0.25);
  EXPECT_EQ(m->get_angle(), 30);
  EXPECT_EQ(m->get_color(), 0x123456u);
  EXPECT_FALSE(m->get_visible());
  EXPECT_EQ(m->get_allowCollisions(), GxObject::NONE);
  EXPECT_EQ(m->origin->get_y(), 2);
  EXPECT_EQ(m->scrollFactor->get_x(), 0.5);

  g.set_x(10);
  // Moving the member alone makes its offset differ from the group's, so the clip rectangle has to
  // be converted to the member's own space.
  m->set_x(14);
  g.set_clipRect(math::GxRect::get(12, 0, 8, 8));
  ASSERT_NE(m->get_clipRect(), nullptr);
  EXPECT_EQ(m->get_clipRect()->x, 8);  // 12 - 14 + 10
  g.set_clipRect(nullptr);
  EXPECT_EQ(m->get_clipRect(), nullptr);

  g.kill();
  EXPECT_FALSE(m->get_alive());
  EXPECT_FALSE(m->get_exists());
  g.revive();
  EXPECT_TRUE(m->get_exists());
}

TEST_F(SpriteGroupTest, AfterDestroyOnlyTheGroupChanges) {
  GxSpriteGroup g;
  GxSprite* m = member(g, 0, 0);
  g.destroy();
  // With the inner group gone, the setters and the size getter must cope with a null group: x is
  // still stored and the width reads 0.
  EXPECT_EQ(g.group, nullptr);
  g.set_x(15);
  EXPECT_EQ(g.get_x(), 15);
  EXPECT_EQ(g.get_width(), 0);
  (void)m;
}

}  // namespace
}  // namespace gx::group
