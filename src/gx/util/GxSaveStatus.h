#pragma once

#include <string>

namespace gx::util {

// How writing a save slot ended.
enum class GxSaveStatus { SUCCESS, PENDING, ERROR };

// The value's name, and its text form "GxSaveStatus.<name>".
const char* name(GxSaveStatus v);
std::string toString(GxSaveStatus v);

}  // namespace gx::util
