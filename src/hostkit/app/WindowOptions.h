#pragma once
// The window options of the command line ("--window-<name>=<value>") and the window parameters
// (any other "key=value").
#include <set>
#include <string>
#include <vector>

#include "hostkit/app/WindowAttributes.h"

namespace hostkit::app {

class WindowOptions {
 public:
  // What the command line did to the window attributes.
  struct Arguments {
    // A line for each window option ignored, or taken as false (a flag neither true nor false),
    // naming the argument and why.
    std::vector<std::string> warnings;
    // The window options that set their attribute, by the name after "--window-".
    std::set<std::string> given;
  };

  // Applies the command-line arguments (without the program name) to window attributes:
  // "key=value" arguments are read (a value wrapped in single or double quotes loses them);
  // "--window-<name>=<value>" sets a window or render-context attribute, any other key goes
  // into `parameters` unless it is already there. A flag is true exactly when its value is
  // "true": any other value switches it off and counts as given (one that is not "false" gets
  // a warning). Arguments without "=", or starting with "=", are ignored; so are unknown window
  // options and values that do not fit the option (a size that is not a positive integer, a
  // number that is not an integer): the attribute keeps the value it had, and the option does
  // not count as given.
  [[nodiscard]] static Arguments parseArguments(WindowAttributes& attributes, const std::vector<std::string>& args);
};

}  // namespace hostkit::app
