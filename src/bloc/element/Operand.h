#pragma once
// Operand elements: change a vector, a length, an angle or a turn rate of the
// running actor or of its current gun, at once or spread evenly over frames.
// Operators and getters are stateless single instances shared by every
// element and actor; per-actor progress lives in the state records.

#include <cstdint>
#include <optional>
#include <string_view>

#include "bloc/Expression.h"
#include "bloc/element/Element.h"

namespace bloc {
class Gun;
namespace state {
class AngleIntervalState;
class FloatState;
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

// How an element whose reference and operator objects are the usual ones
// (the vector's own length or angle; set, add or subtract) changes the vector
// directly instead of through them: `none` for any other pair.
enum class DirectOperation : std::uint8_t { none, set, add, subtract };

// ---- getters --------------------------------------------------------------

class AbstractVectorGetter {
 public:
  virtual ~AbstractVectorGetter() = default;
  virtual Vector& get(Actor& actor, Element& element) const = 0;
};

namespace element_utility {
class PositionGetter final : public AbstractVectorGetter {
 public:
  Vector& get(Actor& actor, Element& element) const override;
};
class VelocityGetter final : public AbstractVectorGetter {
 public:
  Vector& get(Actor& actor, Element& element) const override;
};
class ShotPositionGetter final : public AbstractVectorGetter {
 public:
  Vector& get(Actor& actor, Element& element) const override;
};
class ShotVelocityGetter final : public AbstractVectorGetter {
 public:
  Vector& get(Actor& actor, Element& element) const override;
};
class NullVectorGetter final : public AbstractVectorGetter {
 public:
  Vector& get(Actor& actor, Element& element) const override;
  static Vector& dummyVector();
};
}  // namespace element_utility

struct VectorGetters {
  static const element_utility::PositionGetter positionGetter;
  static const element_utility::VelocityGetter velocityGetter;
  static const element_utility::ShotPositionGetter shotPositionGetter;
  static const element_utility::ShotVelocityGetter shotVelocityGetter;
  static const element_utility::NullVectorGetter nullVectorGetter;
};

// The gun an element's shot operands work on; when the actor holds none (a
// pattern started by async outliving its shot), a scratch gun whose changes
// go nowhere.
Gun& currentGun(Actor& actor, Element& element);

class AbstractFloatGetter {
 public:
  virtual ~AbstractFloatGetter() = default;
  virtual FloatRef& get(Vector& vector) const;
};

namespace element_utility {
class LengthGetter final : public AbstractFloatGetter {
 public:
  FloatRef& get(Vector& vector) const override { return vector.lengthRef(); }
};
}  // namespace element_utility

struct FloatGetters {
  static const element_utility::LengthGetter lengthGetter;
};

class AbstractAngleGetter {
 public:
  virtual ~AbstractAngleGetter() = default;
  virtual DirectionAngleRef& get(Vector& vector) const;
};

namespace element_utility {
class AngleGetter final : public AbstractAngleGetter {
 public:
  DirectionAngleRef& get(Vector& vector) const override { return vector.angleRef(); }
};
}  // namespace element_utility

struct AngleGetters {
  static const element_utility::AngleGetter angleGetter;
};

// ---- vector family ----------------------------------------------------------

namespace vector_element {
class AbstractVectorOperator {
 public:
  virtual ~AbstractVectorOperator() = default;
  virtual void operate(Vector& target, Vector& value) const {}
};
class SetVector final : public AbstractVectorOperator {
 public:
  void operate(Vector& target, Vector& value) const override { target.set(value); }
};
class AddVector final : public AbstractVectorOperator {
 public:
  void operate(Vector& target, Vector& value) const override { target.add(value); }
};
class SubtractVector final : public AbstractVectorOperator {
 public:
  void operate(Vector& target, Vector& value) const override { target.subtract(value); }
};
struct VectorOperators {
  static const SetVector setVector;
  static const AddVector addVector;
  static const SubtractVector subtractVector;
};

class AbstractReferenceSetter {
 public:
  virtual ~AbstractReferenceSetter() = default;
  virtual void set(Vector& vector, Vector& reference) const {}
};
class AbsoluteReferenceSetter final : public AbstractReferenceSetter {
 public:
  void set(Vector& vector, Vector&) const override { vector.setAbsolute(); }
};
class RelativeReferenceSetter final : public AbstractReferenceSetter {
 public:
  void set(Vector& vector, Vector& reference) const override { vector.setRelative(reference); }
};
class NullReferenceSetter final : public AbstractReferenceSetter {};
struct ReferenceSetters {
  static const AbsoluteReferenceSetter absoluteReferenceSetter;
  static const RelativeReferenceSetter relativeReferenceSetter;
  static const NullReferenceSetter nullReferenceSetter;
};
}  // namespace vector_element

class VectorElement : public DefaultElement {
 public:
  VectorElement(ElementName name, VectorExpressionPtr valueVector, Operation operation,
                const AbstractVectorGetter& operandVectorGetter,
                const vector_element::AbstractVectorOperator& vectorOperator,
                const vector_element::AbstractReferenceSetter& referenceSetter,
                const AbstractVectorGetter& referenceVectorGetter)
      : _name(name),
        _valueVector(std::move(valueVector)),
        _operation(operation),
        _operandVectorGetter(operandVectorGetter),
        _vectorOperator(vectorOperator),
        _referenceSetter(referenceSetter),
        _referenceVectorGetter(referenceVectorGetter) {}
  ElementName name() const { return _name; }
  Operation operation() const { return _operation; }

 protected:
  const ElementName _name;
  const VectorExpressionPtr _valueVector;
  const Operation _operation;
  const AbstractVectorGetter& _operandVectorGetter;
  const vector_element::AbstractVectorOperator& _vectorOperator;
  const vector_element::AbstractReferenceSetter& _referenceSetter;
  const AbstractVectorGetter& _referenceVectorGetter;
};

class NoWaitVectorElement final : public Instant<VectorElement> {
 public:
  using Instant::Instant;
  bool run(Actor& actor) override;
};

class ContinuousVectorElement : public VectorElement {
 public:
  ContinuousVectorElement(ElementName name, VectorExpressionPtr valueVector, Operation operation,
                          const AbstractVectorGetter& operandVectorGetter,
                          const vector_element::AbstractVectorOperator& vectorOperator,
                          const vector_element::AbstractReferenceSetter& referenceSetter,
                          const AbstractVectorGetter& referenceVectorGetter, int frames)
      : VectorElement(name, std::move(valueVector), operation, operandVectorGetter, vectorOperator, referenceSetter,
                      referenceVectorGetter),
        _frameCount(frames) {}
  bool run(Actor& actor) override;
  void prepareState(StateManager& stateManager) override;
  void resetState(Actor& actor) override;
  bool containsWait() const override { return true; }
  virtual void setValue(Actor& actor, state::VectorState& state) {}
  int frameCount() const { return _frameCount; }

 protected:
  const int _frameCount;
};

class DynamicContinuousVectorElement final : public ContinuousVectorElement {
 public:
  using ContinuousVectorElement::ContinuousVectorElement;
  void setValue(Actor& actor, state::VectorState& state) override;
};

class FixedContinuousVectorElement final : public ContinuousVectorElement {
 public:
  using ContinuousVectorElement::ContinuousVectorElement;
  void setValue(Actor& actor, state::VectorState& state) override;
};

// ---- length family ----------------------------------------------------------

namespace length_element {
class AbstractFloatOperator {
 public:
  virtual ~AbstractFloatOperator() = default;
  virtual void operate(FloatRef& ref, double value) const {}
};
class SetFloatOperator final : public AbstractFloatOperator {
 public:
  void operate(FloatRef& ref, double value) const override { ref.set_value(value); }
};
class AddFloatOperator final : public AbstractFloatOperator {
 public:
  void operate(FloatRef& ref, double value) const override { ref.set_value(ref.get_value() + value); }
};
class SubtractFloatOperator final : public AbstractFloatOperator {
 public:
  void operate(FloatRef& ref, double value) const override { ref.set_value(ref.get_value() - value); }
};
struct FloatOperators {
  static const SetFloatOperator setFloat;
  static const AddFloatOperator addFloat;
  static const SubtractFloatOperator subtractFloat;
};
}  // namespace length_element

class LengthElement : public DefaultElement {
 public:
  LengthElement(ElementName name, Operation operation, NumericalExpressionPtr expression,
                const AbstractVectorGetter& vectorGetter, const AbstractFloatGetter& floatGetter,
                const length_element::AbstractFloatOperator& scalarOperator)
      : _name(name),
        _operation(operation),
        _expression(std::move(expression)),
        _vectorGetter(vectorGetter),
        _floatGetter(floatGetter),
        _scalarOperator(scalarOperator),
        _direct(directOperation(floatGetter, scalarOperator)) {}
  ElementName name() const { return _name; }
  Operation operation() const { return _operation; }

 protected:
  FloatRef& lengthRef(Actor& actor) { return _floatGetter.get(_vectorGetter.get(actor, *this)); }
  static DirectOperation directOperation(const AbstractFloatGetter& floatGetter,
                                         const length_element::AbstractFloatOperator& scalarOperator);

  const ElementName _name;
  const Operation _operation;
  const NumericalExpressionPtr _expression;
  const AbstractVectorGetter& _vectorGetter;
  const AbstractFloatGetter& _floatGetter;
  const length_element::AbstractFloatOperator& _scalarOperator;
  const DirectOperation _direct;
};

class NoWaitLengthElement final : public Instant<LengthElement> {
 public:
  using Instant::Instant;
  bool run(Actor& actor) override;

 private:
  // The run of any other than a direct change by a constant.
  bool runGeneral(Actor& actor);
};

class ContinuousLengthElement : public LengthElement {
 public:
  ContinuousLengthElement(ElementName name, Operation operation, NumericalExpressionPtr expression,
                          const AbstractVectorGetter& vectorGetter, const AbstractFloatGetter& floatGetter,
                          const length_element::AbstractFloatOperator& scalarOperator, int frameCount)
      : LengthElement(name, operation, std::move(expression), vectorGetter, floatGetter, scalarOperator),
        _frameCount(frameCount) {}
  bool run(Actor& actor) override;
  void prepareState(StateManager& stateManager) override;
  void resetState(Actor& actor) override;
  bool containsWait() const override { return true; }
  virtual double setValue(Actor& actor, state::FloatState& state) { return 0; }
  int frameCount() const { return _frameCount; }

 protected:
  const int _frameCount;
};

class DynamicContinuousLengthElement final : public ContinuousLengthElement {
 public:
  using ContinuousLengthElement::ContinuousLengthElement;
  double setValue(Actor& actor, state::FloatState& state) override;
};

class FixedContinuousLengthElement final : public ContinuousLengthElement {
 public:
  using ContinuousLengthElement::ContinuousLengthElement;
  double setValue(Actor& actor, state::FloatState& state) override;
};

// ---- angle family -----------------------------------------------------------

namespace angle_element {
class AbstractAngleChanger {
 public:
  virtual ~AbstractAngleChanger() = default;
  virtual void operate(DirectionAngleRef& ref, double value) const {}
};
class AddAngleChanger final : public AbstractAngleChanger {
 public:
  void operate(DirectionAngleRef& ref, double value) const override { ref.set_value(ref.get_value() + value); }
};
class SubtractAngleChanger final : public AbstractAngleChanger {
 public:
  void operate(DirectionAngleRef& ref, double value) const override { ref.set_value(ref.get_value() - value); }
};
// Stands for the set operation, which the set elements carry out themselves.
class AngleSetter final {};
struct AngleOperators {
  static const AngleSetter setAngle;
  static const AddAngleChanger addAngle;
  static const SubtractAngleChanger subtractAngle;
};
}  // namespace angle_element

class AngleElement : public DefaultElement {
 public:
  AngleElement(ElementName name, Operation operation, const AbstractVectorGetter& vectorGetter,
               const AbstractAngleGetter& angleGetter)
      : _name(name), _operation(operation), _vectorGetter(vectorGetter), _angleGetter(angleGetter) {}
  ElementName name() const { return _name; }
  Operation operation() const { return _operation; }

 protected:
  DirectionAngleRef& angleRef(Actor& actor) { return _angleGetter.get(_vectorGetter.get(actor, *this)); }

  const ElementName _name;
  const Operation _operation;
  const AbstractVectorGetter& _vectorGetter;
  const AbstractAngleGetter& _angleGetter;
};

class NoWaitSetAngleElement final : public Instant<AngleElement> {
 public:
  NoWaitSetAngleElement(ElementName name, Operation operation, NumericalExpressionPtr expression,
                        const AbstractVectorGetter& vectorGetter, const AbstractAngleGetter& angleGetter)
      : Instant(name, operation, vectorGetter, angleGetter), _expression(std::move(expression)) {}
  bool run(Actor& actor) override;

 private:
  const NumericalExpressionPtr _expression;
};

class NoWaitChangeAngleElement final : public Instant<AngleElement> {
 public:
  NoWaitChangeAngleElement(ElementName name, Operation operation, NumericalExpressionPtr expression,
                           const AbstractVectorGetter& vectorGetter, const AbstractAngleGetter& angleGetter,
                           const angle_element::AbstractAngleChanger& angleOperator)
      : Instant(name, operation, vectorGetter, angleGetter),
        _angleOperator(angleOperator),
        _expression(std::move(expression)),
        _direct(directOperation(angleGetter, angleOperator)) {}
  bool run(Actor& actor) override;

 private:
  static DirectOperation directOperation(const AbstractAngleGetter& angleGetter,
                                         const angle_element::AbstractAngleChanger& angleOperator);
  // The run of any other than a direct change by a constant.
  bool runGeneral(Actor& actor);

  const angle_element::AbstractAngleChanger& _angleOperator;
  const NumericalExpressionPtr _expression;
  const DirectOperation _direct;
};

class ContinuousChangeAngleElement : public AngleElement {
 public:
  ContinuousChangeAngleElement(ElementName name, Operation operation, NumericalExpressionPtr expression,
                               const AbstractVectorGetter& vectorGetter, const AbstractAngleGetter& angleGetter,
                               const angle_element::AbstractAngleChanger& angleOperator, int frameCount)
      : AngleElement(name, operation, vectorGetter, angleGetter),
        _angleOperator(angleOperator),
        _frameCount(frameCount),
        _expression(std::move(expression)) {}
  bool run(Actor& actor) override;
  void prepareState(StateManager& stateManager) override;
  void resetState(Actor& actor) override;
  bool containsWait() const override { return true; }
  virtual double setValue(Actor& actor, state::AngleIntervalState& state) { return 0; }
  int frameCount() const { return _frameCount; }

 protected:
  const angle_element::AbstractAngleChanger& _angleOperator;
  const int _frameCount;
  const NumericalExpressionPtr _expression;
};

class DynamicContinuousChangeAngleElement final : public ContinuousChangeAngleElement {
 public:
  DynamicContinuousChangeAngleElement(ElementName name, Operation operation, NumericalExpressionPtr expression,
                                      const AbstractVectorGetter& vectorGetter, const AbstractAngleGetter& angleGetter,
                                      int frameCount)
      : ContinuousChangeAngleElement(name, operation, std::move(expression), vectorGetter, angleGetter,
                                     angle_element::AngleOperators::addAngle, frameCount) {}
  double setValue(Actor& actor, state::AngleIntervalState& state) override;
};

class FixedContinuousChangeAngleElement final : public ContinuousChangeAngleElement {
 public:
  using ContinuousChangeAngleElement::ContinuousChangeAngleElement;
  double setValue(Actor& actor, state::AngleIntervalState& state) override;
};

// The shortest signed turn, in radians, from current to target (both radians).
double shorterTurn(double current, double target);

// ---- angular-velocity family -------------------------------------------------

namespace angular_velocity_element {
class AngularVelocityOperator {
 public:
  virtual ~AngularVelocityOperator() = default;
  virtual void operate(double& cell, double value) const {}
};
class SetAngularVelocity final : public AngularVelocityOperator {
 public:
  void operate(double& cell, double value) const override { cell = value; }
};
class AddAngularVelocity final : public AngularVelocityOperator {
 public:
  void operate(double& cell, double value) const override { cell = cell + value; }
};
class SubtractAngularVelocity final : public AngularVelocityOperator {
 public:
  void operate(double& cell, double value) const override { cell = cell - value; }
};
struct AngularVelocityOperators {
  static const SetAngularVelocity setAngularVelocity;
  static const AddAngularVelocity addAngularVelocity;
  static const SubtractAngularVelocity subtractAngularVelocity;
  static const AngularVelocityOperator& chooseAngularVelocityOperator(Operation operation);
};

class AngularVelocityGetter {
 public:
  virtual ~AngularVelocityGetter() = default;
  virtual double& get(Actor& actor, Element& element) const = 0;
};
class BearingAngularVelocityGetter final : public AngularVelocityGetter {
 public:
  double& get(Actor& actor, Element& element) const override;
};
class DirectionAngularVelocityGetter final : public AngularVelocityGetter {
 public:
  double& get(Actor& actor, Element& element) const override;
};
class ShotBearingAngularVelocityGetter final : public AngularVelocityGetter {
 public:
  double& get(Actor& actor, Element& element) const override;
};
class ShotDirectionAngularVelocityGetter final : public AngularVelocityGetter {
 public:
  double& get(Actor& actor, Element& element) const override;
};
}  // namespace angular_velocity_element

struct AngularVelocityGetters {
  static const angular_velocity_element::BearingAngularVelocityGetter bearingAngularVelocityGetter;
  static const angular_velocity_element::DirectionAngularVelocityGetter directionAngularVelocityGetter;
  static const angular_velocity_element::ShotBearingAngularVelocityGetter shotBearingAngularVelocityGetter;
  static const angular_velocity_element::ShotDirectionAngularVelocityGetter shotDirectionAngularVelocityGetter;
};

class AngularVelocityElement : public DefaultElement {
 public:
  AngularVelocityElement(ElementName name, Operation operation, NumericalExpressionPtr expression,
                         const angular_velocity_element::AngularVelocityGetter& angularVelocityGetter,
                         const angular_velocity_element::AngularVelocityOperator& op)
      : _name(name),
        _operation(operation),
        _expression(std::move(expression)),
        _angularVelocityGetter(angularVelocityGetter),
        _operator(op) {}
  ElementName name() const { return _name; }
  Operation operation() const { return _operation; }

 protected:
  const ElementName _name;
  const Operation _operation;
  const NumericalExpressionPtr _expression;
  const angular_velocity_element::AngularVelocityGetter& _angularVelocityGetter;
  const angular_velocity_element::AngularVelocityOperator& _operator;
};

class NoWaitAngularVelocityElement final : public Instant<AngularVelocityElement> {
 public:
  using Instant::Instant;
  bool run(Actor& actor) override;
};

class ContinuousAngularVelocityElement : public AngularVelocityElement {
 public:
  ContinuousAngularVelocityElement(ElementName name, Operation operation, NumericalExpressionPtr expression,
                                   const angular_velocity_element::AngularVelocityGetter& angularVelocityGetter,
                                   const angular_velocity_element::AngularVelocityOperator& op, int frameCount)
      : AngularVelocityElement(name, operation, std::move(expression), angularVelocityGetter, op),
        _frameCount(frameCount) {}
  bool run(Actor& actor) override;
  void prepareState(StateManager& stateManager) override;
  void resetState(Actor& actor) override;
  bool containsWait() const override { return true; }
  virtual double setValue(Actor& actor, state::AngleIntervalState& state) { return 0; }
  int frameCount() const { return _frameCount; }

 protected:
  const int _frameCount;
};

class DynamicContinuousAngularVelocityElement final : public ContinuousAngularVelocityElement {
 public:
  using ContinuousAngularVelocityElement::ContinuousAngularVelocityElement;
  double setValue(Actor& actor, state::AngleIntervalState& state) override;
};

class FixedContinuousAngularVelocityElement final : public ContinuousAngularVelocityElement {
 public:
  using ContinuousAngularVelocityElement::ContinuousAngularVelocityElement;
  double setValue(Actor& actor, state::AngleIntervalState& state) override;
};

}  // namespace bloc::element
