// Members that scripts reach on the language's own values: Strings, Arrays,
// maps, and the iterators that `for` loops and the range operator use.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "minscript/Symbol.h"
#include "value/Value.h"

namespace minscript::builtins {

using value::Value;

// The member `name` of a String, Array or map: "length", or a method bound to
// the object. Null when there is none (also for every other kind).
Value get(const Value& object, Symbol name);

// Calls the method `name` of a String, Array or map directly, without making a
// bound function. False when the object has no such method.
bool call(const Value& object, Symbol name, std::span<const Value> args, Value& result);

// The value of `a...b`: counts from min up to max, max excluded.
class IntIterator final : public value::HostObject {
 public:
  IntIterator(int32_t min, int32_t max) : min(min), max(max) {}
  Value getProperty(std::string_view name) override;
  std::string toText() const override { return "IntIterator"; }
  int32_t min;
  int32_t max;
};

// Walks an Array by index, reading its length on every step (so elements
// pushed while iterating are visited).
class ArrayIterator final : public value::HostObject {
 public:
  explicit ArrayIterator(Value array) : array(std::move(array)) {}
  Value getProperty(std::string_view name) override;
  bool hasNext() const { return pos < array.asArray().size(); }
  Value next() { return hasNext() ? array.asArray().items[pos++] : Value(); }
  Value array;
  std::size_t pos = 0;
};

// Walks a fixed list of values (the keys or values of a map, as they were
// when the iterator was made).
class ListIterator final : public value::HostObject {
 public:
  explicit ListIterator(std::vector<Value> items) : items(std::move(items)) {}
  Value getProperty(std::string_view name) override;
  bool hasNext() const { return pos < items.size(); }
  Value next() { return hasNext() ? items[pos++] : Value(); }
  std::vector<Value> items;
  std::size_t pos = 0;
};

}  // namespace minscript::builtins
