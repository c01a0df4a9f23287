// Writes values as the compact, single-line text of the save slots: one
// letter per value kind, strings escaped and numbered so that a repeated
// string is written as a reference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // Values nested deeper than this are refused (a value that holds itself
  // would otherwise recurse without end).
  static constexpr int kMaxDepth = 64;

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
  const std::string& toString() const { return buf_; }

  bool useCache;
  bool useEnumIndex;

 private:
  void serializeNumber(double d);
  void serializeFloatText(double d);
  void serializeArray(const std::vector<value::Value>& items);
  void serializeEnumValue(const value::Value& v);
  void serializeHost(const value::Value& v);
  void serializeBytes(const std::vector<std::uint8_t>& data);

  std::string buf_;
  std::vector<const value::Heap*> cache_;
  std::unordered_map<std::string, int, value::StringHash, std::equal_to<>> shash_;
  int scount_ = 0;
  int depth_ = 0;
};

// The escaped form of a string's bytes: letters, digits and - _ . ! * ' ( )
// unchanged, every other byte as "%" and two upper-case hexadecimal digits.
std::string escapeString(std::string_view s);

}  // namespace save
