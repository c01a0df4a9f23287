// Writes values as the compact, single-line text of the save slots: one
// letter per value kind, strings escaped and numbered so that a repeated
// string is written as a reference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "save/Bounds.h"
#include "value/Value.h"

namespace save {

class Serializer;
class Unserializer;

// A class whose instances write and read their own data between the class
// name and the closing "g".
class CustomSerializable {
 public:
  virtual ~CustomSerializable() = default;
  virtual void customSerialize(Serializer& s) = 0;
  virtual void customUnserialize(Unserializer& u) = 0;
};

class Serializer {
 public:
  // Defaults copied by every new writer: no object references, enumeration
  // values by constructor name.
  static bool USE_CACHE;
  static bool USE_ENUM_INDEX;
  static constexpr std::string_view BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%:";
  Serializer();

  // The text of one value.
  static std::string run(const value::Value& v);

  void serialize(const value::Value& v);
  void serializeString(std::string_view s);
  // Each listed field of an anonymous object or host object as a name and a
  // value, then "g".
  void serializeFields(const value::Value& object);
  // With the cache on: "r" and the index when the object was written before
  // (true), else registers it (false).
  bool serializeRef(const value::Value& v);
  const std::string& toString() const { return _buf; }

  bool useCache;
  bool useEnumIndex;
  // Values nested deeper than this are refused ("Nesting too deep"; a value
  // that holds itself would otherwise recurse without end), and so are texts
  // larger than this, counted as kMaxTextSize counts ("Data too large").
  int maxDepth = kMaxDepth;
  std::size_t maxSize = kMaxTextSize;

 private:
  // The size of the text so far with every reference expanded.
  std::size_t written() const { return _buf.size() + _extra; }
  // Counts `bytes` more than the text itself holds; fails past the bound.
  void grow(std::size_t bytes);
  // A class, enumeration, field or key name: one level below the value it
  // names, as a reader counts it.
  void serializeName(std::string_view name);
  void writeValue(const value::Value& v);
  void serializeNumber(double d);
  void serializeFloatText(double d);
  void serializeArray(const std::vector<value::Value>& items);
  void serializeEnumValue(const value::Value& v);
  void serializeHost(const value::Value& v);
  void serializeBytes(const std::vector<std::uint8_t>& data);

  std::string _buf;
  std::vector<const value::Heap*> _cache;
  std::vector<std::size_t> _cacheSize;  // expanded size of each complete cached object
  std::unordered_map<std::string, int, value::StringHash, std::equal_to<>> _shash;
  std::vector<std::size_t> _stringSize;  // size of each string's "y" text
  int _scount = 0;
  int _depth = 0;
  std::size_t _extra = 0;
};

// The escaped form of a string's bytes: letters, digits and - _ . ! * ' ( )
// unchanged, every other byte as "%" and two upper-case hexadecimal digits.
std::string escapeString(std::string_view s);

}  // namespace save
