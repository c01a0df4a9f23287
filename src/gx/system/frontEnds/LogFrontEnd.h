#pragma once
// Keeps the standard debug print as it was when the front end was made.

#include <cstdio>
#include <functional>
#include <string>

namespace gx::system::frontEnds {

struct LogFrontEnd {
  std::function<void(const std::string&)> _standardTraceFunction = [](const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
  };
};

}  // namespace gx::system::frontEnds
