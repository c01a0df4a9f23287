#pragma once
// Operand elements: change a vector, a length, an angle or a turn rate of the
// running actor or of its current gun, at once or spread evenly over frames.
// What an element changes is read from its keyword (ElementName: which
// vector, and which of its quantities) and how from its Operation: the one
// encoding of both, switched on where the change is made. Per-actor progress
// lives in the state records.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bloc/Actor.h"
#include "bloc/Expression.h"
#include "bloc/element/Element.h"

namespace bloc {
class Gun;
namespace state {
class ChangeState;
class CountState;
class VectorState;
}  // namespace state
}  // namespace bloc

namespace bloc::element {

enum class Operation : int { set_operation, add_operation, subtract_operation };
enum class Reference : int { absolute_reference, relative_reference };
enum class Coordinates : int { cartesian_coords, polar_coords };

// Lookups by value name ("set_operation", "relative_reference", "polar_coords").
std::optional<Operation> operationByName(std::string_view name);
std::optional<Reference> referenceByName(std::string_view name);
std::optional<Coordinates> coordinatesByName(std::string_view name);

// The gun an element's shot operands work on; when the actor holds none (a
// pattern started by async outliving its shot), a scratch gun whose changes
// go nowhere.
Gun& currentGun(Actor& actor, Element& element);

// The shortest signed turn, in radians, from current to target (both radians).
double shorterTurn(double current, double target);

// What every operand element has: its keyword and operation.
class OperandElement : public DefaultElement {
 public:
  ElementName name() const { return _name; }
  Operation operation() const { return _operation; }

 protected:
  OperandElement(ElementName name, Operation operation) : _name(name), _operation(operation) {}
  // The vector the keyword names: the actor's position or velocity, or its
  // current gun's.
  Vector& operandVector(Actor& actor);
  // The turn rate the keyword names (angular velocity family).
  double& operandRate(Actor& actor);

  const ElementName _name;
  const Operation _operation;
};

// An operand element spread over frameCount frames: frameCount + 1 steps of
// one change each, the change worked out at the first step and kept in the
// element's count record with the count.
class OverFrames {
 public:
  int frameCount() const { return _frameCount; }
  // The count's limit: frameCount + 1, the largest frame count staying the largest.
  int stepLimit() const;

 protected:
  explicit OverFrames(int frameCount) : _frameCount(frameCount) {}
  // The number of steps as a divisor.
  double steps() const { return static_cast<double>(_frameCount) + 1.0; }

  const int _frameCount;
};

// ---- vector family ----------------------------------------------------------

// Set, add or subtract a vector; set on a shot vector may first make it
// absolute or relative to the actor's own vector of the same kind.
class VectorElement : public OperandElement {
 public:
  VectorElement(ElementName name, Operation operation, VectorExpressionPtr valueVector,
                std::optional<Reference> reference)
      : OperandElement(name, operation), _valueVector(std::move(valueVector)), _reference(reference) {}
  // The reference a set makes the vector follow; none for any other change.
  std::optional<Reference> reference() const { return _reference; }

 protected:
  // Makes the vector absolute or relative as the element says.
  void applyReference(Actor& actor, Vector& target);

  const VectorExpressionPtr _valueVector;
  const std::optional<Reference> _reference;
};

class NoWaitVectorElement final : public Instant<VectorElement> {
 public:
  using Instant::Instant;

 protected:
  bool runFrame(Actor& actor) override;
};

// A set goes from where the vector stands to the value; an add or subtract
// moves by the value; both by equal steps.
class ContinuousVectorElement final : public VectorElement, public OverFrames {
 public:
  ContinuousVectorElement(ElementName name, Operation operation, VectorExpressionPtr valueVector,
                          std::optional<Reference> reference, int frames)
      : VectorElement(name, operation, std::move(valueVector), reference), OverFrames(frames) {}
  void prepareState(StateManager& stateManager) override;
  void resetState(Actor& actor) override;
  bool containsWait() const override { return true; }

 protected:
  bool runFrame(Actor& actor) override;

 private:
  void setStep(Actor& actor, Vector& target, state::VectorState& state);
};

// ---- scalar families: length, angle, turn rate --------------------------------

class ScalarElement : public OperandElement {
 public:
  ScalarElement(ElementName name, Operation operation, NumericalExpressionPtr expression)
      : OperandElement(name, operation), _expression(std::move(expression)) {}

 protected:
  double operand(Actor& actor);

  const NumericalExpressionPtr _expression;
};

// The vector's length: set, add or subtract the value.
class NoWaitLengthElement final : public Instant<ScalarElement> {
 public:
  using Instant::Instant;

 protected:
  bool runFrame(Actor& actor) override;
};

// The vector's angle, in pattern degrees: set to the value, or turned by it.
class NoWaitAngleElement final : public Instant<ScalarElement> {
 public:
  using Instant::Instant;

 protected:
  bool runFrame(Actor& actor) override;
};

// The turn rate, in pattern degrees per frame: set, add or subtract the value.
class NoWaitAngularVelocityElement final : public Instant<ScalarElement> {
 public:
  using Instant::Instant;

 protected:
  bool runFrame(Actor& actor) override;
};

// The same over frames. A set goes from where the quantity stands to the
// value (an angle by the shorter turn); an add or subtract moves by the value.
// While it holds the frame by itself, it offers its record: the frames that
// only step the change are stepped without walking the tree.
class ContinuousScalarElement : public ScalarElement, public OverFrames, public FrameChange {
 public:
  ContinuousScalarElement(ElementName name, Operation operation, NumericalExpressionPtr expression, int frames)
      : ScalarElement(name, operation, std::move(expression)), OverFrames(frames) {}
  void prepareState(StateManager& stateManager) override;
  void resetState(Actor& actor) override;
  bool containsWait() const override { return true; }
  void changeWithoutRun(Actor& actor, const double* steps) override;

  // What each step adds, worked out where the actor stands (the value read
  // now; for a set, from where the quantity stands), negated for a subtract.
  double changeOf(Actor& actor);
  // One step: the quantity moved by `step`.
  void applyStep(Actor& actor, double step);

 protected:
  // What every step adds: the first step works the change out (reading where
  // the quantity stands, for a set) and keeps it in the record, negated for
  // a subtract (adding its negation takes it away to the bit).
  double stepOf(Actor& actor, state::CountState& record);
  // One step of the family's quantity.
  template <OperandFamily Family>
  void applyStepOf(Actor& actor, double step);
  // One step of a run: the quantity moved, the count counted; while the
  // change holds the frame, it offers its record.
  template <OperandFamily Family>
  bool runStep(Actor& actor);
};

class ContinuousLengthElement final : public ContinuousScalarElement {
 public:
  using ContinuousScalarElement::ContinuousScalarElement;

 protected:
  bool runFrame(Actor& actor) override;
};

class ContinuousAngleElement final : public ContinuousScalarElement {
 public:
  using ContinuousScalarElement::ContinuousScalarElement;

 protected:
  bool runFrame(Actor& actor) override;
};

class ContinuousAngularVelocityElement final : public ContinuousScalarElement {
 public:
  using ContinuousScalarElement::ContinuousScalarElement;

 protected:
  bool runFrame(Actor& actor) override;
};

// A parallel whose children are all changes over the same frames of lengths,
// angles or turn rates: stepped as one, with one record holding one count of
// the steps and the step of each change. It runs as the parallel would: each
// change worked out at the first step, in order, where the one before it left
// the actor, then every step of each in order; all finish together. Holding
// the frame by itself, it offers its record, so that the frames that only
// step the changes are stepped without walking the tree. The parser builds
// one where a parallel fits (fits).
class ParallelChange final : public DefaultElement, public FrameChange {
 public:
  // At least two changes and at most ChangeState::kMaxChanges, each a
  // ContinuousScalarElement, all over the same frames.
  static bool fits(const std::vector<ElementPtr>& children);
  explicit ParallelChange(std::vector<ElementPtr> children);
  ~ParallelChange() override {
    for (const ElementPtr& child : elements) releaseChild(*child);
  }
  const std::vector<ElementPtr> elements;

  void prepareState(StateManager& stateManager) override;
  void resetState(Actor& actor) override;
  bool containsWait() const override { return true; }
  void setLocalShotElement(Shot& shot) override;
  void changeWithoutRun(Actor& actor, const double* steps) override;

 protected:
  bool runFrame(Actor& actor) override;
  // Looks its record up once for both.
  bool restartFrame(Actor& actor) override;

 private:
  bool runOn(Actor& actor, state::ChangeState& state);
  // The vector whose length and angle the changes move (FrameChange::polar).
  Vector& polarVector(Actor& actor) {
    return _polar == Polar::velocity ? actor.velocityVector() : actor.positionVector();
  }

  std::vector<ContinuousScalarElement*> _changes;
  // What each change moves, read here rather than from the change: a step
  // without a walk reads the tree's shared bytes no further than this.
  struct Quantity {
    OperandFamily family;
    OperandVector vector;
  };
  std::vector<Quantity> _quantities;
  // Every change moves a length or an angle of the actor's own vectors.
  bool _ownVectors = true;
  // Two changes, of the length and of the angle of the same one of the actor's
  // own vectors (the commonest motion of bullets; FrameChange::polar names the
  // vector): every step after the first moves both at once. The record keeps
  // the steps in the changes' order, the length's at _lengthStep; the offer
  // gives the length's first, then the angle's.
  std::uint8_t _lengthStep = 0;
  int _stepLimit = 0;
};

}  // namespace bloc::element
