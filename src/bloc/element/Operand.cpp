#include "bloc/element/Operand.h"

#include <cmath>
#include <limits>

#include "bloc/Actor.h"
#include "bloc/Gun.h"
#include "bloc/StateManager.h"
#include "bloc/element/Shot.h"

namespace bloc::element {

namespace {
template <typename E, std::size_t N>
std::optional<E> lookup(std::string_view name, const std::string_view (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}
constexpr std::string_view kOperationNames[] = {"set_operation", "add_operation", "subtract_operation"};
constexpr std::string_view kReferenceNames[] = {"absolute_reference", "relative_reference"};
constexpr std::string_view kCoordinatesNames[] = {"cartesian_coords", "polar_coords"};

double operand(Actor& actor, const NumericalExpressionPtr& expression) {
  return expression->evaluate(actor.expressionInterpreter());
}

// A change over `frames` frames takes frames + 1 steps; the largest frame
// count stays the largest count.
int stepCount(int frames) { return frames < std::numeric_limits<int>::max() ? frames + 1 : frames; }
double stepsOf(int frames) { return static_cast<double>(frames) + 1.0; }
}  // namespace

std::optional<Operation> operationByName(std::string_view name) { return lookup<Operation>(name, kOperationNames); }
std::optional<Reference> referenceByName(std::string_view name) { return lookup<Reference>(name, kReferenceNames); }
std::optional<Coordinates> coordinatesByName(std::string_view name) {
  return lookup<Coordinates>(name, kCoordinatesNames);
}

// ---- getters ------------------------------------------------------------------

const element_utility::PositionGetter VectorGetters::positionGetter{};
const element_utility::VelocityGetter VectorGetters::velocityGetter{};
const element_utility::ShotPositionGetter VectorGetters::shotPositionGetter{};
const element_utility::ShotVelocityGetter VectorGetters::shotVelocityGetter{};
const element_utility::NullVectorGetter VectorGetters::nullVectorGetter{};
const element_utility::LengthGetter FloatGetters::lengthGetter{};
const element_utility::AngleGetter AngleGetters::angleGetter{};

namespace {
// No firing point at all: changes land on a scratch gun and are dropped.
Gun& scratchGun() {
  static Gun* discard = new Gun();
  discard->reset();
  return *discard;
}

// What currentGun does; for an element of a class that fixes its shot element
// look-up, without a virtual call.
template <typename E>
Gun& gunOf(Actor& actor, E& element) {
  if (Gun* gun = gunFor(actor, element.getShotElement(actor))) return *gun;
  return scratchGun();
}
}  // namespace

Gun& currentGun(Actor& actor, Element& element) { return gunOf(actor, element); }

namespace element_utility {
Vector& PositionGetter::get(Actor& actor, Element&) const { return actor.get_position(); }
Vector& VelocityGetter::get(Actor& actor, Element&) const { return actor.get_velocity(); }
Vector& ShotPositionGetter::get(Actor& actor, Element& element) const {
  return currentGun(actor, element).shotPosition;
}
Vector& ShotVelocityGetter::get(Actor& actor, Element& element) const {
  return currentGun(actor, element).shotVelocity;
}
Vector& NullVectorGetter::get(Actor&, Element&) const { return dummyVector(); }
Vector& NullVectorGetter::dummyVector() {
  static Vector* dummy = new Vector();
  return *dummy;
}
}  // namespace element_utility

namespace {
// What vectorOf gives for a getter other than the actor's own vectors'.
[[gnu::noinline]] Vector& otherVectorOf(const AbstractVectorGetter& getter, Actor& actor, DefaultElement& element) {
  if (&getter == &VectorGetters::shotVelocityGetter) return gunOf(actor, element).shotVelocity;
  if (&getter == &VectorGetters::shotPositionGetter) return gunOf(actor, element).shotPosition;
  return getter.get(actor, element);
}

// What the getter gives; the usual getters without a virtual call.
inline Vector& vectorOf(const AbstractVectorGetter& getter, Actor& actor, DefaultElement& element) {
  if (&getter == &VectorGetters::velocityGetter) return actor.velocityVector();
  if (&getter == &VectorGetters::positionGetter) return actor.positionVector();
  return otherVectorOf(getter, actor, element);
}
}  // namespace

FloatRef& AbstractFloatGetter::get(Vector&) const { return *Utility::NULL_FLOAT_REF; }
DirectionAngleRef& AbstractAngleGetter::get(Vector&) const { return *Utility::NULL_DIRECTION_ANGLE_REF; }

// ---- vector family ------------------------------------------------------------

namespace vector_element {
const SetVector VectorOperators::setVector{};
const AddVector VectorOperators::addVector{};
const SubtractVector VectorOperators::subtractVector{};
const AbsoluteReferenceSetter ReferenceSetters::absoluteReferenceSetter{};
const RelativeReferenceSetter ReferenceSetters::relativeReferenceSetter{};
const NullReferenceSetter ReferenceSetters::nullReferenceSetter{};
}  // namespace vector_element

bool NoWaitVectorElement::run(Actor& actor) {
  Vector& target = vectorOf(_operandVectorGetter, actor, *this);
  _referenceSetter.set(target, _referenceVectorGetter.get(actor, *this));
  Vector& value = _valueVector->toValue(actor.expressionInterpreter());
  _vectorOperator.operate(target, value);
  return true;
}

bool ContinuousVectorElement::run(Actor& actor) {
  Vector& target = vectorOf(_operandVectorGetter, actor, *this);
  StateManager& states = actor.getStateManager();
  state::VectorState& state = states.getVectorState(*this);
  state::CountState& counter = states.getCountState(*this);
  if (counter.count == 0) _referenceSetter.set(target, _referenceVectorGetter.get(actor, *this));
  if (!state.hasValue) setValue(actor, state);
  _vectorOperator.operate(target, state.value);
  return counter.countUp();
}

void ContinuousVectorElement::prepareState(StateManager& stateManager) {
  stateManager.addCountState(*this, stepCount(_frameCount));
  stateManager.addVectorState(*this);
}

void ContinuousVectorElement::resetState(Actor& actor) {
  StateManager& states = actor.getStateManager();
  state::CountState& counter = states.getCountState(*this);
  counter.count = 0;
  counter.isCompleted = false;
  state::VectorState& state = states.getVectorState(*this);
  state.value.reset();
  state.hasValue = false;
}

namespace {

// A pooled scratch vector that goes back to the pool when it leaves scope,
// also when the expression that fills it throws.
class ScratchVector {
 public:
  ScratchVector() : _vector(Vector::take()) {}
  ~ScratchVector() { Vector::release(_vector); }
  ScratchVector(const ScratchVector&) = delete;
  ScratchVector& operator=(const ScratchVector&) = delete;
  Vector* operator->() const { return _vector; }
  Vector& operator*() const { return *_vector; }

 private:
  Vector* _vector;
};

}  // namespace

void DynamicContinuousVectorElement::setValue(Actor& actor, state::VectorState& state) {
  Vector& current = _operandVectorGetter.get(actor, *this);
  ScratchVector scratch;
  scratch->set(_valueVector->toValue(actor.expressionInterpreter()));
  scratch->subtract(current);
  scratch->set_length(scratch->get_length() / stepsOf(_frameCount));
  state.value.set(*scratch);
  state.hasValue = true;
}

void FixedContinuousVectorElement::setValue(Actor& actor, state::VectorState& state) {
  ScratchVector scratch;
  scratch->set(_valueVector->toValue(actor.expressionInterpreter()));
  scratch->set_length(scratch->get_length() / stepsOf(_frameCount));
  state.value.set(*scratch);
  state.hasValue = true;
}

// ---- length family ------------------------------------------------------------

namespace length_element {
const SetFloatOperator FloatOperators::setFloat{};
const AddFloatOperator FloatOperators::addFloat{};
const SubtractFloatOperator FloatOperators::subtractFloat{};
}  // namespace length_element

DirectOperation LengthElement::directOperation(const AbstractFloatGetter& floatGetter,
                                               const length_element::AbstractFloatOperator& scalarOperator) {
  using length_element::FloatOperators;
  if (&floatGetter != &FloatGetters::lengthGetter) return DirectOperation::none;
  if (&scalarOperator == &FloatOperators::setFloat) return DirectOperation::set;
  if (&scalarOperator == &FloatOperators::addFloat) return DirectOperation::add;
  if (&scalarOperator == &FloatOperators::subtractFloat) return DirectOperation::subtract;
  return DirectOperation::none;
}

namespace {
void changeLength(Vector& vector, DirectOperation operation, double value) {
  switch (operation) {
    case DirectOperation::set: vector.set_length(value); break;
    case DirectOperation::add: vector.set_length(vector.get_length() + value); break;
    case DirectOperation::subtract: vector.set_length(vector.get_length() - value); break;
    case DirectOperation::none: break;
  }
}
}  // namespace

// The usual case, a direct change by a constant, calls nothing that needs
// the element afterwards; the rest is out of line.
bool NoWaitLengthElement::run(Actor& actor) {
  if (_direct == DirectOperation::none || !_expression->hasConstantValue()) [[unlikely]]
    return runGeneral(actor);
  changeLength(vectorOf(_vectorGetter, actor, *this), _direct, _expression->constantValue());
  return true;
}

[[gnu::noinline]] bool NoWaitLengthElement::runGeneral(Actor& actor) {
  if (_direct == DirectOperation::none) {
    FloatRef& ref = lengthRef(actor);
    _scalarOperator.operate(ref, operand(actor, _expression));
    return true;
  }
  Vector& vector = vectorOf(_vectorGetter, actor, *this);
  changeLength(vector, _direct, operand(actor, _expression));
  return true;
}

bool ContinuousLengthElement::run(Actor& actor) {
  StateManager& states = actor.getStateManager();
  state::FloatState& state = states.getFloatState(*this);
  double step = state.value ? *state.value : setValue(actor, state);
  _scalarOperator.operate(lengthRef(actor), step);
  return states.getCountState(*this).countUp();
}

void ContinuousLengthElement::prepareState(StateManager& stateManager) {
  stateManager.addCountState(*this, stepCount(_frameCount));
  stateManager.addFloatState(*this);
}

void ContinuousLengthElement::resetState(Actor& actor) {
  StateManager& states = actor.getStateManager();
  state::CountState& counter = states.getCountState(*this);
  counter.count = 0;
  counter.isCompleted = false;
  states.getFloatState(*this).value.reset();
}

double DynamicContinuousLengthElement::setValue(Actor& actor, state::FloatState& state) {
  double current = lengthRef(actor).get_value();
  double target = operand(actor, _expression);
  double step = (target - current) / stepsOf(_frameCount);
  state.value = step;
  return step;
}

double FixedContinuousLengthElement::setValue(Actor& actor, state::FloatState& state) {
  double step = operand(actor, _expression) / stepsOf(_frameCount);
  state.value = step;
  return step;
}

// ---- angle family -------------------------------------------------------------

namespace angle_element {
const AngleSetter AngleOperators::setAngle{};
const AddAngleChanger AngleOperators::addAngle{};
const SubtractAngleChanger AngleOperators::subtractAngle{};
}  // namespace angle_element

bool NoWaitSetAngleElement::run(Actor& actor) {
  DirectionAngleRef& ref = angleRef(actor);
  ref.set_value(patternToRadians(operand(actor, _expression)));
  return true;
}

DirectOperation NoWaitChangeAngleElement::directOperation(const AbstractAngleGetter& angleGetter,
                                                          const angle_element::AbstractAngleChanger& angleOperator) {
  using angle_element::AngleOperators;
  if (&angleGetter != &AngleGetters::angleGetter) return DirectOperation::none;
  if (&angleOperator == &AngleOperators::addAngle) return DirectOperation::add;
  if (&angleOperator == &AngleOperators::subtractAngle) return DirectOperation::subtract;
  return DirectOperation::none;
}

namespace {
void turnAngle(Vector& vector, DirectOperation operation, double turn) {
  vector.set_angle(operation == DirectOperation::add ? vector.get_angle() + turn : vector.get_angle() - turn);
}
}  // namespace

// As NoWaitLengthElement::run.
bool NoWaitChangeAngleElement::run(Actor& actor) {
  if (_direct == DirectOperation::none || !_expression->hasConstantValue()) [[unlikely]]
    return runGeneral(actor);
  turnAngle(vectorOf(_vectorGetter, actor, *this), _direct, _expression->constantValue() * Utility::TO_RADIANS);
  return true;
}

[[gnu::noinline]] bool NoWaitChangeAngleElement::runGeneral(Actor& actor) {
  if (_direct == DirectOperation::none) {
    DirectionAngleRef& ref = angleRef(actor);
    _angleOperator.operate(ref, operand(actor, _expression) * Utility::TO_RADIANS);
    return true;
  }
  Vector& vector = vectorOf(_vectorGetter, actor, *this);
  turnAngle(vector, _direct, operand(actor, _expression) * Utility::TO_RADIANS);
  return true;
}

bool ContinuousChangeAngleElement::run(Actor& actor) {
  StateManager& states = actor.getStateManager();
  state::AngleIntervalState& state = states.getAngleIntervalState(*this);
  double turn = state.value ? *state.value : setValue(actor, state);
  _angleOperator.operate(angleRef(actor), turn);
  return states.getCountState(*this).countUp();
}

void ContinuousChangeAngleElement::prepareState(StateManager& stateManager) {
  stateManager.addCountState(*this, stepCount(_frameCount));
  stateManager.addAngleIntervalState(*this);
}

void ContinuousChangeAngleElement::resetState(Actor& actor) {
  StateManager& states = actor.getStateManager();
  state::CountState& counter = states.getCountState(*this);
  counter.count = 0;
  counter.isCompleted = false;
  states.getAngleIntervalState(*this).value.reset();
}

double shorterTurn(double current, double target) {
  double d = std::fmod(target - current, Utility::TWO_PI);
  if (d < -Utility::PI) {
    d += Utility::TWO_PI;
  } else if (d > Utility::PI) {
    d -= Utility::TWO_PI;
  }
  return d;
}

double DynamicContinuousChangeAngleElement::setValue(Actor& actor, state::AngleIntervalState& state) {
  double current = angleRef(actor).get_value();
  double target = operand(actor, _expression);
  double turn = shorterTurn(current, patternToRadians(target)) / stepsOf(_frameCount);
  state.value = turn;
  return turn;
}

double FixedContinuousChangeAngleElement::setValue(Actor& actor, state::AngleIntervalState& state) {
  double turn = operand(actor, _expression) * Utility::TO_RADIANS / stepsOf(_frameCount);
  state.value = turn;
  return turn;
}

// ---- angular-velocity family ----------------------------------------------------

namespace angular_velocity_element {
const SetAngularVelocity AngularVelocityOperators::setAngularVelocity{};
const AddAngularVelocity AngularVelocityOperators::addAngularVelocity{};
const SubtractAngularVelocity AngularVelocityOperators::subtractAngularVelocity{};

const AngularVelocityOperator& AngularVelocityOperators::chooseAngularVelocityOperator(Operation operation) {
  switch (operation) {
    case Operation::set_operation: return setAngularVelocity;
    case Operation::add_operation: return addAngularVelocity;
    case Operation::subtract_operation: return subtractAngularVelocity;
  }
  return setAngularVelocity;
}

double& BearingAngularVelocityGetter::get(Actor& actor, Element&) const { return actor.get_bearingAngularVelocity(); }
double& DirectionAngularVelocityGetter::get(Actor& actor, Element&) const {
  return actor.get_directionAngularVelocity();
}
double& ShotBearingAngularVelocityGetter::get(Actor& actor, Element& element) const {
  return currentGun(actor, element).shotBearingAngularVelocity;
}
double& ShotDirectionAngularVelocityGetter::get(Actor& actor, Element& element) const {
  return currentGun(actor, element).shotDirectionAngularVelocity;
}
}  // namespace angular_velocity_element

const angular_velocity_element::BearingAngularVelocityGetter AngularVelocityGetters::bearingAngularVelocityGetter{};
const angular_velocity_element::DirectionAngularVelocityGetter AngularVelocityGetters::directionAngularVelocityGetter{};
const angular_velocity_element::ShotBearingAngularVelocityGetter
    AngularVelocityGetters::shotBearingAngularVelocityGetter{};
const angular_velocity_element::ShotDirectionAngularVelocityGetter
    AngularVelocityGetters::shotDirectionAngularVelocityGetter{};

bool NoWaitAngularVelocityElement::run(Actor& actor) {
  double& cell = _angularVelocityGetter.get(actor, *this);
  _operator.operate(cell, operand(actor, _expression) * Utility::TO_RADIANS);
  return true;
}

bool ContinuousAngularVelocityElement::run(Actor& actor) {
  StateManager& states = actor.getStateManager();
  state::AngleIntervalState& state = states.getAngleIntervalState(*this);
  double step = state.value ? *state.value : setValue(actor, state);
  _operator.operate(_angularVelocityGetter.get(actor, *this), step);
  return states.getCountState(*this).countUp();
}

void ContinuousAngularVelocityElement::prepareState(StateManager& stateManager) {
  stateManager.addCountState(*this, stepCount(_frameCount));
  stateManager.addAngleIntervalState(*this);
}

void ContinuousAngularVelocityElement::resetState(Actor& actor) {
  StateManager& states = actor.getStateManager();
  state::CountState& counter = states.getCountState(*this);
  counter.count = 0;
  counter.isCompleted = false;
  states.getAngleIntervalState(*this).value.reset();
}

double DynamicContinuousAngularVelocityElement::setValue(Actor& actor, state::AngleIntervalState& state) {
  double current = _angularVelocityGetter.get(actor, *this);
  double target = operand(actor, _expression);
  double step = (target * Utility::TO_RADIANS - current) / stepsOf(_frameCount);
  state.value = step;
  return step;
}

double FixedContinuousAngularVelocityElement::setValue(Actor& actor, state::AngleIntervalState& state) {
  double step = operand(actor, _expression) * Utility::TO_RADIANS / stepsOf(_frameCount);
  state.value = step;
  return step;
}

}  // namespace bloc::element
