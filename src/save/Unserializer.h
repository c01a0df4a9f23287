// Reads values back from the save text. Class and enumeration names found
// in the text are turned into types by a resolver.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "save/Bounds.h"
#include "value/Value.h"

namespace save {

class Resolver {
 public:
  virtual ~Resolver() = default;
  // The class or enumeration registered under the name, or null.
  virtual value::Ref<value::ClassInfo> resolveClass(std::string_view name) = 0;
  virtual value::Ref<value::EnumInfo> resolveEnum(std::string_view name) = 0;
};

// Looks names up in the program's type registry.
class DefaultResolver final : public Resolver {
 public:
  value::Ref<value::ClassInfo> resolveClass(std::string_view name) override;
  value::Ref<value::EnumInfo> resolveEnum(std::string_view name) override;
};

// Knows no names.
class NullResolver final : public Resolver {
 public:
  static std::shared_ptr<Resolver> instance();
  value::Ref<value::ClassInfo> resolveClass(std::string_view) override { return nullptr; }
  value::Ref<value::EnumInfo> resolveEnum(std::string_view) override { return nullptr; }
};

class Unserializer {
 public:
  static constexpr std::string_view BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%:";
  static std::shared_ptr<Resolver> DEFAULT_RESOLVER;

  // Bounds and kinds a reader accepts. The defaults read every kind of the
  // format; a save slot narrows them to what it may hold.
  struct Limits {
    // Values nested deeper than this (the top value is at depth 1) fail.
    int maxDepth = kMaxDepth;
    // A value larger than this, counted as kMaxTextSize counts, fails with
    // "Data too large".
    std::size_t maxSize = kMaxTextSize;
    bool allowCustom = true;     // "C"
    bool allowException = true;  // "x"
    bool allowEnums = true;      // "w", "j", "B"
    bool allowClassRefs = true;  // "A"
  };

  explicit Unserializer(std::string text);

  // Reads one value of the text with the default resolver.
  static value::Value run(std::string text);

  // Null selects NullResolver.
  void setResolver(std::shared_ptr<Resolver> r);
  void setLimits(const Limits& limits) { _limits = limits; }

  // Reads one value at the current position and leaves the position after it.
  // A value the writer could not write again within the same bounds fails
  // with the writer's error: a text may say in fewer bytes what the writer
  // spells out ("d1e5" for d100000, "+" or a bare byte for "%20", and so
  // every "R" to such a string), or repeat an object by "r" at a depth where
  // it nests too deep once written out.
  value::Value unserialize();
  std::int32_t readDigits();
  double readFloat();
  void unserializeObject(const value::Value& target);
  value::Value unserializeEnum(const value::EnumInfo& e, std::string_view constructor);

  std::size_t position() const { return _pos; }
  std::size_t length() const { return _buf.size(); }

 private:
  char at(std::size_t i) const { return i < _buf.size() ? _buf[i] : '\0'; }
  [[noreturn]] void invalidChar();
  value::Value readValue();
  // Fails as the writer fails on the value.
  void requireWritable(const value::Value& v) const;
  // The size of what was read so far with every reference expanded.
  std::size_t expanded() const { return _pos + _extra; }
  // Counts `bytes` more than the text itself holds; fails past the bound.
  void grow(std::size_t bytes);
  std::string readName();
  value::Value readDate();
  value::Value readBytes();
  value::Value readArray();
  value::Value readInstance(bool custom);
  // Appends to the object cache; `open` while the object's contents are read.
  std::size_t remember(const value::Value& v, bool open);
  // Marks a cached object complete; its text began at `start`.
  void close(std::size_t slot, std::size_t start);

  std::string _buf;
  std::size_t _pos = 0;
  std::vector<value::Value> _cache;
  std::vector<bool> _open;
  std::vector<std::size_t> _cacheSize;  // expanded size of each complete cached object
  std::vector<std::string> _scache;
  std::vector<std::size_t> _scacheSize;  // size of each string's "y" text
  std::shared_ptr<Resolver> _resolver;
  Limits _limits;
  int _depth = 0;
  std::size_t _extra = 0;
};

// Undoes the string escaping: "+" is a space, "%" and two hexadecimal digits
// one byte.
std::string unescapeString(std::string_view s);

// How many bytes of a text read from a file a message shows, and of a reason
// that repeats such messages.
inline constexpr std::size_t kShownTextLength = 40;
inline constexpr std::size_t kShownReasonLength = 200;
// A text read from a file (a name, the rest of a date) as a message shows it,
// so that the message stays one short line of plain text: each byte that is
// not printable ASCII as \xNN, and past `most` bytes cut short with "..." and
// the text's length ("... (102400 bytes)"). Printable text within the bound
// shows as it is.
std::string shownText(std::string_view text, std::size_t most = kShownTextLength);

}  // namespace save
