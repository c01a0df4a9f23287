#pragma once
// The keywords of the pattern language. The order is fixed: indices 0 to 15
// are 8 * (actor 0 / gun 1) + 4 * (position 0 / velocity 1) +
// (vector 0, length 1, angle 2, angular velocity 3).

#include <optional>
#include <string_view>

namespace bloc::element {

enum class ElementName : int {
  position_element,
  distance_element,
  bearing_element,
  bearing_angular_velocity_element,
  velocity_element,
  speed_element,
  direction_element,
  direction_angular_velocity_element,
  shot_position_element,
  shot_distance_element,
  shot_bearing_element,
  shot_bearing_angular_velocity_element,
  shot_velocity_element,
  shot_speed_element,
  shot_direction_element,
  shot_direction_angular_velocity_element,
  fire_element,
  wait_element,
  sequence_element,
  parallel_element,
  async_element,
  endless_element,
  loop_element,
  if_element,
  command_element,
  vanish_element,
  variable_element,
  shot_element,
  event_element,
  null_element,
};

constexpr int ELEMENT_NAME_COUNT = 30;

inline int indexOf(ElementName name) { return static_cast<int>(name); }

// What an operand keyword (position to shot_direction_angular_velocity) changes.
enum class OperandFamily { vector, length, angle, angular_velocity };

inline bool isOperandName(ElementName name) { return indexOf(name) < 16; }
// The family of an operand keyword.
inline OperandFamily operandFamily(ElementName name) {
  return static_cast<OperandFamily>(static_cast<unsigned>(name) % 4);
}
inline bool isVectorOperandName(ElementName name) {
  return isOperandName(name) && operandFamily(name) == OperandFamily::vector;
}
// The vector an operand keyword works on: the actor's or its gun's shot's,
// position or velocity.
enum class OperandVector { position, velocity, shot_position, shot_velocity };
inline OperandVector operandVector(ElementName name) {
  return static_cast<OperandVector>(static_cast<unsigned>(name) / 4);
}

// The value's name: the keyword followed by "_element".
std::string_view nameOf(ElementName name);
// The keyword alone ("" for null_element).
std::string_view keywordOf(ElementName name);
// The value whose name equals text exactly; empty for any other text.
std::optional<ElementName> elementNameByName(std::string_view text);

}  // namespace bloc::element
