/*
 * Copies argv without the program's name; an argc of zero gives an empty list.
 */
#include "hostkit/system/CommandLine.h"

namespace hostkit::system {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace hostkit::system
