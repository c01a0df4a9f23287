/*
 * Checks how two overlapping objects are pushed apart, flagged as touching and given new
 * velocities. The moved helper sets up one step of movement per object, since separation works
 * from the difference between last and current position as well as from the overlap. The pair
 * functions either correct positions or, as updateTouchingFlags does, only set flags. The combined
 * call does the horizontal pass first and the vertical pass on its result. A tilemap in the pair
 * takes over the work through its own overlap method.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "gx/GxObject.h"
#include "gx/tile/GxBaseTilemap.h"

using gx::GxObject;

namespace {

// A size w x h object that moved from (lastX, lastY) to (x, y) in its last update.
std::unique_ptr<GxObject> moved(double lastX, double lastY, double x, double y, double w = 10, double h = 10) {
  // The constructor sets last to the starting position and the setters leave it there, so x -
  // lastX and y - lastY are the movement that separation sees.
  auto o = std::make_unique<GxObject>(lastX, lastY, w, h);
  o->set_x(x);
  o->set_y(y);
  return o;
}

}  // namespace

TEST(CoreSeparate, EqualMovementsAreNeverSeparated) {
  // Both moved by (5, 3). The boxes overlap, but without relative movement there is no side to
  // push from, so not even flags are set.
  auto a = moved(0, 0, 5, 3);
  auto b = moved(3, 2, 8, 5);
  EXPECT_FALSE(GxObject::separate(a.get(), b.get()));
  EXPECT_FALSE(GxObject::updateTouchingFlags(a.get(), b.get()));
  EXPECT_EQ(a->touching | b->touching, GxObject::NONE);
  EXPECT_EQ(a->get_x(), 5);
}

TEST(CoreSeparate, FallingOntoAnImmovablePlatform) {
  for (double elasticity : {0.0, 0.5}) {
    auto platform = moved(0, 20, 0, 20, 100, 10);
    platform->set_immovable(true);
    auto box = moved(5, 8, 5, 13);  // fell 5, overlaps by 3
    box->velocity->set_y(300);
    box->elasticity = elasticity;
    // The box's bottom is at 23 and the platform's top at 20. The immovable platform takes none of
    // the push, so the box moves up the full 3, from 13 to 10. Its velocity is reversed and scaled
    // by elasticity: 300 becomes -150 at 0.5 and 0 at 0.
    EXPECT_TRUE(GxObject::separateY(box.get(), platform.get()));
    EXPECT_EQ(box->get_y(), 10);
    EXPECT_EQ(box->velocity->get_y(), -300 * elasticity);
    EXPECT_EQ(box->touching, GxObject::DOWN);
    EXPECT_EQ(platform->touching, GxObject::UP);
    EXPECT_EQ(platform->get_y(), 20);
  }
}

TEST(CoreSeparate, OverlapBeyondTheBiasIsOnlyReported) {
  auto platform = moved(0, 20, 0, 20, 100, 10);
  platform->set_immovable(true);
  auto box = moved(5, 15, 5, 16);  // moved 1, overlaps by 6 > 1 + 4
  EXPECT_FALSE(GxObject::separateY(box.get(), platform.get()));
  EXPECT_EQ(box->get_y(), 16);
  EXPECT_EQ(box->touching, GxObject::NONE);
  // The flag-only call has no such limit: it reports the contact that separateY refused, and moves
  // nothing.
  EXPECT_TRUE(GxObject::updateTouchingFlagsY(box.get(), platform.get()));
  EXPECT_EQ(box->touching, GxObject::DOWN);
  EXPECT_EQ(box->get_y(), 16);

  auto left = moved(0, 0, 1, 0);
  auto right = moved(5, 0, 5, 0);  // horizontal overlap 6 after a move of 1
  EXPECT_FALSE(GxObject::separateX(left.get(), right.get()));
  EXPECT_TRUE(GxObject::updateTouchingFlagsX(left.get(), right.get()));
  EXPECT_EQ(left->touching, GxObject::RIGHT);
  EXPECT_EQ(right->touching, GxObject::LEFT);
}

TEST(CoreSeparate, AllowedCollisionSides) {
  struct Case {
    int first, second;
    bool horizontal, vertical;
  };
  // The first object needs the side it moves towards and the second the side facing it. Moving
  // down takes FLOOR on the first and CEILING on the second, so the swapped pair in the last row
  // gives no contact.
  for (Case c :
       {Case{GxObject::ANY, GxObject::ANY, true, true}, Case{GxObject::NONE, GxObject::ANY, false, false},
        Case{GxObject::ANY, GxObject::NONE, false, false}, Case{GxObject::WALL, GxObject::ANY, true, false},
        Case{GxObject::ANY, GxObject::WALL, true, false}, Case{GxObject::FLOOR, GxObject::CEILING, false, true},
        Case{GxObject::CEILING, GxObject::FLOOR, false, false}}) {
    // Horizontal: a moves right into b.
    auto a = moved(0, 0, 3, 0);
    // Overlaps by 1, since a's right edge is at 13. Neither object moves vertically, so the result
    // of separate() comes from the horizontal pass alone.
    auto b = moved(12, 0, 12, 0);
    a->set_allowCollisions(c.first);
    b->set_allowCollisions(c.second);
    EXPECT_EQ(GxObject::separate(a.get(), b.get()), c.horizontal) << c.first << " " << c.second;
    EXPECT_EQ(a->touching != 0, c.horizontal);
    // Vertical: a moves down onto b.
    auto v = moved(0, 0, 0, 3);
    auto w = moved(0, 12, 0, 12);
    v->set_allowCollisions(c.first);
    w->set_allowCollisions(c.second);
    EXPECT_EQ(GxObject::separate(v.get(), w.get()), c.vertical) << c.first << " " << c.second;
    EXPECT_EQ(w->touching != 0, c.vertical);
  }
}

TEST(CoreSeparate, VelocityExchangeByMassAndElasticity) {
  struct Case {
    double elasticity, massA, massB, uA, uB, vA, vB;
  };
  // Masses 4 and 1 at speeds 100 and 0 end at 0 and 200 with elasticity 1. That keeps the energy
  // (4 * 100² = 1 * 200²) but not the momentum. With elasticity 0 both get the mean of those
  // results, 100.
  for (Case c : {Case{0, 1, 1, 100, -100, 0, 0}, Case{1, 1, 1, 100, -100, -100, 100}, Case{0, 4, 1, 100, 0, 100, 100},
                 Case{1, 4, 1, 100, 0, 0, 200}}) {
    auto a = moved(0, 0, 5, 0);
    auto b = moved(16, 0, 11, 0);
    a->velocity->set_x(c.uA);
    b->velocity->set_x(c.uB);
    a->mass = c.massA;
    b->mass = c.massB;
    a->elasticity = b->elasticity = c.elasticity;
    EXPECT_TRUE(GxObject::separateX(a.get(), b.get()));
    EXPECT_EQ(a->get_x(), 3);  // overlap 4, half each
    EXPECT_EQ(b->get_x(), 13);
    EXPECT_NEAR(a->velocity->get_x(), c.vA, 1e-9);
    EXPECT_NEAR(b->velocity->get_x(), c.vB, 1e-9);
    EXPECT_EQ(a->touching, GxObject::RIGHT);
    EXPECT_EQ(b->touching, GxObject::LEFT);
  }
  auto a = moved(0, 0, 5, 0);
  auto b = moved(16, 0, 11, 0);
  // With both immovable neither can give way, so the call returns false despite the overlap of 4.
  a->set_immovable(true);
  b->set_immovable(true);
  EXPECT_FALSE(GxObject::separateX(a.get(), b.get()));
}

TEST(CoreSeparate, VerticalPassUsesTheCorrectedX) {
  auto wall = moved(10, 10, 10, 10);
  wall->set_immovable(true);
  auto box = moved(0, 2, 3, 5);  // diagonal into the wall's corner
  // The x pass pushes the box back by 3, so its right edge sits at 10, on the wall's left edge.
  // With the old x the vertical pass would still find an overlap of 5, within the limit of 3 + 4,
  // and would lift the box to 0.
  EXPECT_TRUE(GxObject::separate(box.get(), wall.get()));
  EXPECT_EQ(box->get_x(), 0);
  EXPECT_EQ(box->get_y(), 5);  // after the horizontal push nothing overlaps vertically
  EXPECT_EQ(box->touching, GxObject::RIGHT);

  auto platform = moved(0, 20, 0, 20, 100, 10);
  platform->set_immovable(true);
  auto faller = moved(5, 8, 5, 13);
  EXPECT_TRUE(GxObject::separate(faller.get(), platform.get()));  // x pass finds nothing
  EXPECT_EQ(faller->get_y(), 10);
}

TEST(CoreSeparate, MovingPlatformCarriesWhatLandsOnIt) {
  struct Case {
    bool drag, active, moves;
    double x;
  };
  // The box is carried by the platform's own movement of 2, from 5 to 7, if it has collisonXDrag
  // set and the platform is both active and moving. Each other row switches off one condition and
  // leaves x at 5, while the vertical push still happens.
  for (Case c : {Case{true, true, true, 7}, Case{false, true, true, 5}, Case{true, false, true, 5},
                 Case{true, true, false, 5}}) {
    auto platform = moved(0, 20, 2, 20, 100, 10);
    platform->set_immovable(true);
    platform->set_active(c.active);
    platform->set_moves(c.moves);
    auto box = moved(5, 8, 5, 13);
    box->collisonXDrag = c.drag;
    EXPECT_TRUE(GxObject::separateY(box.get(), platform.get()));
    EXPECT_EQ(box->get_y(), 10);
    EXPECT_EQ(box->get_x(), c.x);
    // The same with the arguments the other way round.
    auto platform2 = moved(0, 20, 2, 20, 100, 10);
    platform2->set_immovable(true);
    platform2->set_active(c.active);
    platform2->set_moves(c.moves);
    auto box2 = moved(5, 8, 5, 13);
    box2->collisonXDrag = c.drag;
    // The carrying must not depend on which argument is the platform.
    EXPECT_TRUE(GxObject::separateY(platform2.get(), box2.get()));
    EXPECT_EQ(box2->get_x(), c.x);
  }
}

TEST(CoreSeparate, TilemapsTakeOverThePair) {
  struct Recording : gx::tile::GxBaseTilemap {
    GxObject* object = nullptr;
    bool flip = false;
    bool overlapsWithCallback(GxObject* o, const Processor& p, bool f, gx::math::GxPoint*) override {
      object = o;
      flip = f;
      // Returning whether a processor came along lets the true results below prove two things: the
      // pair function passed one in, and it handed the map's answer back.
      return p != nullptr;
    }
  };
  Recording map;
  auto box = moved(0, 0, 1, 1);
  EXPECT_TRUE(GxObject::separateX(&map, box.get()));
  EXPECT_EQ(map.object, box.get());
  EXPECT_FALSE(map.flip);
  // With the map second the flip flag is set, which tells the map that the pair was given in the
  // other order.
  EXPECT_TRUE(GxObject::updateTouchingFlagsY(box.get(), &map));
  EXPECT_TRUE(map.flip);

  gx::tile::GxBaseTilemap base;
  // Caught by hand so that the message can be compared. FAIL covers the case where nothing is
  // thrown.
  try {
    GxObject::separateY(box.get(), &base);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "overlapsWithCallback must be implemented");
  }
}
