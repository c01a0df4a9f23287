#pragma once
// The program's command-line arguments in UTF-8.
#include <string>
#include <vector>

namespace hostkit::system {

// The arguments after the program's name, as main() got them (`argc`, `argv`). On Windows they
// are read again from the system's wide command line: main()'s own are in the ANSI code page,
// which cannot hold every character.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace hostkit::system
