/*
 * Changes positions, velocities, a gun's shot vectors and their rates of turn, either at once or
 * spread over frames. The kinds that act at once evaluate their expression, write the target and
 * finish. The kinds over frames work out a step on their first run, keep it in a StateManager
 * record and add it on each run until the count completes; unfinished scalar changes also offer
 * their step to the actor, for changeWithoutRun to apply. ParallelChange steps several scalar
 * changes under one record, and its children must have passed fits first.
 */
#include "bloc/element/Operand.h"

#include <cmath>
#include <limits>

#include "bloc/Actor.h"
#include "bloc/Gun.h"
#include "bloc/StateManager.h"
#include "bloc/element/Shot.h"
#include "bloc/state/State.h"

namespace bloc::element {

namespace {
// Casts the position found to the enum, so a table must list its names in the order of the enum's
// values. An unknown name gives an empty result.
template <typename E, std::size_t N>
std::optional<E> lookup(std::string_view name, const std::string_view (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}
constexpr std::string_view kOperationNames[] = {"set_operation", "add_operation", "subtract_operation"};
constexpr std::string_view kReferenceNames[] = {"absolute_reference", "relative_reference"};
constexpr std::string_view kCoordinatesNames[] = {"cartesian_coords", "polar_coords"};

}  // namespace

std::optional<Operation> operationByName(std::string_view name) { return lookup<Operation>(name, kOperationNames); }
std::optional<Reference> referenceByName(std::string_view name) { return lookup<Reference>(name, kReferenceNames); }
std::optional<Coordinates> coordinatesByName(std::string_view name) {
  return lookup<Coordinates>(name, kCoordinatesNames);
}

namespace {
// No firing point at all: changes land on a scratch gun and are dropped.
Gun& scratchGun() {
  // One gun shared by the whole process, created on first use and kept until exit. It is reset on
  // each call, so a change starts from a reset gun and not from what an earlier one wrote.
  static Gun* discard = new Gun();
  discard->reset();
  return *discard;
}

// What currentGun does; for an element of a class that fixes its shot element
// look-up, without a virtual call.
template <typename E>
Gun& gunOf(Actor& actor, E& element) {
  // gunFor may give no gun; the fallback lets callers take a reference without a test of their
  // own.
  if (Gun* gun = gunFor(actor, element.getShotElement(actor))) return *gun;
  return scratchGun();
}
}  // namespace

Gun& currentGun(Actor& actor, Element& element) { return gunOf(actor, element); }

// The signed turn from current to target, at most half a turn either way. In degrees, 350 to 10
// gives -340, which is below -180 and becomes 20; 10 to 350 gives 340 and becomes -20. fmod keeps
// the sign of the difference, so one correction is enough, and an exact half turn keeps its
// direction.
double shorterTurn(double current, double target) {
  double d = std::fmod(target - current, Utility::TWO_PI);
  if (d < -Utility::PI) {
    d += Utility::TWO_PI;
  } else if (d > Utility::PI) {
    d -= Utility::TWO_PI;
  }
  return d;
}

namespace {
// The gun's vector, out of line: the actor's own vectors are the usual ones.
[[gnu::noinline]] Vector& gunVector(Actor& actor, DefaultElement& element, OperandVector which) {
  Gun& gun = gunOf(actor, element);
  return which == OperandVector::shot_position ? gun.shotPosition : gun.shotVelocity;
}
}  // namespace

// Inline: every step of a change over frames asks for it.
inline Vector& OperandElement::operandVector(Actor& actor) {
  switch (element::operandVector(_name)) {
    case OperandVector::velocity: return actor.velocityVector();
    case OperandVector::position: return actor.positionVector();
    case OperandVector::shot_position: return gunVector(actor, *this, OperandVector::shot_position);
    case OperandVector::shot_velocity: return gunVector(actor, *this, OperandVector::shot_velocity);
  }
  return actor.velocityVector();
}

// Pairs each vector with the rate that turns it: bearing for a position, direction for a velocity.
// The result is a reference, so callers change the rate by assigning to it.
double& OperandElement::operandRate(Actor& actor) {
  switch (element::operandVector(_name)) {
    case OperandVector::position: return actor.get_bearingAngularVelocity();
    case OperandVector::velocity: return actor.get_directionAngularVelocity();
    case OperandVector::shot_position: return gunOf(actor, *this).shotBearingAngularVelocity;
    case OperandVector::shot_velocity: return gunOf(actor, *this).shotDirectionAngularVelocity;
  }
  return actor.get_directionAngularVelocity();
}

int OverFrames::stepLimit() const {
  // The limit is one above the frame count, so 60 gives 61. The largest int is kept as it is,
  // because adding one would overflow.
  return _frameCount < std::numeric_limits<int>::max() ? _frameCount + 1 : _frameCount;
}

// ---- vector family ------------------------------------------------------------

void VectorElement::applyReference(Actor& actor, Vector& target) {
  // An element without a reference leaves the vector absolute or relative, as it was.
  if (!_reference) return;
  if (*_reference == Reference::absolute_reference) {
    target.setAbsolute();
  } else {
    // A shot vector follows the actor's own vector of the same kind.
    target.setRelative(element::operandVector(_name) == OperandVector::shot_position ? actor.get_position()
                                                                                     : actor.get_velocity());
  }
}

namespace {
void changeVector(Vector& target, Operation operation, Vector& value) {
  switch (operation) {
    case Operation::set_operation: target.set(value); break;
    case Operation::add_operation: target.add(value); break;
    case Operation::subtract_operation: target.subtract(value); break;
  }
}
}  // namespace

bool NoWaitVectorElement::runFrame(Actor& actor) {
  Vector& target = operandVector(actor);
  // The reference comes first, so that the value is applied to the vector as the reference leaves
  // it.
  applyReference(actor, target);
  changeVector(target, _operation, _valueVector->toValue(actor.expressionInterpreter()));
  return true;
}

bool ContinuousVectorElement::runFrame(Actor& actor) {
  Vector& target = operandVector(actor);
  StateManager& states = recordsOf(actor);
  state::VectorState& state = states.getVectorState(*this);
  state::CountState& counter = states.getCountState(*this);
  // Only a run with the count at 0 switches the reference. It must precede setStep, which for a
  // set measures the way from the target as it then stands.
  if (counter.count == 0) applyReference(actor, target);
  // The expression is evaluated once per start; later frames reuse the stored step even if its
  // variables change.
  if (!state.hasValue) setStep(actor, target, state);
  // A set moves by its step as an add does.
  if (_operation == Operation::subtract_operation) {
    target.subtract(state.value);
  } else {
    target.add(state.value);
  }
  // Counting comes after the move, so the run that finishes has moved the vector too.
  return counter.countUp();
}

void ContinuousVectorElement::prepareState(StateManager& stateManager) {
  // Both records are kept under this element's key, and runFrame looks up both without creating
  // them.
  stateManager.addCountState(*this, stepLimit());
  stateManager.addVectorState(*this);
}

void ContinuousVectorElement::resetState(Actor& actor) {
  StateManager& states = recordsOf(actor);
  states.getCountState(*this).restart();
  state::VectorState& state = states.getVectorState(*this);
  state.value.reset();
  // Makes the next run evaluate the expression again and, for a set, measure from the vector's
  // position at that time.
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

void ContinuousVectorElement::setStep(Actor& actor, Vector& target, state::VectorState& state) {
  ScratchVector scratch;
  // Works on a copy, so the subtraction and scaling below do not alter the vector that the
  // expression handed out.
  scratch->set(_valueVector->toValue(actor.expressionInterpreter()));
  // A set goes from where the vector stands.
  if (_operation == Operation::set_operation) scratch->subtract(target);
  // Shortens the vector to one frame's share without turning it: with steps() at 60, a length of
  // 120 becomes 2.
  scratch->set_length(scratch->get_length() / steps());
  state.value.set(*scratch);
  state.hasValue = true;
}

// ---- scalar families ------------------------------------------------------------

// A constant is read without the interpreter.
double ScalarElement::operand(Actor& actor) {
  NumericalExpression& expression = *_expression;
  if (expression.hasConstantValue()) return expression.constantValue();
  return expression.toActorValue(actor.expressionInterpreter());
}

bool NoWaitLengthElement::runFrame(Actor& actor) {
  Vector& vector = operandVector(actor);
  const double value = operand(actor);
  switch (_operation) {
    case Operation::set_operation: vector.set_length(value); break;
    case Operation::add_operation: vector.set_length(vector.get_length() + value); break;
    case Operation::subtract_operation: vector.set_length(vector.get_length() - value); break;
  }
  return true;
}

bool NoWaitAngleElement::runFrame(Actor& actor) {
  Vector& vector = operandVector(actor);
  const double value = operand(actor);
  switch (_operation) {
    // A set converts its value as a whole angle with patternToRadians. The other two treat it as a
    // turn and only scale it.
    case Operation::set_operation: vector.set_angle(patternToRadians(value)); break;
    case Operation::add_operation: vector.set_angle(vector.get_angle() + value * Utility::TO_RADIANS); break;
    case Operation::subtract_operation: vector.set_angle(vector.get_angle() - value * Utility::TO_RADIANS); break;
  }
  return true;
}

bool NoWaitAngularVelocityElement::runFrame(Actor& actor) {
  double& rate = operandRate(actor);
  // The conversion is a plain scale, so it serves a new rate and a difference alike.
  const double value = operand(actor) * Utility::TO_RADIANS;
  switch (_operation) {
    case Operation::set_operation: rate = value; break;
    case Operation::add_operation: rate = rate + value; break;
    case Operation::subtract_operation: rate = rate - value; break;
  }
  return true;
}

void ContinuousScalarElement::prepareState(StateManager& stateManager) {
  // The step is stored in the count record itself, so this kind needs no second record.
  stateManager.addCountState(*this, stepLimit());
}

void ContinuousScalarElement::resetState(Actor& actor) { recordsOf(actor).getCountState(*this).restart(); }

// The slow path of runStep, kept out of line because it is needed only while the record holds no
// step.
[[gnu::noinline]] double ContinuousScalarElement::stepOf(Actor& actor, state::CountState& record) {
  if (record.hasStep) return record.step;
  record.step = changeOf(actor);
  record.hasStep = true;
  return record.step;
}

// Works out the change for one frame but applies nothing and touches no record, which lets
// ParallelChange call it for children that have none. A set divides the distance still to go: from
// length 100 to 160 with steps() at 60, the step is 1. An add divides the operand itself.
double ContinuousScalarElement::changeOf(Actor& actor) {
  double step = 0;
  const bool set = _operation == Operation::set_operation;
  switch (operandFamily(_name)) {
    case OperandFamily::length:
      if (set) {
        const double current = operandVector(actor).get_length();
        step = (operand(actor) - current) / steps();
      } else {
        step = operand(actor) / steps();
      }
      break;
    case OperandFamily::angle:
      if (set) {
        const double current = operandVector(actor).get_angle();
        // A set angle goes the shorter way round, so the vector may pass through zero instead of
        // making nearly a full turn.
        step = shorterTurn(current, patternToRadians(operand(actor))) / steps();
      } else {
        step = operand(actor) * Utility::TO_RADIANS / steps();
      }
      break;
    case OperandFamily::angular_velocity:
      if (set) {
        const double current = operandRate(actor);
        step = (operand(actor) * Utility::TO_RADIANS - current) / steps();
      } else {
        step = operand(actor) * Utility::TO_RADIANS / steps();
      }
      break;
    case OperandFamily::vector: break;
  }
  // The sign is settled here, so applying a step is an addition for every operation.
  if (_operation == Operation::subtract_operation) step = -step;
  return step;
}

// Applies a frame's change without touching the count record. One step is read because runStep
// offers one.
void ContinuousScalarElement::changeWithoutRun(Actor& actor, const double* steps) { applyStep(actor, steps[0]); }

// The family is a template argument, so a run of a single change picks its branch at compile time.
template <OperandFamily Family>
inline void ContinuousScalarElement::applyStepOf(Actor& actor, double step) {
  if constexpr (Family == OperandFamily::length) {
    Vector& vector = operandVector(actor);
    vector.set_length(vector.get_length() + step);
  } else if constexpr (Family == OperandFamily::angle) {
    Vector& vector = operandVector(actor);
    vector.set_angle(vector.get_angle() + step);
  } else if constexpr (Family == OperandFamily::angular_velocity) {
    double& rate = operandRate(actor);
    rate = rate + step;
  }
}

// Picks the family at run time, for callers such as ParallelChange whose children may differ in
// family.
void ContinuousScalarElement::applyStep(Actor& actor, double step) {
  switch (operandFamily(_name)) {
    case OperandFamily::length: applyStepOf<OperandFamily::length>(actor, step); break;
    case OperandFamily::angle: applyStepOf<OperandFamily::angle>(actor, step); break;
    case OperandFamily::angular_velocity: applyStepOf<OperandFamily::angular_velocity>(actor, step); break;
    case OperandFamily::vector: break;
  }
}

template <OperandFamily Family>
inline bool ContinuousScalarElement::runStep(Actor& actor) {
  state::CountState& record = recordsOf(actor).getCountState(*this);
  // Tests the flag here, so that frames after the first avoid the call.
  const double step = record.hasStep ? record.step : stepOf(actor, record);
  applyStepOf<Family>(actor, step);
  // A finished change makes no offer; only a frame that holds has a step left to apply later.
  if (record.countUp()) return true;
  // Passes the count record together with the step, so that the actor has both the count and the
  // change of a frame.
  actor.offerIdleChange(record, *this, &record.step, 1);
  return false;
}

bool ContinuousLengthElement::runFrame(Actor& actor) { return runStep<OperandFamily::length>(actor); }

bool ContinuousAngleElement::runFrame(Actor& actor) { return runStep<OperandFamily::angle>(actor); }

bool ContinuousAngularVelocityElement::runFrame(Actor& actor) {
  return runStep<OperandFamily::angular_velocity>(actor);
}

// ---- a parallel of changes stepped as one ------------------------------------------

static_assert(state::ChangeState::kMaxChanges <= ActorLinks::kMaxIdleSteps, "an offered change copies its steps");

// Accepts from two to kMaxChanges children, each a scalar change over frames and all with the same
// frame count, since one record counts for them all. Two changes of 60 frames fit; 60 and 30 do
// not. A vector change over frames or a wait among them also rules the group out.
bool ParallelChange::fits(const std::vector<ElementPtr>& children) {
  if (children.size() < 2 || children.size() > state::ChangeState::kMaxChanges) return false;
  // -1 means no child has been seen yet, so the first one sets the count to match.
  int frames = -1;
  for (const ElementPtr& child : children) {
    auto* change = dynamic_cast<ContinuousScalarElement*>(child.get());
    if (change == nullptr || (frames >= 0 && change->frameCount() != frames)) return false;
    frames = change->frameCount();
  }
  return true;
}

ParallelChange::ParallelChange(std::vector<ElementPtr> children) : elements(std::move(children)) {
  for (const ElementPtr& child : elements) {
    // The cast throws std::bad_cast for a child of another kind, and front() below needs at least
    // one child; fits guarantees both.
    auto& change = dynamic_cast<ContinuousScalarElement&>(*child);
    _changes.push_back(&change);
    const Quantity q{operandFamily(change.name()), element::operandVector(change.name())};
    _quantities.push_back(q);
    // A single rate, or a single vector of a gun, switches this off for the whole group.
    _ownVectors = _ownVectors && q.family != OperandFamily::angular_velocity &&
                  (q.vector == OperandVector::velocity || q.vector == OperandVector::position);
  }
  _stepLimit = _changes.front()->stepLimit();
  // Two changes of different families on one of the actor's own vectors are its length and its
  // angle, which addPolar can apply in one call.
  if (_ownVectors && _quantities.size() == 2 && _quantities[0].vector == _quantities[1].vector &&
      _quantities[0].family != _quantities[1].family) {
    _polar = _quantities[0].vector == OperandVector::velocity ? Polar::velocity : Polar::position;
    // The index of the length's step; 1 - _lengthStep is then the angle's. With the angle listed
    // first, it is 1 and the angle's is 0.
    _lengthStep = _quantities[0].family == OperandFamily::length ? 0 : 1;
  }
}

bool ParallelChange::runFrame(Actor& actor) { return runOn(actor, recordsOf(actor).getChangeState(*this)); }

bool ParallelChange::restartFrame(Actor& actor) {
  // One look-up serves both the restart and the run.
  state::ChangeState& state = recordsOf(actor).getChangeState(*this);
  state.count.restart();
  return runOn(actor, state);
}

bool ParallelChange::runOn(Actor& actor, state::ChangeState& state) {
  state::CountState& count = state.count;
  // Finished and not reset since: a parallel whose children all finished runs none of them.
  if (count.isCompleted) return true;
  // As a parallel binds `shot` to its gun before its first child.
  actor.updateInterpreter(*this);
  const std::size_t n = _changes.size();
  if (!count.hasStep) {
    // Each step is applied before the next is worked out, as when children run in turn. A later
    // child that sets or reads the same vector thus sees what the earlier ones did to it in this
    // frame.
    for (std::size_t i = 0; i < n; ++i) {
      state.steps[i] = _changes[i]->changeOf(actor);
      _changes[i]->applyStep(actor, state.steps[i]);
    }
    count.hasStep = true;
  } else if (_polar != Polar::none) {
    // Later frames need no expression, so the pair can move together.
    polarVector(actor).addPolar(state.steps[_lengthStep], state.steps[1 - _lengthStep]);
  } else {
    for (std::size_t i = 0; i < n; ++i) _changes[i]->applyStep(actor, state.steps[i]);
  }
  if (count.countUp()) {
    // As a finished parallel's children are reset: the steps are worked out again at the next start.
    count.hasStep = false;
    return true;
  }
  if (_polar != Polar::none) {
    // Puts the length's step first whatever the order of the children, because changeWithoutRun
    // reads a polar pair that way.
    const double polarSteps[2] = {state.steps[_lengthStep], state.steps[1 - _lengthStep]};
    actor.offerIdleChange(count, *this, polarSteps, 2);
  } else {
    // Here the steps keep the order of the children, which changeWithoutRun relies on to match
    // step i with child i.
    actor.offerIdleChange(count, *this, state.steps, _changes.size());
  }
  return false;
}

// Expects the steps in the order runOn offered them, and leaves the count and the stored steps
// alone.
void ParallelChange::changeWithoutRun(Actor& actor, const double* steps) {
  if (_polar != Polar::none) {
    polarVector(actor).addPolar(steps[0], steps[1]);
    return;
  }
  const std::size_t n = _changes.size();
  // Rates and gun vectors have to be looked up through the child, so these groups take the general
  // road.
  if (!_ownVectors) {
    for (std::size_t i = 0; i < n; ++i) _changes[i]->applyStep(actor, steps[i]);
    return;
  }
  // The same steps as applyStep makes, on the actor's own vectors.
  for (std::size_t i = 0; i < n; ++i) {
    const Quantity q = _quantities[i];
    // _ownVectors leaves just these two vectors possible, and just length and angle as families,
    // so two-way tests are enough.
    Vector& vector = q.vector == OperandVector::velocity ? actor.velocityVector() : actor.positionVector();
    if (q.family == OperandFamily::length) {
      vector.set_length(vector.get_length() + steps[i]);
    } else {
      vector.set_angle(vector.get_angle() + steps[i]);
    }
  }
}

// Creates one record for the group and none for the children: of their methods, only changeOf and
// applyStep are used to step them, and neither reads a record.
void ParallelChange::prepareState(StateManager& stateManager) { stateManager.addChangeState(*this, _stepLimit); }

// The steps array is left as it is, since count.hasStep decides whether runOn reads it.
void ParallelChange::resetState(Actor& actor) { recordsOf(actor).getChangeState(*this).count.restart(); }

void ParallelChange::setLocalShotElement(Shot& shot) {
  DefaultElement::setLocalShotElement(shot);
  // The children need it as well, because each one finds its gun through its own shot element.
  for (const ElementPtr& child : elements) child->setLocalShotElement(shot);
}

}  // namespace bloc::element
