#pragma once
// The pattern language's 2D vector. It keeps a cartesian form (x, y) and a
// polar form (length, angle in radians from +x towards +y) with a validity flag
// per number; writing one form leaves the other stale until it is read. A
// vector is absolute or relative to a reference vector, whose absolute value is
// added whenever the absolute value of this one is asked for.

#include "hostkit/memory/GxPool.h"

namespace bloc {

class Vector;

// A readable and writable number bound to one component of a vector.
class FloatRef {
 public:
  virtual ~FloatRef() = default;
  virtual double set_value(double value) = 0;
  virtual double get_value() = 0;
};

// Like FloatRef, for an angle in radians; a separate type so that an angle
// operand can only be bound to an angle.
class DirectionAngleRef {
 public:
  virtual ~DirectionAngleRef() = default;
  virtual double set_value(double value) = 0;
  virtual double get_value() = 0;
};

class NullFloatRef final : public FloatRef {
 public:
  double set_value(double) override { return 0; }
  double get_value() override { return 0; }
};

class NullDirectionAngleRef final : public DirectionAngleRef {
 public:
  double set_value(double) override { return 0; }
  double get_value() override { return 0; }
};

namespace vector_detail {

class Referer {
 public:
  virtual ~Referer() = default;
  virtual void refer(Vector& vector, Vector& reference, Vector& out) const {}
};

class AbsoluteReferer final : public Referer {
 public:
  void refer(Vector& vector, Vector& reference, Vector& out) const override;
};

class RelativeReferer final : public Referer {
 public:
  void refer(Vector& vector, Vector& reference, Vector& out) const override;
};

struct Referers {
  static const AbsoluteReferer absolute;
  static const RelativeReferer relative;
};

class VectorValueReference {
 public:
  explicit VectorValueReference(Vector& vector) : _vector(vector) {}

 protected:
  Vector& _vector;
};

class VectorXReference final : public VectorValueReference, public FloatRef {
 public:
  using VectorValueReference::VectorValueReference;
  double set_value(double value) override;
  double get_value() override;
};

class VectorYReference final : public VectorValueReference, public FloatRef {
 public:
  using VectorValueReference::VectorValueReference;
  double set_value(double value) override;
  double get_value() override;
};

class VectorLengthReference final : public VectorValueReference, public FloatRef {
 public:
  using VectorValueReference::VectorValueReference;
  double set_value(double value) override;
  double get_value() override;
};

class VectorAngleReference final : public VectorValueReference, public DirectionAngleRef {
 public:
  using VectorValueReference::VectorValueReference;
  double set_value(double value) override;
  double get_value() override;
};

}  // namespace vector_detail

struct CartesianCoordsVector {
  double x = 0;
  double y = 0;
};

struct PolarCoordsVector {
  double length = 0;
  double angle = 0;
};

class Vector {
 public:
  Vector();
  ~Vector();
  Vector(const Vector&) = delete;
  Vector& operator=(const Vector&) = delete;

  // The readers and the length and angle writers are inline: a pattern step
  // calls them on every turn and move, and they mostly only check a flag.
  double get_x() {
    updateX();
    return _cartesianCoords.x;
  }
  double get_y() {
    updateY();
    return _cartesianCoords.y;
  }
  // Both numbers at once: when both are stale, one sine and one cosine of the
  // same angle bring them up to date (the same numbers as get_x and get_y).
  void getCartesian(double& x, double& y) {
    updateCartesian();
    x = _cartesianCoords.x;
    y = _cartesianCoords.y;
  }
  double get_length() {
    updateLength();
    return _polarCoords.length;
  }
  double get_angle() {
    updateAngle();
    return _polarCoords.angle;
  }
  double set_x(double v);
  double set_y(double v);
  double set_length(double v) {
    _lengthUpdated = true;
    updateAngle();
    _xUpdated = false;
    _yUpdated = false;
    _polarCoords.length = v;
    return v;
  }
  double set_angle(double v) {
    updateLength();
    _angleUpdated = true;
    _xUpdated = false;
    _yUpdated = false;
    _polarCoords.angle = v;
    return v;
  }

  // Lengthened by `length` and turned by `angle` at once: the same numbers as
  // set_length(get_length() + length) and set_angle(get_angle() + angle), in
  // either order.
  void addPolar(double length, double angle) {
    updateLength();
    updateAngle();
    _lengthUpdated = true;
    _angleUpdated = true;
    _xUpdated = false;
    _yUpdated = false;
    _polarCoords.length += length;
    _polarCoords.angle += angle;
  }

  void setCartesian(double x, double y);
  void setPolar(double length, double angle);
  // Copies other's stored numbers and flags (stale or not); keeps this
  // vector's referer, reference and weak mark. A weak other is released.
  void set(Vector& other) {
    _cartesianCoords = other._cartesianCoords;
    _polarCoords = other._polarCoords;
    _xUpdated = other._xUpdated;
    _yUpdated = other._yUpdated;
    _lengthUpdated = other._lengthUpdated;
    _angleUpdated = other._angleUpdated;
    releaseIfWeak(other);
  }
  void add(Vector& other) {
    other.updateCartesian();
    updateCartesian();
    _lengthUpdated = _angleUpdated = false;
    _cartesianCoords.x += other._cartesianCoords.x;
    _cartesianCoords.y += other._cartesianCoords.y;
    releaseIfWeak(other);
  }
  void subtract(Vector& other);
  void reset();
  void setRelative(Vector& reference);
  void setAbsolute();
  // Writes the absolute value into out (another vector than this and its
  // reference chain). A weak vector is released once read.
  void getAbsolute(Vector& out);
  // Keeps the absolute value and stops following the reference.
  void detach();

  bool isRelative() const { return _relative; }
  bool isWeak() const { return _weak; }
  Vector& reference() const;
  bool xUpdated() const { return _xUpdated; }
  bool yUpdated() const { return _yUpdated; }
  bool lengthUpdated() const { return _lengthUpdated; }
  bool angleUpdated() const { return _angleUpdated; }
  // The stored numbers as they are, stale or not (for tests and debugging).
  const CartesianCoordsVector& storedCartesian() const { return _cartesianCoords; }
  const PolarCoordsVector& storedPolar() const { return _polarCoords; }
  // True while the vector sits in the pool (checked to catch double release).
  bool inPool() const { return _inPool; }

  // A pooled vector marked weak: the first operation that consumes it gives it
  // back to the pool.
  static Vector* weak();
  // A pooled scratch vector; its taker releases it exactly once.
  static Vector* take();
  // Resets v and puts it back into the pool.
  static void release(Vector* v);

  // Creates the shared vectors and fills the pool. Called once at start-up.
  static void initStatics();
  static hostkit::memory::GxPool<Vector>& pool();
  static Vector& dummyReference();

  static constexpr double ZERO_ANGLE_EPSILON = 1e-7;

 private:
  friend class vector_detail::AbsoluteReferer;
  friend class vector_detail::RelativeReferer;

  // Each brings its stale numbers up to date; the work is out of line.
  void updateX() {
    if (!_xUpdated) computeX();
  }
  void updateY() {
    if (!_yUpdated) computeY();
  }
  void updateLength() {
    if (!_lengthUpdated) computeLength();
  }
  void updateAngle() {
    if (!_angleUpdated) computeAngle();
  }
  void updateCartesian() {
    if (!(_xUpdated && _yUpdated)) computeCartesian();
  }
  void computeX();
  void computeY();
  void computeLength();
  void computeAngle();
  void computeCartesian();
  static void releaseIfWeak(Vector& other) {
    if (other._weak) release(&other);
  }

  // The numbers first: a step reads them, the component references below
  // are for elements that name one component.
  CartesianCoordsVector _cartesianCoords;
  PolarCoordsVector _polarCoords;
  bool _xUpdated = true;
  bool _yUpdated = true;
  bool _lengthUpdated = true;
  bool _angleUpdated = true;
  bool _weak = false;
  bool _inPool = false;
  // Follows its reference (relative) or not (absolute).
  bool _relative = false;

  // The reference and the component references, made on first use: most
  // vectors never follow another or are asked for a component, and a vector
  // without them takes 48 bytes.
  struct Extras;
  Extras* _extras = nullptr;
  Extras& extras();

 public:
  vector_detail::VectorXReference& xRef();
  vector_detail::VectorYReference& yRef();
  vector_detail::VectorLengthReference& lengthRef();
  vector_detail::VectorAngleReference& angleRef();
};

// The angle of (x, y): 0 when both are tiny, atan2 otherwise.
double angleOf(double x, double y);

}  // namespace bloc
