// Interned names of the expression language.
//
// Every identifier, field name and operator text that the parser reads is
// interned once, so the interpreter compares and looks up names by pointer and
// small integer id instead of hashing strings on every evaluation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace minscript {

struct SymbolEntry {
  std::string text;
  uint32_t id;
};

class Symbol {
 public:
  // The names below are interned first, in this order, so their ids are fixed
  // and the interpreter can keep their values in slots instead of a map.
  enum Fixed : uint32_t { kNull, kTrue, kFalse, kTrace, kThis, kMath, kShot, kFixedCount };

  Symbol() = default;  // the absent name
  static Symbol intern(std::string_view text);
  static Symbol fixed(Fixed which);

  bool isNull() const { return entry_ == nullptr; }
  explicit operator bool() const { return entry_ != nullptr; }
  const std::string& str() const;
  uint32_t id() const { return entry_->id; }
  const SymbolEntry* entry() const { return entry_; }

  friend bool operator==(Symbol a, Symbol b) { return a.entry_ == b.entry_; }
  friend bool operator!=(Symbol a, Symbol b) { return a.entry_ != b.entry_; }
  bool operator==(std::string_view text) const { return entry_ && entry_->text == text; }

 private:
  explicit Symbol(const SymbolEntry* e) : entry_(e) {}
  const SymbolEntry* entry_ = nullptr;
};

}  // namespace minscript

template <>
struct std::hash<minscript::Symbol> {
  std::size_t operator()(minscript::Symbol s) const noexcept {
    return std::hash<const void*>()(s.entry());
  }
};
