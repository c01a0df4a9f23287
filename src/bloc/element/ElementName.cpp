/*
 * Turns element names into text and back through one table indexed by the enum's value.
 */
#include "bloc/element/ElementName.h"

#include <array>

namespace bloc::element {

namespace {
// The order must follow the enum, as the position is the value: "wait_element" stands at 17, where
// wait_element is.
constexpr std::array<std::string_view, ELEMENT_NAME_COUNT> kNames = {
    "position_element",       "distance_element",
    "bearing_element",        "bearing_angular_velocity_element",
    "velocity_element",       "speed_element",
    "direction_element",      "direction_angular_velocity_element",
    "shot_position_element",  "shot_distance_element",
    "shot_bearing_element",   "shot_bearing_angular_velocity_element",
    "shot_velocity_element",  "shot_speed_element",
    "shot_direction_element", "shot_direction_angular_velocity_element",
    "fire_element",           "wait_element",
    "sequence_element",       "parallel_element",
    "async_element",          "endless_element",
    "loop_element",           "if_element",
    "command_element",        "vanish_element",
    "variable_element",       "shot_element",
    "event_element",          "null_element",
};
constexpr std::string_view kSuffix = "_element";
}  // namespace

std::string_view nameOf(ElementName name) { return kNames[static_cast<std::size_t>(indexOf(name))]; }

std::string_view keywordOf(ElementName name) {
  // Without this case the cut below would return "null".
  if (name == ElementName::null_element) return {};
  std::string_view n = nameOf(name);
  // "wait_element" has 12 characters; less the 8 of the suffix, "wait" is left. The view points
  // into the table's literal, so it stays valid.
  return n.substr(0, n.size() - kSuffix.size());
}

std::optional<ElementName> elementNameByName(std::string_view text) {
  // Compares the full name, so "wait" alone finds nothing.
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == text) return static_cast<ElementName>(i);
  return std::nullopt;
}

}  // namespace bloc::element
