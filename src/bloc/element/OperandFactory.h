#pragma once
// The rule that picks an operand element's class from its keyword's family
// and its frame count, and the reference a set of a shot vector follows.

#include "bloc/Expression.h"
#include "bloc/element/Operand.h"

namespace bloc::element {

ElementPtr createLengthElement(ElementName name, Operation operation, NumericalExpressionPtr value, int frames);
ElementPtr createAngleElement(ElementName name, Operation operation, NumericalExpressionPtr value, int frames);
ElementPtr createAngularVelocityElement(ElementName name, Operation operation, NumericalExpressionPtr value,
                                        int frames);
// The reference counts only for shot_position and shot_velocity with set;
// when absent it defaults to relative for shot_position, absolute for
// shot_velocity.
ElementPtr createVectorElement(ElementName name, Operation operation, VectorExpressionPtr value, int frames,
                               std::optional<Reference> reference = std::nullopt);

}  // namespace bloc::element
