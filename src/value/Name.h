// Interned member names: equal texts share one entry, so names compare by
// address and carry a small dense id. Code that looks members up many times
// (the expression interpreter) interns its names once and reaches host objects
// by Name instead of by text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace value {

struct NameEntry {
  std::string text;
  std::uint32_t id;  // dense: 0, 1, 2, ... in interning order
};

class Name {
 public:
  Name() = default;  // the absent name
  explicit Name(std::string_view text) : Name(intern(text)) {}
  // Thread-safe; interned names live for the whole run.
  static Name intern(std::string_view text);

  bool isNull() const { return _entry == nullptr; }
  explicit operator bool() const { return _entry != nullptr; }
  const std::string& str() const;
  std::uint32_t id() const { return _entry->id; }
  const NameEntry* entry() const { return _entry; }

  friend bool operator==(Name a, Name b) { return a._entry == b._entry; }
  friend bool operator!=(Name a, Name b) { return a._entry != b._entry; }
  bool operator==(std::string_view text) const { return _entry && _entry->text == text; }

 private:
  explicit Name(const NameEntry* e) : _entry(e) {}
  const NameEntry* _entry = nullptr;
};

}  // namespace value

template <>
struct std::hash<value::Name> {
  std::size_t operator()(value::Name n) const noexcept { return std::hash<const void*>()(n.entry()); }
};
