/*
 * Turns a parsed operand into the element that will carry it out. In each function zero frames
 * give the element that makes its change in a single run, and any other count gives the one that
 * spreads the change over steps and keeps its progress in a record. The vector case also settles
 * which reference a set follows.
 */
#include "bloc/element/OperandFactory.h"

#include <memory>

namespace bloc::element {

ElementPtr createLengthElement(ElementName name, Operation op, NumericalExpressionPtr value, int frames) {
  if (frames == 0) return std::make_shared<NoWaitLengthElement>(name, op, std::move(value));
  return std::make_shared<ContinuousLengthElement>(name, op, std::move(value), frames);
}

ElementPtr createAngleElement(ElementName name, Operation op, NumericalExpressionPtr value, int frames) {
  if (frames == 0) return std::make_shared<NoWaitAngleElement>(name, op, std::move(value));
  return std::make_shared<ContinuousAngleElement>(name, op, std::move(value), frames);
}

ElementPtr createAngularVelocityElement(ElementName name, Operation op, NumericalExpressionPtr value, int frames) {
  if (frames == 0) return std::make_shared<NoWaitAngularVelocityElement>(name, op, std::move(value));
  return std::make_shared<ContinuousAngularVelocityElement>(name, op, std::move(value), frames);
}

ElementPtr createVectorElement(ElementName name, Operation op, VectorExpressionPtr value, int frames,
                               std::optional<Reference> reference) {
  const OperandVector which = operandVector(name);
  const bool shotVector = which == OperandVector::shot_position || which == OperandVector::shot_velocity;
  // Stays empty for an add or subtract and for the actor's own vectors, so a reference passed with
  // those is dropped. With none passed, a set of shot_velocity follows absolute_reference and a
  // set of shot_position relative_reference.
  std::optional<Reference> followed;
  if (op == Operation::set_operation && shotVector)
    followed = reference.value_or(which == OperandVector::shot_position ? Reference::relative_reference
                                                                        : Reference::absolute_reference);
  if (frames == 0) return std::make_shared<NoWaitVectorElement>(name, op, std::move(value), followed);
  return std::make_shared<ContinuousVectorElement>(name, op, std::move(value), followed, frames);
}

}  // namespace bloc::element
