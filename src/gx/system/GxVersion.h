#pragma once
// The engine's version and its display text.

#include <string>

namespace gx::system {

class GxVersion {
 public:
  GxVersion(int major, int minor, int patch) : major(major), minor(minor), patch(patch) {}

  int major;
  int minor;
  int patch;
  // Source revision; empty in this build.
  static inline std::string sha;

  // "Gx 4.5.1", followed by "@" and the first seven characters of sha when set.
  std::string toString() const {
    // Appended piece by piece: GCC 12 warns (wrongly, -Wrestrict) about "Gx " + std::string inlined.
    std::string text = "Gx ";
    text += std::to_string(major);
    text += '.';
    text += std::to_string(minor);
    text += '.';
    text += std::to_string(patch);
    if (!sha.empty()) {
      text += '@';
      text += sha.substr(0, 7);
    }
    return text;
  }
};

}  // namespace gx::system
