#include "bloc/element/OperandFactory.h"

#include <cstddef>
#include <memory>

namespace bloc::element {

namespace {

// A getter table's row for the operand's vector: tables list them in the order of OperandVector.
std::size_t vectorOf(ElementName name) { return static_cast<std::size_t>(operandVector(name)); }

const AbstractVectorGetter& vectorGetter(ElementName name) {
  static const AbstractVectorGetter* getters[] = {&VectorGetters::positionGetter, &VectorGetters::velocityGetter,
                                                  &VectorGetters::shotPositionGetter,
                                                  &VectorGetters::shotVelocityGetter};
  return *getters[vectorOf(name)];
}

}  // namespace

ElementPtr createLengthElement(ElementName name, Operation op, NumericalExpressionPtr value, int frames) {
  using namespace length_element;
  const AbstractVectorGetter& g = vectorGetter(name);
  const AbstractFloatGetter& length = FloatGetters::lengthGetter;
  if (frames == 0) {
    const AbstractFloatOperator* ops[] = {&FloatOperators::setFloat, &FloatOperators::addFloat,
                                          &FloatOperators::subtractFloat};
    return std::make_shared<NoWaitLengthElement>(name, op, std::move(value), g, length, *ops[static_cast<int>(op)]);
  }
  if (op == Operation::set_operation)
    return std::make_shared<DynamicContinuousLengthElement>(name, op, std::move(value), g, length,
                                                            FloatOperators::addFloat, frames);
  const AbstractFloatOperator& changer = op == Operation::add_operation
                                             ? static_cast<const AbstractFloatOperator&>(FloatOperators::addFloat)
                                             : FloatOperators::subtractFloat;
  return std::make_shared<FixedContinuousLengthElement>(name, op, std::move(value), g, length, changer, frames);
}

ElementPtr createAngleElement(ElementName name, Operation op, NumericalExpressionPtr value, int frames) {
  using namespace angle_element;
  const AbstractVectorGetter& g = vectorGetter(name);
  const AbstractAngleGetter& angle = AngleGetters::angleGetter;
  const AbstractAngleChanger& changer = op == Operation::subtract_operation
                                            ? static_cast<const AbstractAngleChanger&>(AngleOperators::subtractAngle)
                                            : AngleOperators::addAngle;
  if (frames == 0) {
    if (op == Operation::set_operation)
      return std::make_shared<NoWaitSetAngleElement>(name, op, std::move(value), g, angle);
    return std::make_shared<NoWaitChangeAngleElement>(name, op, std::move(value), g, angle, changer);
  }
  if (op == Operation::set_operation)
    return std::make_shared<DynamicContinuousChangeAngleElement>(name, op, std::move(value), g, angle, frames);
  return std::make_shared<FixedContinuousChangeAngleElement>(name, op, std::move(value), g, angle, changer, frames);
}

ElementPtr createAngularVelocityElement(ElementName name, Operation op, NumericalExpressionPtr value, int frames) {
  using namespace angular_velocity_element;
  static const AngularVelocityGetter* getters[] = {&AngularVelocityGetters::bearingAngularVelocityGetter,
                                                   &AngularVelocityGetters::directionAngularVelocityGetter,
                                                   &AngularVelocityGetters::shotBearingAngularVelocityGetter,
                                                   &AngularVelocityGetters::shotDirectionAngularVelocityGetter};
  const AngularVelocityGetter& g = *getters[vectorOf(name)];
  if (frames == 0)
    return std::make_shared<NoWaitAngularVelocityElement>(name, op, std::move(value), g,
                                                          AngularVelocityOperators::chooseAngularVelocityOperator(op));
  if (op == Operation::set_operation)
    return std::make_shared<DynamicContinuousAngularVelocityElement>(
        name, op, std::move(value), g, AngularVelocityOperators::addAngularVelocity, frames);
  return std::make_shared<FixedContinuousAngularVelocityElement>(
      name, op, std::move(value), g, AngularVelocityOperators::chooseAngularVelocityOperator(op), frames);
}

ElementPtr createVectorElement(ElementName name, Operation op, VectorExpressionPtr value, int frames,
                               std::optional<Reference> reference) {
  using namespace vector_element;
  const AbstractVectorGetter& g = vectorGetter(name);
  const OperandVector which = operandVector(name);
  const bool shotVector = which == OperandVector::shot_position || which == OperandVector::shot_velocity;
  const AbstractReferenceSetter* setter = &ReferenceSetters::nullReferenceSetter;
  const AbstractVectorGetter* referenceGetter = &VectorGetters::nullVectorGetter;
  if (op == Operation::set_operation && shotVector) {
    Reference ref = reference.value_or(which == OperandVector::shot_position ? Reference::relative_reference
                                                                             : Reference::absolute_reference);
    if (ref == Reference::relative_reference) {
      setter = &ReferenceSetters::relativeReferenceSetter;
      referenceGetter = which == OperandVector::shot_position
                            ? static_cast<const AbstractVectorGetter*>(&VectorGetters::positionGetter)
                            : &VectorGetters::velocityGetter;
    } else {
      setter = &ReferenceSetters::absoluteReferenceSetter;
    }
  }
  const AbstractVectorOperator& apply =
      op == Operation::set_operation   ? static_cast<const AbstractVectorOperator&>(VectorOperators::setVector)
      : op == Operation::add_operation ? static_cast<const AbstractVectorOperator&>(VectorOperators::addVector)
                                       : VectorOperators::subtractVector;
  if (frames == 0)
    return std::make_shared<NoWaitVectorElement>(name, std::move(value), op, g, apply, *setter, *referenceGetter);
  if (op == Operation::set_operation)
    return std::make_shared<DynamicContinuousVectorElement>(name, std::move(value), op, g, VectorOperators::addVector,
                                                            *setter, *referenceGetter, frames);
  return std::make_shared<FixedContinuousVectorElement>(name, std::move(value), op, g, apply, *setter, *referenceGetter,
                                                        frames);
}

}  // namespace bloc::element
