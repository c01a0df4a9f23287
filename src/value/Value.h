// The one dynamic value of the program: the expression interpreter computes
// with it, the save text format reads and writes it, and the YAML layer builds
// documents of it.
//
// Scalars (null, bool, int, float) live inline in the 16-byte Value; every
// other kind is a reference-counted heap object shared between copies. The
// count is not atomic: a value tree belongs to one thread at a time (a worker
// may build a tree and hand the whole of it to the main thread).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace value {

enum class Kind : std::uint8_t {
  Null,
  Bool,
  Int,
  Float,
  // Heap kinds from here on.
  String,
  Array,
  List,
  StringMap,
  IntMap,
  ObjectMap,
  EnumValueMap,
  Object,
  Function,
  Class,
  Enum,
  EnumValue,
  Bytes,
  Date,
  Host,
};

// A short name of the kind for messages ("Int", "StringMap", ...).
const char* kindName(Kind kind);

// Base of every heap kind: an intrusive reference count.
class Heap {
 public:
  Heap() = default;
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;
  virtual ~Heap() = default;

  void retain() const noexcept { ++_refs; }
  void release() const noexcept {
    if (--_refs == 0) free();
  }
  std::uint32_t useCount() const noexcept { return _refs; }

 private:
  // Deletes the object. Objects whose last reference goes while another is
  // being deleted wait in a queue, so a deeply nested value is freed one
  // level after the other instead of recursing once per level.
  void free() const noexcept;
  mutable std::uint32_t _refs = 0;
};

// Owning pointer to a heap object.
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  explicit Ref(T* p) noexcept : _p(p) {
    if (_p) _p->retain();
  }
  Ref(const Ref& o) noexcept : Ref(o._p) {}
  Ref(Ref&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
  // clang-format off
  template <class U>
    requires std::convertible_to<U*, T*>
  Ref(const Ref<U>& o) noexcept : Ref(o.get()) {}
  // clang-format on
  ~Ref() {
    if (_p) _p->release();
  }
  Ref& operator=(Ref o) noexcept {
    std::swap(_p, o._p);
    return *this;
  }

  T* get() const noexcept { return _p; }
  T* operator->() const noexcept { return _p; }
  T& operator*() const noexcept { return *_p; }
  explicit operator bool() const noexcept { return _p != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a._p == b._p; }

 private:
  T* _p = nullptr;
};

template <class T, class... A>
Ref<T> make(A&&... args) {
  return Ref<T>(new T(std::forward<A>(args)...));
}

class String;
class Array;
class Map;
class Object;
class Function;
class ClassInfo;
class EnumInfo;
class EnumValue;
class Bytes;
class Date;
class HostObject;

class Value {
 public:
  Value() noexcept : _kind(Kind::Null) { _u.h = nullptr; }
  Value(std::nullptr_t) noexcept : Value() {}
  Value(bool b) noexcept : _kind(Kind::Bool) { _u.b = b; }
  Value(std::int32_t i) noexcept : _kind(Kind::Int) { _u.i = i; }
  // Other integer types become an Int, wrapping to 32 bits.
  // clang-format off
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, std::int32_t> && !std::same_as<T, char>)
  Value(T i) noexcept : Value(static_cast<std::int32_t>(i)) {}
  // clang-format on
  // A float that becomes a value and is a whole number from -1 to 255 (-0.0
  // included) is stored as an Int; every other float stays a Float.
  Value(double d) noexcept {
    if (keepsAsInt(d)) {
      _kind = Kind::Int;
      _u.i = static_cast<std::int32_t>(d);
    } else {
      _kind = Kind::Float;
      _u.d = d;
    }
  }
  Value(float f) noexcept : Value(static_cast<double>(f)) {}
  Value(const char* s);
  Value(std::string_view s);
  Value(std::string s);

  Value(const Value& o) noexcept : _kind(o._kind), _u(o._u) {
    if (isHeap()) _u.h->retain();
  }
  Value(Value&& o) noexcept : _kind(o._kind), _u(o._u) {
    o._kind = Kind::Null;
    o._u.h = nullptr;
  }
  Value& operator=(const Value& o) noexcept {
    Value copy(o);
    swap(copy);
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    Value moved(std::move(o));
    swap(moved);
    return *this;
  }
  ~Value() {
    if (isHeap()) _u.h->release();
  }
  void swap(Value& o) noexcept {
    std::swap(_kind, o._kind);
    std::swap(_u, o._u);
  }

  // Whether a float made into a value is stored as an Int (see Value(double)).
  static constexpr bool keepsAsInt(double d) noexcept {
    // in range first, so that the cast is defined (NaN fails the test)
    return d >= -1.0 && d < 256.0 && static_cast<double>(static_cast<std::int32_t>(d)) == d;
  }
  // Arithmetic on two Ints that keeps to Ints wraps to their 32 bits (two's
  // complement): the difference or product of two Ints, worked out whole,
  // wrapped.
  static constexpr std::int32_t wrapped(std::int64_t whole) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
  }

  // A Float kept as it is, without the whole-number rule (for code that
  // must see the raw double, such as tests of the rule itself).
  static Value rawFloat(double d) noexcept;

  static Value array(std::vector<Value> items = {});
  static Value list(std::vector<Value> items = {});
  static Value object();
  static Value stringMap();
  static Value intMap();
  static Value objectMap();
  static Value enumValueMap();
  // A map of the given map kind (StringMap, IntMap, ObjectMap, EnumValueMap).
  static Value map(Kind kind);
  static Value bytes(std::vector<std::uint8_t> data = {});
  static Value date(double millisecondsSince1970);
  static Value function(Ref<Function> f);
  static Value classValue(Ref<ClassInfo> c);
  static Value enumType(Ref<EnumInfo> e);
  static Value enumValue(Ref<EnumValue> e);
  static Value host(Ref<HostObject> h);

  Kind kind() const noexcept { return _kind; }
  bool isHeap() const noexcept { return _kind >= Kind::String; }
  bool isNull() const noexcept { return _kind == Kind::Null; }
  bool isBool() const noexcept { return _kind == Kind::Bool; }
  bool isInt() const noexcept { return _kind == Kind::Int; }
  bool isFloat() const noexcept { return _kind == Kind::Float; }
  bool isNumber() const noexcept { return _kind == Kind::Int || _kind == Kind::Float; }
  bool isString() const noexcept { return _kind == Kind::String; }
  bool isMap() const noexcept { return _kind >= Kind::StringMap && _kind <= Kind::EnumValueMap; }

  // Checked reads: each throws value::Thrown when the kind does not match.
  bool asBool() const;
  std::int32_t asInt() const {
    if (_kind != Kind::Int) wrongKind("Int");
    return _u.i;
  }
  double asFloat() const {  // Float only
    if (_kind != Kind::Float) wrongKind("Float");
    return _u.d;
  }
  double asNumber() const {  // Int or Float
    if (_kind == Kind::Int) return _u.i;
    if (_kind != Kind::Float) wrongKind("number");
    return _u.d;
  }
  const std::string& asString() const;
  Array& asArray() const;  // Array or List
  Map& asMap() const;      // any map kind
  Object& asObject() const;
  Function& asFunction() const;
  ClassInfo& asClass() const;
  EnumInfo& asEnum() const;
  EnumValue& asEnumValue() const;
  Bytes& asBytes() const;
  Date& asDate() const;
  HostObject& asHost() const;

  // Unchecked-kind reads: null when the kind does not match.
  Array* getArray() const noexcept;
  Map* getMap() const noexcept;
  Object* getObject() const noexcept;
  HostObject* getHost() const noexcept;
  EnumValue* getEnumValue() const noexcept;

  // The heap object of a heap kind (identity), or null for scalars.
  Heap* heap() const noexcept { return isHeap() ? _u.h : nullptr; }
  // Same kind and same scalar or same heap object.
  bool same(const Value& o) const noexcept;

 private:
  Value(Kind k, Heap* h) noexcept : _kind(k) {
    _u.h = h;
    h->retain();
  }
  [[noreturn]] void wrongKind(const char* wanted) const;

  Kind _kind;
  union {
    bool b;
    std::int32_t i;
    double d;
    Heap* h;
  } _u;
};

// Values are copied and stored by the many (arrays, maps, the interpreter's
// stack and its inline arguments): a kind and an eight-byte payload.
static_assert(sizeof(Value) == 16,
              "a value outgrows its 16 bytes: keep a new kind's payload within eight bytes (a heap object holds the "
              "rest), or measure with bench_minscript_vs_lua and bench_bloc_actors and raise the size");

// An error carrying a value; errors of the program are raised as messages,
// which are String values, and a script's `throw` can raise any value. It is
// a std::runtime_error whose message is the value's text, so one handler of
// run-time errors catches it together with the library's own.
class Thrown : public std::runtime_error {
 public:
  explicit Thrown(Value v);
  const Value& value() const noexcept { return _value; }

 private:
  Value _value;
};

// Raises a message as a Thrown String.
[[noreturn]] void fail(std::string message);

}  // namespace value

// Every heap kind, and the rules that work on values.
#include "value/Dynamic.h"  // IWYU pragma: export
#include "value/Objects.h"  // IWYU pragma: export
