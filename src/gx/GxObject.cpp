/*
 * Keeps a moving box in world space and pushes overlapping pairs of boxes apart. Every update
 * first saves the old position in last, then integrates speed into position; the difference
 * between the two is the displacement that the overlap tests work from. Those tests return a
 * signed depth and set the touching flags, and the separate functions turn that depth into
 * position and velocity corrections. Update has to run before the collision calls of a step,
 * because it also clears the flags they set. The points and the rectangle come from pools and go
 * back through releasePoints.
 */
#include "gx/GxObject.h"

#include <cmath>

#include "gx/math/GxVelocity.h"
#include "gx/tile/GxBaseTilemap.h"
#include "gx/util/GxPath.h"

namespace gx {

using math::GxPoint;
using math::GxRect;

namespace {

using math::GxVelocity;

// The cast is unchecked and rests on gxType alone, so KIND_TILEMAP may be set only on a real
// GxBaseTilemap. Since initVars stores KIND_OBJECT, a subclass has to set its own kind after that.
tile::GxBaseTilemap* asTilemap(GxObject* object) {
  return object->gxType == GxBasicKind::KIND_TILEMAP ? static_cast<tile::GxBaseTilemap*>(object) : nullptr;
}

// Hands the pair to a tile map among them; true when it did.
bool handToTilemap(GxObject* o1, GxObject* o2, bool (*operation)(GxObject*, GxObject*), bool& result) {
  // The return value tells whether a map took the pair, while result carries the map's answer and
  // stays unwritten otherwise. With two maps the first one handles the pair.
  if (auto* map = asTilemap(o1)) {
    result = map->overlapsWithCallback(o2, operation, false, nullptr);
    return true;
  }
  if (auto* map = asTilemap(o2)) {
    // The map becomes the receiver here, which swaps the pair, and the true marks that swap.
    result = map->overlapsWithCallback(o1, operation, true, nullptr);
    return true;
  }
  return false;
}

// Edges that merely meet do not count: a box ending at x 10 does not overlap one starting at 10.
bool strictlyOverlap(const GxRect* a, const GxRect* b) {
  return a->x + a->width > b->x && b->x + b->width > a->x && a->y + a->height > b->y && b->y + b->height > a->y;
}

}  // namespace

GxObject::GxObject(double x, double y, double width, double height) {
  _rect = GxRect::get(0, 0, 0, 0);
  _point = GxPoint::get(0, 0);
  GxObject::set_x(x);
  GxObject::set_y(y);
  GxObject::set_width(width);
  GxObject::set_height(height);
  // Has to follow the position setters, because it copies _x and _y into last; a new object so
  // starts with no displacement.
  GxObject::initVars();
}

// Covers objects that were never destroyed; after destroy the pointers are null and nothing is
// returned twice.
GxObject::~GxObject() { releasePoints(); }

const util::GxPropertyTable& GxObject::classProperties() {
  // Built once, on the first call, on top of the GxBasic table. Pointers to virtual setters still
  // dispatch to the override of the actual object.
  static const util::GxPropertyTable table =
      util::GxProperties<GxObject>(&GxBasic::classProperties())
          .number("x", &GxObject::get_x, &GxObject::set_x)
          .number("y", &GxObject::get_y, &GxObject::set_y)
          .number("width", &GxObject::get_width, &GxObject::set_width)
          .number("height", &GxObject::get_height, &GxObject::set_height)
          .number("angle", &GxObject::get_angle, &GxObject::set_angle)
          .number("moves", &GxObject::get_moves, &GxObject::set_moves)
          .number("immovable", &GxObject::get_immovable, &GxObject::set_immovable)
          .number("allowCollisions", &GxObject::get_allowCollisions, &GxObject::set_allowCollisions)
          .field("mass", &GxObject::mass)
          .field("elasticity", &GxObject::elasticity)
          .field("angularVelocity", &GxObject::angularVelocity)
          .field("angularAcceleration", &GxObject::angularAcceleration)
          .field("angularDrag", &GxObject::angularDrag)
          .field("maxAngular", &GxObject::maxAngular)
          .field("health", &GxObject::health)
          .field("touching", &GxObject::touching)
          .field("wasTouching", &GxObject::wasTouching)
          .object("scrollFactor", &GxObject::scrollFactor)
          .object("velocity", &GxObject::velocity)
          .object("acceleration", &GxObject::acceleration)
          .object("drag", &GxObject::drag)
          .object("maxVelocity", &GxObject::maxVelocity)
          .object("last", &GxObject::last);
  return table;
}

// Takes new points without returning ones already held, so it must run once per object or after
// releasePoints. The shared default replaces the member's initial pixelPerfectPosition.
void GxObject::initVars() {
  gxType = GxBasicKind::KIND_OBJECT;
  last = GxPoint::get(_x, _y);
  scrollFactor = GxPoint::get(1, 1);
  pixelPerfectPosition = defaultPixelPerfectPosition;
  velocity = GxPoint::get(0, 0);
  acceleration = GxPoint::get(0, 0);
  drag = GxPoint::get(0, 0);
  maxVelocity = GxPoint::get(10000, 10000);
}

void GxObject::releasePoints() {
  // Iterates over the addresses of the members so that each can be nulled, which makes a second
  // call harmless.
  for (GxPoint** p : {&velocity, &acceleration, &drag, &maxVelocity, &scrollFactor, &last, &_point}) {
    if (*p != nullptr) (*p)->put();
    *p = nullptr;
  }
  if (_rect != nullptr) _rect->put();
  _rect = nullptr;
}

// Afterwards last and velocity are null, so the object must not be updated or tested for overlap
// again.
void GxObject::destroy() {
  GxBasic::destroy();
  releasePoints();
}

void GxObject::update(double elapsed) {
  // Saved before the path and the motion run, so that both count towards this step's displacement.
  last->set(_x, _y);
  if (path != nullptr && path->active) path->update(elapsed);
  if (_moves) updateMotion(elapsed);
  // Contacts found after this update stay readable in touching until the next one, which moves
  // them to wasTouching.
  wasTouching = touching;
  touching = NONE;
}

// Each part takes a distance from GxVelocity::step and applies it through the virtual setters, so
// subclasses see the change. The locals vx and vy carry the speed in and back out, as the points
// expose it through accessors.
void GxObject::updateMotion(double elapsed) {
  const double turn = GxVelocity::step(angularVelocity, angularAcceleration, angularDrag, maxAngular, elapsed);
  set_angle(_angle + turn);

  double vx = velocity->get_x();
  const double dx = GxVelocity::step(vx, acceleration->get_x(), drag->get_x(), maxVelocity->get_x(), elapsed);
  velocity->set_x(vx);
  set_x(_x + dx);

  double vy = velocity->get_y();
  const double dy = GxVelocity::step(vy, acceleration->get_y(), drag->get_y(), maxVelocity->get_y(), elapsed);
  velocity->set_y(vy);
  set_y(_y + dy);
}

void GxObject::reset(double x, double y) {
  touching = NONE;
  wasTouching = NONE;
  setPosition(x, y);
  // Makes the displacement zero; otherwise a jump from 0 to 500 would be swept as 500 pixels of
  // movement. Acceleration, drag and angular velocity are kept.
  last->set(_x, _y);
  velocity->set(0, 0);
  revive();
}

// Leaves last alone, so until the next update the overlap tests treat the jump as movement.
void GxObject::setPosition(double x, double y) {
  set_x(x);
  set_y(y);
}

GxPoint* GxObject::getPosition(GxPoint* point) {
  if (point == nullptr) point = GxPoint::get();
  return point->set(_x, _y);
}

GxPoint* GxObject::getMidpoint(GxPoint* point) {
  if (point == nullptr) point = GxPoint::get();
  return point->set(_x + get_width() * 0.5, _y + get_height() * 0.5);
}

double GxObject::set_x(double value) { return _x = value; }
double GxObject::set_y(double value) { return _y = value; }
double GxObject::set_width(double value) { return _width = value; }
double GxObject::set_height(double value) { return _height = value; }
double GxObject::set_angle(double value) { return _angle = value; }
bool GxObject::set_moves(bool value) { return _moves = value; }
bool GxObject::set_immovable(bool value) { return _immovable = value; }
int GxObject::set_allowCollisions(int value) { return _allowCollisions = value; }

bool GxObject::set_solid(bool value) {
  // Replaces the whole mask, so a one-sided setting made earlier is lost.
  set_allowCollisions(value ? ANY : NONE);
  return value;
}

// Taken from the pool once and kept for the whole run. The two scratch rectangles must be
// distinct, because one overlap test fills both.
GxRect* GxObject::_firstSeparateGxRect() {
  static GxRect* rect = GxRect::get(0, 0, 0, 0);
  return rect;
}

GxRect* GxObject::_secondSeparateGxRect() {
  static GxRect* rect = GxRect::get(0, 0, 0, 0);
  return rect;
}

double GxObject::computeOverlapX(GxObject* o1, GxObject* o2, bool checkMaxOverlap) {
  double d1 = o1->_x - o1->last->get_x();
  double d2 = o2->_x - o2->last->get_x();
  // Without relative movement there is no side to push towards, so even boxes already overlapping
  // give 0.
  if (d1 == d2) return 0;
  double a1 = d1 > 0 ? d1 : -d1;
  double a2 = d2 > 0 ? d2 : -d2;
  GxRect* r1 = _firstSeparateGxRect();
  GxRect* r2 = _secondSeparateGxRect();
  // Each box is stretched to cover its old and new x, at its old y. A body that sank into the
  // floor during this step therefore does not meet the floor as a wall.
  r1->x = o1->_x - (d1 > 0 ? d1 : 0);
  r1->y = o1->last->get_y();
  r1->width = o1->get_width() + a1;
  r1->height = o1->get_height();
  r2->x = o2->_x - (d2 > 0 ? d2 : 0);
  r2->y = o2->last->get_y();
  r2->width = o2->get_width() + a2;
  r2->height = o2->get_height();
  if (!strictlyOverlap(r1, r2)) return 0;
  // A deeper overlap than both movements plus the bias was not caused by this step and is left
  // alone. A box 10 wide moving from 0 to 8 towards a resting one at 15 overlaps by 18 - 15 = 3,
  // within the limit of 8 + 0 + 4 = 12.
  double maxOverlap = checkMaxOverlap ? a1 + a2 + SEPARATE_BIAS : 0;
  if (d1 > d2) {
    double overlap = o1->_x + o1->get_width() - o2->_x;
    if ((checkMaxOverlap && overlap > maxOverlap) || !(o1->_allowCollisions & RIGHT) || !(o2->_allowCollisions & LEFT))
      return 0;
    o1->touching |= RIGHT;
    o2->touching |= LEFT;
    return overlap;
  }
  if (d1 < d2) {
    // Negative here, so subtracting it from o1 and adding it to o2 parts the pair in either
    // direction.
    double overlap = o1->_x - o2->get_width() - o2->_x;
    if ((checkMaxOverlap && -overlap > maxOverlap) || !(o1->_allowCollisions & LEFT) || !(o2->_allowCollisions & RIGHT))
      return 0;
    o1->touching |= LEFT;
    o2->touching |= RIGHT;
    return overlap;
  }
  return 0;
}

// Mirrors computeOverlapX, but takes the current x instead of the old one, so a correction made by
// separateX beforehand counts.
double GxObject::computeOverlapY(GxObject* o1, GxObject* o2, bool checkMaxOverlap) {
  double d1 = o1->_y - o1->last->get_y();
  double d2 = o2->_y - o2->last->get_y();
  if (d1 == d2) return 0;
  double a1 = d1 > 0 ? d1 : -d1;
  double a2 = d2 > 0 ? d2 : -d2;
  GxRect* r1 = _firstSeparateGxRect();
  GxRect* r2 = _secondSeparateGxRect();
  r1->x = o1->_x;
  r1->y = o1->_y - (d1 > 0 ? d1 : 0);
  r1->width = o1->get_width();
  r1->height = o1->get_height() + a1;
  r2->x = o2->_x;
  r2->y = o2->_y - (d2 > 0 ? d2 : 0);
  r2->width = o2->get_width();
  r2->height = o2->get_height() + a2;
  if (!strictlyOverlap(r1, r2)) return 0;
  double maxOverlap = checkMaxOverlap ? a1 + a2 + SEPARATE_BIAS : 0;
  if (d1 > d2) {
    double overlap = o1->_y + o1->get_height() - o2->_y;
    // Both facing sides must allow the contact. A platform allowing only UP stops a falling body,
    // yet lets one rising from below through, as that case needs its DOWN bit.
    if ((checkMaxOverlap && overlap > maxOverlap) || !(o1->_allowCollisions & DOWN) || !(o2->_allowCollisions & UP))
      return 0;
    o1->touching |= DOWN;
    o2->touching |= UP;
    return overlap;
  }
  if (d1 < d2) {
    double overlap = o1->_y - o2->get_height() - o2->_y;
    if ((checkMaxOverlap && -overlap > maxOverlap) || !(o1->_allowCollisions & UP) || !(o2->_allowCollisions & DOWN))
      return 0;
    o1->touching |= UP;
    o2->touching |= DOWN;
    return overlap;
  }
  return 0;
}

namespace {

double sign(double v) { return v > 0 ? 1.0 : -1.0; }

// Velocities after an exchange between two movable objects, by mass and elasticity.
void exchange(double u1, double u2, GxObject* o1, GxObject* o2, double& v1, double& v2) {
  // Both masses act as divisors and must be above zero. With equal masses and speeds 100 and 0, n1
  // is 0, n2 is 100 and the average 50: elasticity 0 leaves both at 50, elasticity 1 swaps the
  // speeds.
  double n1 = std::sqrt(u2 * u2 * o2->mass / o1->mass) * sign(u2);
  double n2 = std::sqrt(u1 * u1 * o1->mass / o2->mass) * sign(u1);
  double avg = (n1 + n2) * 0.5;
  v1 = avg + (n1 - avg) * o1->elasticity;
  v2 = avg + (n2 - avg) * o2->elasticity;
}

}  // namespace

bool GxObject::separateX(GxObject* o1, GxObject* o2) {
  if (o1->_immovable && o2->_immovable) return false;
  bool handed = false;
  if (handToTilemap(o1, o2, &GxObject::separateX, handed)) return handed;
  double overlap = computeOverlapX(o1, o2, true);
  if (overlap == 0) return false;
  double u1 = o1->velocity->get_x();
  double u2 = o2->velocity->get_x();
  if (!o1->_immovable && !o2->_immovable) {
    // Each movable object takes half: an overlap of 3 moves o1 by -1.5 and o2 by 1.5.
    overlap *= 0.5;
    o1->set_x(o1->_x - overlap);
    o2->set_x(o2->_x + overlap);
    double v1, v2;
    exchange(u1, u2, o1, o2, v1, v2);
    o1->velocity->set_x(v1);
    o2->velocity->set_x(v2);
  } else if (!o1->_immovable) {
    o1->set_x(o1->_x - overlap);
    // Bounces relative to the immovable partner: a speed of 200 against one at rest with
    // elasticity 0.5 becomes -100.
    o1->velocity->set_x(u2 - u1 * o1->elasticity);
  } else {
    o2->set_x(o2->_x + overlap);
    o2->velocity->set_x(u1 - u2 * o2->elasticity);
  }
  return true;
}

bool GxObject::separateY(GxObject* o1, GxObject* o2) {
  if (o1->_immovable && o2->_immovable) return false;
  bool handed = false;
  if (handToTilemap(o1, o2, &GxObject::separateY, handed)) return handed;
  double overlap = computeOverlapY(o1, o2, true);
  if (overlap == 0) return false;
  // Read before the correction, since set_y below would change the displacements.
  double d1 = o1->_y - o1->last->get_y();
  double d2 = o2->_y - o2->last->get_y();
  double u1 = o1->velocity->get_y();
  double u2 = o2->velocity->get_y();
  if (!o1->_immovable && !o2->_immovable) {
    overlap *= 0.5;
    o1->set_y(o1->_y - overlap);
    o2->set_y(o2->_y + overlap);
    double v1, v2;
    exchange(u1, u2, o1, o2, v1, v2);
    o1->velocity->set_y(v1);
    o2->velocity->set_y(v2);
  } else if (!o1->_immovable) {
    o1->set_y(o1->_y - overlap);
    o1->velocity->set_y(u2 - u1 * o1->elasticity);
    // A body that came down onto a moving immovable object is carried along by that object's x
    // displacement of this step.
    if (o1->collisonXDrag && o2->get_active() && o2->_moves && d1 > d2)
      o1->set_x(o1->_x + (o2->_x - o2->last->get_x()));
  } else {
    o2->set_y(o2->_y + overlap);
    o2->velocity->set_y(u1 - u2 * o2->elasticity);
    if (o2->collisonXDrag && o1->get_active() && o1->_moves && d1 < d2)
      o2->set_x(o2->_x + (o1->_x - o1->last->get_x()));
  }
  return true;
}

// Both results are stored first, so the y pass runs even when x already separated. The x pass must
// come first, as computeOverlapY reads the corrected x.
bool GxObject::separate(GxObject* o1, GxObject* o2) {
  bool separatedX = separateX(o1, o2);
  bool separatedY = separateY(o1, o2);
  return separatedX || separatedY;
}

// Sets flags without moving anything; immovable pairs are tested too, and the depth limit is off.
bool GxObject::updateTouchingFlagsX(GxObject* o1, GxObject* o2) {
  bool handed = false;
  if (handToTilemap(o1, o2, &GxObject::updateTouchingFlagsX, handed)) return handed;
  return computeOverlapX(o1, o2, false) != 0;
}

bool GxObject::updateTouchingFlagsY(GxObject* o1, GxObject* o2) {
  bool handed = false;
  if (handToTilemap(o1, o2, &GxObject::updateTouchingFlagsY, handed)) return handed;
  return computeOverlapY(o1, o2, false) != 0;
}

bool GxObject::updateTouchingFlags(GxObject* o1, GxObject* o2) {
  bool touchedX = updateTouchingFlagsX(o1, o2);
  bool touchedY = updateTouchingFlagsY(o1, o2);
  return touchedX || touchedY;
}

}  // namespace gx
