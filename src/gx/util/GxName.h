#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace gx::util {

// An interned name: equal texts share one stored string, so names compare and hash
// by address. Interning is thread-safe; interned strings live for the whole run.
class GxName {
 public:
  GxName();  // the empty name
  explicit GxName(std::string_view text);
  GxName(const char* text) : GxName(std::string_view(text)) {}  // NOLINT: literals convert

  const std::string& str() const { return *_text; }
  bool empty() const { return _text->empty(); }

  friend bool operator==(GxName a, GxName b) { return a._text == b._text; }
  friend bool operator!=(GxName a, GxName b) { return a._text != b._text; }

  size_t hash() const { return std::hash<const void*>()(_text); }

 private:
  const std::string* _text;
};

}  // namespace gx::util

template <>
struct std::hash<gx::util::GxName> {
  size_t operator()(gx::util::GxName n) const noexcept { return n.hash(); }
};
