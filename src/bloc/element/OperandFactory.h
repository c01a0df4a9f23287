#pragma once
// The rule that picks an operand element's class, operator, getters and
// reference setter from its keyword, operation and frame count.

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
