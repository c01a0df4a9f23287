/*
 * Lets the system split its wide command line and turns each argument after the first into UTF-8,
 * falling back to argv when the split fails.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "hostkit/system/CommandLine.h"
#include "hostkit/system/WideText.h"

namespace hostkit::system {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(narrow(wide[i]));
  // The array and its strings are one allocation, so a single LocalFree releases them all.
  LocalFree(wide);
  return arguments;
}

}  // namespace hostkit::system
