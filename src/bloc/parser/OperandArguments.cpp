/*
 * Reads the operand keywords in two spellings, a mapping of named attributes or a list with fixed
 * positions, and brings both to the same fields. The static steps validate or convert one
 * attribute each, and the constructors call them in order of dependence: the operation before the
 * reference, the coordinates before the vector expression. createElement passes the fields to the
 * factory functions. A vector parses its expression on construction, while a scalar keeps its
 * value raw and parses it at each createElement.
 */
#include "bloc/parser/OperandArguments.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "bloc/element/OperandFactory.h"
#include "bloc/parser/ParserUtility.h"
#include "bloc/parser/Report.h"

namespace bloc::parser {

using element::Coordinates;
using element::ElementName;
using element::Operation;
using element::Reference;
using value::Value;

namespace {

// Positions past the end read as null, so optional list items need no length test. The reference
// points into the list, or to one static null, and holds as long as the list does.
const Value& itemAt(const Value& list, std::size_t index) {
  static const Value none;
  const auto& items = list.asArray().items;
  return index < items.size() ? items[index] : none;
}

Value attribute(const Value& map, const char* name) { return map.asMap().get(Value(name)); }

// Text is let through because an operand may be written as an expression.
bool isNumberOrText(const Value& v) { return v.isNumber() || v.isString(); }

bool isShotVector(ElementName name) {
  return name == ElementName::shot_position_element || name == ElementName::shot_velocity_element;
}

// Runs a creation step; a message it raises gets the family's prefix.
template <class F>
element::ElementPtr withPrefix(const char* prefix, F&& create) {
  try {
    return create();
  } catch (const std::runtime_error& e) {
    // Exceptions of other types than runtime_error pass through without the prefix.
    fail(prefix + std::string(e.what()));
  }
}

[[noreturn]] void invalidFrames(const Value& v) {
  fail("Invalid \"frames\" attribute: " + ParserUtility::text(v) + "\nThis must be zero or a positive integer.");
}

}  // namespace

// ---- vectors ---------------------------------------------------------------

void VectorArgument::validateOperation(const Value& v) {
  // Separates an absent operation from a wrong one: null is reported as not found, the number 5 as
  // invalid.
  if (v.isNull() || ParserUtility::text(v).empty()) fail("Found no \"operation\" attribute.");
  if (!v.isString()) fail("Invalid \"operation\" attribute: " + ParserUtility::text(v));
}

Operation VectorArgument::getOperation(const Value& v) {
  // Add is the fallback for vectors, whereas ScalarArgument falls back to set; the same unknown
  // name thus acts differently in the two families.
  return ParserUtility::stringToEnum(v, "operation", element::operationByName, Operation::add_operation);
}

Coordinates VectorArgument::getCoordinates(const Value& v) {
  return ParserUtility::stringToEnum(v, "coords", element::coordinatesByName, Coordinates::polar_coords);
}

// Defined for the two shot vectors alone. getReference calls it after testing for them, so the
// fail below guards against other callers.
Reference VectorArgument::getDefaultReference(ElementName elementName) {
  if (elementName == ElementName::shot_position_element) return Reference::relative_reference;
  if (elementName == ElementName::shot_velocity_element) return Reference::absolute_reference;
  fail("VectorParser class: Reached the code which should be unreachable. Maybe a bug.");
}

std::optional<Reference> VectorArgument::getReference(ElementName elementName, const Value& v, Operation operation) {
  // Must come before the lookup: the default is an argument of that call and is worked out first,
  // so getDefaultReference would fail for "position" even with a reference written. A reference
  // given beside another operation than set is not read.
  if (!isShotVector(elementName) || operation != Operation::set_operation) return std::nullopt;
  return ParserUtility::stringToEnum(v, "reference", element::referenceByName, getDefaultReference(elementName));
}

void VectorArgument::validateValues(const Value& values) {
  if (values.isNull()) fail("Found no \"values\" attribute.");
  // isSequence is tested first because asArray needs a list. Exactly two items are accepted,
  // against the list form, which allows extra ones after its first three.
  if (!ParserUtility::isSequence(values) || values.asArray().size() != 2 || !isNumberOrText(itemAt(values, 0)) ||
      !isNumberOrText(itemAt(values, 1)))
    fail("Invalid \"values\" attribute: " + ParserUtility::text(values));
}

void VectorArgument::validateContentArray(const Value& list) {
  // The list form is operation, first value, second value, then optionally coordinates.
  if (list.asArray().size() < 3) fail("Not enough attributes.");
  validateOperation(itemAt(list, 0));
  if (!isNumberOrText(itemAt(list, 1)) || !isNumberOrText(itemAt(list, 2)))
    fail("Invalid attributes: " + ParserUtility::text(list));
}

// Absent frames mean 0. Numbers that are not whole are refused here, while
// ScalarArgument::validateFrames rounds them down.
int VectorArgument::validateFrames(const Value& v) {
  if (v.isNull()) return 0;
  if (!ParserUtility::isInt(v)) invalidFrames(v);
  int frames = static_cast<int>(v.asNumber());
  if (frames < 0) invalidFrames(v);
  return frames;
}

VectorArgument::VectorArgument(ElementName elementName, const Value& content) : _elementName(elementName) {
  if (content.isNull()) fail("Found no attributes.");
  if (ParserUtility::isMap(content)) {
    Value operation = attribute(content, "operation");
    validateOperation(operation);
    _operation = getOperation(operation);
    _coords = getCoordinates(attribute(content, "coordinates"));
    Value values = attribute(content, "values");
    validateValues(values);
    // _coords has to be settled by now, as it is handed over with the two values.
    _vectorExpression = ParserUtility::parseVectorExpression(itemAt(values, 0), itemAt(values, 1), _coords);
    _reference = getReference(elementName, attribute(content, "reference"), _operation);
    _frames = validateFrames(attribute(content, "frames"));
  } else if (ParserUtility::isSequence(content)) {
    validateContentArray(content);
    _operation = getOperation(itemAt(content, 0));
    if (content.asArray().size() >= 4) _coords = getCoordinates(itemAt(content, 3));
    _vectorExpression = ParserUtility::parseVectorExpression(itemAt(content, 1), itemAt(content, 2), _coords);
    // The list form has no place for a reference, so null is passed and the default applies. A
    // list of a set operation, 3 and 90 under shot_position gives polar coordinates, a relative
    // reference and 0 frames.
    _reference = getReference(elementName, Value(), _operation);
    _frames = 0;
  } else {
    fail("Invalid attributes. The attributes must be either a map or an array.");
  }
}

element::ElementPtr VectorArgument::createElement() const {
  return withPrefix("VectorElement.create(): ", [&] {
    // Elements from repeated calls share the parsed vector expression.
    return element::createVectorElement(_elementName, _operation, _vectorExpression, _frames, _reference);
  });
}

// ---- lengths, angles and angular velocities ---------------------------------

void ScalarArgument::validateOperation(const Value& v) { VectorArgument::validateOperation(v); }

Operation ScalarArgument::getOperation(const Value& v) {
  return ParserUtility::stringToEnum(v, "operation", element::operationByName, Operation::set_operation);
}

// Accepts whatever is not null. The type is not tested here: a value that cannot be parsed shows
// up in createElement.
void ScalarArgument::validateValue(const Value& v) {
  if (v.isNull()) fail("Found no \"value\" attribute.");
}

// The list form is operation, value, then optionally frames.
void ScalarArgument::validateContentArray(const Value& list) {
  if (list.asArray().size() < 2) fail("Not enough attributes.");
  validateOperation(itemAt(list, 0));
  validateValue(itemAt(list, 1));
}

int ScalarArgument::validateFrames(const Value& v) {
  if (v.isNull()) return 0;
  double frames;
  if (v.isNumber()) {
    frames = v.asNumber();
  } else if (v.isString()) {
    // Text is read by its leading number, so "12abc" gives 12, while "abc" has no number in front
    // and is refused.
    value::NumberPrefix prefix = value::scanNumber(v.asString());
    if (prefix.length == 0) invalidFrames(v);
    frames = prefix.value;
  } else {
    invalidFrames(v);
  }
  // Tested before rounding, so -0.5 is refused for being negative. NaN needs its own test because
  // it compares false with 0.
  if (std::isnan(frames) || frames < 0) invalidFrames(v);
  // Rounds down: 2.9 becomes 2, and 0.5 becomes 0.
  frames = std::floor(frames);
  // The limit has to be applied before the cast, since converting a double outside the int range
  // is undefined. 3000000000 and infinity both end as 2147483647.
  if (frames > std::numeric_limits<std::int32_t>::max()) {
    Report::notice("frames " + ParserUtility::text(v) + " beyond the 32-bit range are taken as 2147483647");
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<int>(frames);
}

ScalarArgument::ScalarArgument(ElementName elementName, const Value& content) : _elementName(elementName) {
  if (content.isNull()) fail("Found no attributes.");
  if (ParserUtility::isMap(content)) {
    Value operation = attribute(content, "operation");
    validateOperation(operation);
    _operation = getOperation(operation);
    _value = attribute(content, "value");
    validateValue(_value);
    _frames = validateFrames(attribute(content, "frames"));
  } else if (ParserUtility::isSequence(content)) {
    validateContentArray(content);
    // A missing third item means 0 frames, as does a null one.
    _frames = content.asArray().size() >= 3 ? validateFrames(itemAt(content, 2)) : 0;
    _operation = getOperation(itemAt(content, 0));
    _value = itemAt(content, 1);
  } else {
    fail("Invalid attributes. The attributes must be either a map or an array.");
  }
}

element::ElementPtr ScalarArgument::createElement() const {
  // The family decides both the factory function and the prefix of its messages. Each call parses
  // _value anew, so elements do not share an expression through this argument.
  switch (element::operandFamily(_elementName)) {
    case element::OperandFamily::length:
      return withPrefix("LengthElement.create(): ", [&] {
        return element::createLengthElement(_elementName, _operation, ParserUtility::parseFloatExpression(_value),
                                            _frames);
      });
    case element::OperandFamily::angle:
      return withPrefix("AngleElementBuilder.create(): ", [&] {
        return element::createAngleElement(_elementName, _operation, ParserUtility::parseFloatExpression(_value),
                                           _frames);
      });
    case element::OperandFamily::angular_velocity:
      return withPrefix("AngleVelocityElementBulider.create(): ", [&] {
        return element::createAngularVelocityElement(_elementName, _operation,
                                                     ParserUtility::parseFloatExpression(_value), _frames);
      });
    default: fail("Invalid element. Maybe a bug.");
  }
}

}  // namespace bloc::parser
