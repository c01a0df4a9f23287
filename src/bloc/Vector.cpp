#include "bloc/Vector.h"

#include <cassert>
#include <cmath>
#include <stdexcept>

#include "hostkit/memory/GxSlab.h"

namespace bloc {

namespace {
Vector* sharedDummyReference = nullptr;
Vector* sharedTemporalVector = nullptr;
hostkit::memory::GxPool<Vector>* vectorPool = nullptr;

// Makes the compiler read the number into a register on its own. The sine
// and cosine of one angle come from one call that stores them one by one;
// read back as one pair (as vectorised code would), they cannot be taken from
// the store buffer and the read waits for the stores to finish.
inline void keepInRegister(double& v) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  asm("" : "+x"(v));
#else
  (void)v;
#endif
}
}  // namespace

double angleOf(double x, double y) {
  if (std::fabs(x) < Vector::ZERO_ANGLE_EPSILON && std::fabs(y) < Vector::ZERO_ANGLE_EPSILON) return 0;
  return std::atan2(y, x);
}

namespace vector_detail {

const AbsoluteReferer Referers::absolute{};
const RelativeReferer Referers::relative{};

void AbsoluteReferer::refer(Vector& vector, Vector&, Vector& out) const {
  out._cartesianCoords = vector._cartesianCoords;
  out._polarCoords = vector._polarCoords;
  out._xUpdated = vector._xUpdated;
  out._yUpdated = vector._yUpdated;
  out._lengthUpdated = vector._lengthUpdated;
  out._angleUpdated = vector._angleUpdated;
  if (vector._weak) Vector::release(&vector);
}

void RelativeReferer::refer(Vector& vector, Vector& reference, Vector& out) const {
  reference.getAbsolute(out);
  vector.updateCartesian();
  out.updateCartesian();
  out._xUpdated = true;
  out._yUpdated = true;
  out._lengthUpdated = false;
  out._angleUpdated = false;
  out._cartesianCoords.x += vector._cartesianCoords.x;
  out._cartesianCoords.y += vector._cartesianCoords.y;
  if (vector._weak) Vector::release(&vector);
}

double VectorXReference::set_value(double value) { return _vector.set_x(value); }
double VectorXReference::get_value() { return _vector.get_x(); }
double VectorYReference::set_value(double value) { return _vector.set_y(value); }
double VectorYReference::get_value() { return _vector.get_y(); }
double VectorLengthReference::set_value(double value) { return _vector.set_length(value); }
double VectorLengthReference::get_value() { return _vector.get_length(); }
double VectorAngleReference::set_value(double value) { return _vector.set_angle(value); }
double VectorAngleReference::get_value() { return _vector.get_angle(); }

}  // namespace vector_detail

struct Vector::Extras {
  explicit Extras(Vector& v) : x(v), y(v), length(v), angle(v) {}
  Vector* reference = sharedDummyReference;
  vector_detail::VectorXReference x;
  vector_detail::VectorYReference y;
  vector_detail::VectorLengthReference length;
  vector_detail::VectorAngleReference angle;

  // Side by side in a slab of their own, away from the vectors.
  static void* operator new(std::size_t size) {
    return hostkit::memory::GxSlab::allocateShared(hostkit::memory::SlabFamily::VectorExtras, size);
  }
  static void operator delete(void* p, std::size_t size) noexcept {
    hostkit::memory::GxSlab::deallocateShared(hostkit::memory::SlabFamily::VectorExtras, p, size);
  }
};

// Its numbers and flags only: the reference and the component references
// live apart, in the extras.
static_assert(sizeof(Vector) <= 48,
              "a vector outgrows its 48 bytes: put a member few vectors use in the extras, or measure with "
              "bench_bloc_actors and bench_actor_play_frame and raise the budget");

Vector::Vector() = default;

Vector::~Vector() { delete _extras; }

Vector::Extras& Vector::extras() {
  if (!_extras) _extras = new Extras(*this);
  return *_extras;
}

Vector& Vector::reference() const { return _relative ? *_extras->reference : *sharedDummyReference; }

vector_detail::VectorXReference& Vector::xRef() { return extras().x; }
vector_detail::VectorYReference& Vector::yRef() { return extras().y; }
vector_detail::VectorLengthReference& Vector::lengthRef() { return extras().length; }
vector_detail::VectorAngleReference& Vector::angleRef() { return extras().angle; }

void Vector::computeCartesian() {
  if (!_xUpdated && !_yUpdated) {
    // Both from one angle: one call gives the sine and the cosine. The length
    // and the angle are read one by one as well: a turn and a change of speed
    // have just stored them so.
    double angle = _polarCoords.angle;
    double length = _polarCoords.length;
    keepInRegister(angle);
    keepInRegister(length);
    double cosine = std::cos(angle);
    double sine = std::sin(angle);
    keepInRegister(cosine);
    keepInRegister(sine);
    _cartesianCoords.x = length * cosine;
    _cartesianCoords.y = length * sine;
    _xUpdated = _yUpdated = true;
    return;
  }
  updateX();
  updateY();
}

void Vector::computeX() {
  _cartesianCoords.x = _polarCoords.length * std::cos(_polarCoords.angle);
  _xUpdated = true;
}

void Vector::computeY() {
  _cartesianCoords.y = _polarCoords.length * std::sin(_polarCoords.angle);
  _yUpdated = true;
}

void Vector::computeLength() {
  _polarCoords.length = std::sqrt(_cartesianCoords.x * _cartesianCoords.x + _cartesianCoords.y * _cartesianCoords.y);
  _lengthUpdated = true;
}

void Vector::computeAngle() {
  _polarCoords.angle = angleOf(_cartesianCoords.x, _cartesianCoords.y);
  _angleUpdated = true;
}

double Vector::set_x(double v) {
  _xUpdated = true;
  updateY();
  _cartesianCoords.x = v;
  _lengthUpdated = false;
  _angleUpdated = false;
  return v;
}

double Vector::set_y(double v) {
  updateX();
  _yUpdated = true;
  _lengthUpdated = false;
  _angleUpdated = false;
  _cartesianCoords.y = v;
  return v;
}

void Vector::setCartesian(double x, double y) {
  _cartesianCoords.x = x;
  _cartesianCoords.y = y;
  _xUpdated = _yUpdated = true;
  _lengthUpdated = _angleUpdated = false;
}

void Vector::setPolar(double length, double angle) {
  _polarCoords.length = length;
  _polarCoords.angle = angle;
  _lengthUpdated = _angleUpdated = true;
  _xUpdated = _yUpdated = false;
}

void Vector::subtract(Vector& other) {
  other.updateCartesian();
  updateCartesian();
  _lengthUpdated = _angleUpdated = false;
  _cartesianCoords.x -= other._cartesianCoords.x;
  _cartesianCoords.y -= other._cartesianCoords.y;
  releaseIfWeak(other);
}

void Vector::reset() {
  _cartesianCoords = {};
  _polarCoords = {};
  _xUpdated = _yUpdated = _lengthUpdated = _angleUpdated = true;
  _relative = false;
  _weak = false;
}

void Vector::setRelative(Vector& reference) {
  extras().reference = &reference;
  _relative = true;
}

void Vector::setAbsolute() { _relative = false; }

void Vector::getAbsolute(Vector& out) {
  if (_relative) {
    vector_detail::Referers::relative.refer(*this, *_extras->reference, out);
  } else {
    vector_detail::Referers::absolute.refer(*this, *sharedDummyReference, out);
  }
}

void Vector::detach() {
  getAbsolute(*sharedTemporalVector);
  setAbsolute();
  set(*sharedTemporalVector);
}

Vector* Vector::weak() {
  Vector* v = take();
  v->_weak = true;
  return v;
}

Vector* Vector::take() {
  Vector* v = vectorPool->get();
  v->_inPool = false;
  return v;
}

void Vector::release(Vector* v) {
  // A second release would let two takers share one vector; fail loudly.
  if (v->_inPool) throw std::logic_error("Vector released twice");
  v->reset();
  v->_inPool = true;
  vectorPool->putUnsafe(v);
}

void Vector::initStatics() {
  if (vectorPool) return;
  sharedDummyReference = new Vector();
  sharedTemporalVector = new Vector();
  vectorPool = new hostkit::memory::GxPool<Vector>(1024);
  for (Vector* v : vectorPool->slots()) v->_inPool = true;
}

hostkit::memory::GxPool<Vector>& Vector::pool() { return *vectorPool; }
Vector& Vector::dummyReference() { return *sharedDummyReference; }

}  // namespace bloc
