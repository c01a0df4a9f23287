// The heap kinds of Value. Include "value/Value.h", which includes this.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "value/Name.h"
#include "value/Value.h"

namespace value {

class String final : public Heap {
 public:
  explicit String(std::string s) : text(std::move(s)) {}
  const std::string text;
};

// Array and List: an ordered, growable sequence.
class Array final : public Heap {
 public:
  Array() = default;
  explicit Array(std::vector<Value> v) : items(std::move(v)) {}
  std::vector<Value> items;

  std::size_t size() const { return items.size(); }
  // The element at the index, null outside the array.
  Value get(std::int64_t index) const;
  // Stores at the index, growing the array with nulls when needed; a
  // negative index does nothing.
  void set(std::int64_t index, Value v);
  void push(Value v) { items.push_back(std::move(v)); }
};

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Anonymous object: named fields in the order they were first set.
class Object final : public Heap {
 public:
  using Field = std::pair<std::string, Value>;

  const std::vector<Field>& fields() const { return _fields; }
  std::size_t size() const { return _fields.size(); }
  bool has(std::string_view name) const { return find(name) != nullptr; }
  const Value* find(std::string_view name) const;
  Value* find(std::string_view name);
  // The field's value, null when there is no such field.
  Value get(std::string_view name) const;
  // Overwrites a field in place, or appends a new one.
  void set(std::string_view name, Value v);
  bool remove(std::string_view name);
  std::vector<std::string> fieldNames() const;

 private:
  std::ptrdiff_t indexOf(std::string_view name) const;
  void rebuildIndex();

  std::vector<Field> _fields;
  // Built once the object has many fields; small objects search linearly.
  std::unique_ptr<std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>>> _index;
};

// StringMap, IntMap, ObjectMap and EnumValueMap: entries in the order their
// keys were first set. Keys are normalised to the map's kind: a StringMap key
// is the text form of the key, an IntMap key its Int; an ObjectMap compares
// keys by identity, an EnumValueMap by enumeration, constructor and arguments.
class Map final : public Heap {
 public:
  using Entry = std::pair<Value, Value>;

  explicit Map(Kind kind);
  Kind kind() const { return _kind; }

  const std::vector<Entry>& entries() const { return _entries; }
  std::size_t size() const { return _entries.size(); }
  const Value* find(const Value& key) const;
  Value get(const Value& key) const;
  bool exists(const Value& key) const { return find(key) != nullptr; }
  void set(const Value& key, Value v);
  bool remove(const Value& key);
  std::vector<Value> keys() const;
  void clear();

  // The key as this map stores it.
  Value normaliseKey(const Value& key) const;

 private:
  struct KeyHash {
    Kind kind;
    std::size_t operator()(const Value& k) const noexcept;
  };
  struct KeyEq {
    Kind kind;
    bool operator()(const Value& a, const Value& b) const noexcept;
  };

  Kind _kind;
  std::vector<Entry> _entries;
  std::unordered_map<Value, std::size_t, KeyHash, KeyEq> _index;
};

class Bytes final : public Heap {
 public:
  explicit Bytes(std::vector<std::uint8_t> d) : data(std::move(d)) {}
  std::vector<std::uint8_t> data;
};

// A point in time: milliseconds since 1970-01-01 00:00:00 UTC.
class Date final : public Heap {
 public:
  explicit Date(double ms) : milliseconds(ms) {}
  double milliseconds;
};

// A callable value. `self` is the object a bound method runs on (null for a
// free function).
class Function : public Heap {
 public:
  using Plain = Value (*)(const Value& self, std::span<const Value> args);

  virtual Value call(const Value& self, std::span<const Value> args) = 0;
  virtual std::string toText() const { return "#function"; }

  // A plain C++ function that does all that `call` does, or null: callers on
  // a hot path call it directly instead of going through `call`.
  Plain plain() const { return _plain; }
  // Calls through the plain function when there is one.
  Value invoke(const Value& self, std::span<const Value> args) {
    return _plain ? _plain(self, args) : call(self, args);
  }

 protected:
  Plain _plain = nullptr;
};

// A Function made of a C++ callable.
class NativeFunction final : public Function {
 public:
  using Body = std::function<Value(const Value& self, std::span<const Value> args)>;
  // A callable without state (a function or a lambda that captures nothing)
  // is also kept as a plain function.
  template <class F>
  explicit NativeFunction(F&& body, std::string name = {}) : _name(std::move(name)) {
    if constexpr (std::is_convertible_v<F, Plain>) _plain = static_cast<Plain>(body);
    _body = std::forward<F>(body);
  }
  Value call(const Value& self, std::span<const Value> args) override { return _body(self, args); }
  std::string toText() const override { return _name.empty() ? "#function" : "#function:" + _name; }

 private:
  Body _body;
  std::string _name;
};

// An object of the program reached by member name: engine objects that
// tweens move, the script's `this`, `shot`, and saved record classes.
class HostObject : public Heap {
 public:
  // The registered class name used when the object is saved; empty when the
  // object's class is not registered (it cannot be saved then).
  virtual std::string_view className() const { return {}; }
  // The member `name`; null when there is no such member.
  virtual Value getProperty(std::string_view name);
  // Writes the member; false when there is no such member.
  virtual bool setProperty(std::string_view name, const Value& v);
  // The same by interned name, for callers that intern their names once (the
  // expression interpreter); a class that overrides these skips the text lookup.
  virtual Value getMember(Name name) { return getProperty(name.str()); }
  virtual bool setMember(Name name, const Value& v) { return setProperty(name.str(), v); }
  // The stored fields, in declaration order (base class fields last).
  virtual std::vector<std::string> fieldNames() const { return {}; }
  virtual std::string toText() const;
};

// A class: its name, its static members by name, and how to make instances.
class ClassInfo : public Heap {
 public:
  explicit ClassInfo(std::string name) : _name(std::move(name)) {}
  const std::string& name() const { return _name; }
  // An instance with every field at its default, without running the
  // constructor; null when the class cannot be made that way.
  virtual Value createEmpty() const { return {}; }
  // A new instance built from the arguments; by default createEmpty.
  virtual Value createInstance(std::span<const Value> args) const { return createEmpty(); }
  virtual Value getStatic(std::string_view name) const { return {}; }
  virtual bool setStatic(std::string_view name, const Value& v) { return false; }
  // The static member by interned name (see HostObject::getMember).
  virtual Value getStaticMember(Name name) const { return getStatic(name.str()); }

 private:
  std::string _name;
};

// The class of a default-constructible HostObject type.
template <class T>
class HostClass final : public ClassInfo {
 public:
  using ClassInfo::ClassInfo;
  Value createEmpty() const override { return Value::host(make<T>()); }
};

// An enumeration: its name and constructor names in declaration order.
class EnumInfo : public Heap {
 public:
  EnumInfo(std::string name, std::vector<std::string> constructors);
  const std::string& name() const { return _name; }
  const std::vector<std::string>& constructors() const { return _constructors; }
  // The constructor's index, -1 when there is none of that name.
  int indexOf(std::string_view constructor) const;
  // A value of the constructor at `index` (throws when there is none).
  // Values compare by enumeration, constructor and arguments, not identity.
  Value make(int index, std::vector<Value> args = {}) const;
  Value make(std::string_view constructor, std::vector<Value> args = {}) const;
  // Text form of a value of this enumeration: "Name" or "Name(a,b)".
  virtual std::string render(const EnumValue& v) const;

 private:
  std::string _name;
  std::vector<std::string> _constructors;
};

class EnumValue final : public Heap {
 public:
  EnumValue(Ref<EnumInfo> t, int i, std::vector<Value> a) : type(std::move(t)), index(i), args(std::move(a)) {}
  const std::string& constructorName() const { return type->constructors()[static_cast<std::size_t>(index)]; }
  const Ref<EnumInfo> type;
  const int index;
  const std::vector<Value> args;
};

}  // namespace value
