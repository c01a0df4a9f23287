/*
 * Declares the two argument types behind the operand keywords, one for values with two components
 * and one for single values. Their constructors reduce the mapping and the list form to the same
 * fields, and the getters show the result. The static steps can be called without an argument
 * object and fail on content they do not accept.
 */
#pragma once
// The sixteen operand keywords: "position", "velocity", "shot_position" and
// "shot_velocity" (VectorArgument), and the length, angle and angular-velocity
// keywords of each of these subjects (ScalarArgument). Each reads a mapping of
// named attributes or a short list.

#include <optional>

#include "bloc/Expression.h"
#include "bloc/element/ElementName.h"
#include "bloc/element/Operand.h"
#include "bloc/parser/ElementArgument.h"

namespace bloc::parser {

class VectorArgument final : public ElementArgument {
 public:
  VectorArgument(element::ElementName elementName, const value::Value& content);
  element::ElementPtr createElement() const override;

  element::Operation operation() const { return _operation; }
  element::Coordinates coordinates() const { return _coords; }
  std::optional<element::Reference> reference() const { return _reference; }
  int frames() const { return _frames; }

  // The steps of the constructor.
  static element::Operation getOperation(const value::Value& v);
  // Falls back to polar coordinates, also when the attribute is absent.
  static element::Coordinates getCoordinates(const value::Value& v);
  // Gives no value unless a shot vector is combined with the set operation.
  static std::optional<element::Reference> getReference(element::ElementName elementName, const value::Value& v,
                                                        element::Operation operation);
  static element::Reference getDefaultReference(element::ElementName elementName);
  static void validateOperation(const value::Value& v);
  static void validateValues(const value::Value& values);
  static void validateContentArray(const value::Value& list);
  // Takes whole numbers from 0 up, and null as 0.
  static int validateFrames(const value::Value& v);

 private:
  element::ElementName _elementName;
  VectorExpressionPtr _vectorExpression;
  element::Operation _operation = element::Operation::add_operation;
  element::Coordinates _coords = element::Coordinates::polar_coords;
  // Empty means that a reference plays no part in this operation, not that one was forgotten; a
  // missing attribute is filled with the default for the keyword.
  std::optional<element::Reference> _reference;
  int _frames = 0;
};

class ScalarArgument final : public ElementArgument {
 public:
  ScalarArgument(element::ElementName elementName, const value::Value& content);
  element::ElementPtr createElement() const override;

  element::Operation operation() const { return _operation; }
  // The value before parsing, as number, text or whatever else stood in the content.
  const value::Value& valueAsRead() const { return _value; }
  int frames() const { return _frames; }

  static element::Operation getOperation(const value::Value& v);
  static void validateOperation(const value::Value& v);
  static void validateValue(const value::Value& v);
  static void validateContentArray(const value::Value& list);
  // More lenient than the vector version: fractions are rounded down, text is read by its leading
  // number, and large counts are capped.
  static int validateFrames(const value::Value& v);

 private:
  element::ElementName _elementName;
  element::Operation _operation = element::Operation::set_operation;
  // Checked for null alone; createElement does the parsing, so a bad expression fails there.
  value::Value _value;
  int _frames = 0;
};

}  // namespace bloc::parser
