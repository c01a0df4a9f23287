#pragma once
// A GxBasic with a box in world space, a rotation angle, motion that it
// integrates itself once per update, collision direction flags and the physical
// properties used by separation.
//
// Construction runs this class's own setters and initVars (C++ constructors do
// not reach overrides); a subclass that overrides them applies its own part in
// its constructor.

#include <optional>

#include "gx/GxBasic.h"
#include "gx/math/GxPoint.h"
#include "gx/math/GxRect.h"

namespace gx::util {
class GxPath;
}

namespace gx {

class GxObject : public GxBasic {
 public:
  // Direction bits, one hexadecimal digit apart.
  static constexpr int LEFT = 0x0001;
  static constexpr int RIGHT = 0x0010;
  static constexpr int UP = 0x0100;
  static constexpr int DOWN = 0x1000;
  static constexpr int NONE = 0;
  static constexpr int CEILING = UP;
  static constexpr int FLOOR = DOWN;
  static constexpr int WALL = LEFT | RIGHT;
  static constexpr int ANY = LEFT | RIGHT | UP | DOWN;
  // Extra overlap in pixels that separation still resolves.
  static constexpr double SEPARATE_BIAS = 4.0;
  // Initial pixelPerfectPosition of every new object.
  static inline bool defaultPixelPerfectPosition = false;

  explicit GxObject(double x = 0, double y = 0, double width = 0, double height = 0);
  ~GxObject() override;

  // Per-object override of the camera's pixel-perfect rendering.
  std::optional<bool> pixelPerfectRender;
  // Floor the screen position to whole pixels.
  bool pixelPerfectPosition = true;
  // The points and rectangle below are pooled and owned; destroy returns them.
  math::GxPoint* scrollFactor = nullptr;
  math::GxPoint* velocity = nullptr;
  math::GxPoint* acceleration = nullptr;
  math::GxPoint* drag = nullptr;
  math::GxPoint* maxVelocity = nullptr;
  // Position at the start of the current update.
  math::GxPoint* last = nullptr;
  double mass = 1;
  double elasticity = 0;
  double angularVelocity = 0;
  double angularAcceleration = 0;
  double angularDrag = 0;
  double maxAngular = 10000;
  double health = 1;
  int touching = NONE;
  int wasTouching = NONE;
  bool collisonXDrag = true;
  util::GxPath* path = nullptr;  // not owned

 protected:
  // Pooled scratch point of the object and of its subclasses' drawing.
  math::GxPoint* _point = nullptr;

 public:
  math::GxRect* _rect = nullptr;

  virtual void initVars();
  void update(double elapsed) override;
  void destroy() override;
  void updateMotion(double elapsed);
  // Brings the object back at (x, y) with zero velocity and clear touching flags.
  virtual void reset(double x, double y);
  virtual void setPosition(double x = 0, double y = 0);
  // Into point, or a new pooled point when null.
  math::GxPoint* getPosition(math::GxPoint* point = nullptr);
  math::GxPoint* getMidpoint(math::GxPoint* point = nullptr);
  // The position on camera (GxG.camera when null), into point or a new pooled
  // point: floored when pixelPerfectPosition, minus the camera's scroll times
  // the scroll factor.
  math::GxPoint* getScreenPosition(math::GxPoint* point = nullptr, GxCamera* camera = nullptr);
  // Whether the object's box at its screen position meets the camera's view
  // (strict comparisons; GxG.camera when null).
  virtual bool isOnScreen(GxCamera* camera = nullptr);
  // pixelPerfectRender when set, else the camera's (GxG.camera when null).
  bool isPixelPerfectRender(GxCamera* camera = nullptr);

  double get_x() const { return _x; }
  double get_y() const { return _y; }
  virtual double get_width() const { return _width; }
  virtual double get_height() const { return _height; }
  double get_angle() const { return _angle; }
  bool get_moves() const { return _moves; }
  bool get_immovable() const { return _immovable; }
  int get_allowCollisions() const { return _allowCollisions; }
  virtual double set_x(double value);
  virtual double set_y(double value);
  virtual double set_width(double value);
  virtual double set_height(double value);
  virtual double set_angle(double value);
  virtual bool set_moves(bool value);
  virtual bool set_immovable(bool value);
  virtual int set_allowCollisions(int value);
  // Write-only: true allows collisions on every side, false on none.
  virtual bool set_solid(bool value);

  // Separation of two objects along each axis (not re-entrant; main thread).
  static bool separate(GxObject* object1, GxObject* object2);
  static bool separateX(GxObject* object1, GxObject* object2);
  static bool separateY(GxObject* object1, GxObject* object2);
  static bool updateTouchingFlags(GxObject* object1, GxObject* object2);
  static bool updateTouchingFlagsX(GxObject* object1, GxObject* object2);
  static bool updateTouchingFlagsY(GxObject* object1, GxObject* object2);
  static double computeOverlapX(GxObject* object1, GxObject* object2, bool checkMaxOverlap = true);
  static double computeOverlapY(GxObject* object1, GxObject* object2, bool checkMaxOverlap = true);

  // Members by name: position, size, angle, flags, motion points and physical
  // properties; members with setters are written through them.
  static const util::GxPropertyTable& classProperties();
  const util::GxPropertyTable& propertyTable() const override { return classProperties(); }

  // Scratch rectangles of the overlap computation, shared by all objects.
  static math::GxRect* _firstSeparateGxRect();
  static math::GxRect* _secondSeparateGxRect();

 private:
  void releasePoints();

  double _x = 0;
  double _y = 0;
  double _width = 0;
  double _height = 0;
  double _angle = 0;
  bool _moves = true;
  bool _immovable = false;
  int _allowCollisions = ANY;
};

}  // namespace gx
