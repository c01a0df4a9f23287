/*
 * Builds and checks dynamic values, runs the containers behind them and keeps the table of named
 * types. A factory allocates a heap object whose count is zero and Value's private constructor
 * takes the first reference; when the last one goes, Heap::free deletes the object through a queue
 * kept per thread. Reads that meet the wrong kind end in fail, which throws a Thrown. Object and
 * Map hold their entries in a vector for order and find them through a hash index of positions, so
 * a change to the vector must be matched in the index.
 */
#include "value/Value.h"

#include <pthread.h>

#include <cmath>
#include <cstring>
#include <new>

#include "value/Registry.h"

namespace value {

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Null: return "Null";
    case Kind::Bool: return "Bool";
    case Kind::Int: return "Int";
    case Kind::Float: return "Float";
    case Kind::String: return "String";
    case Kind::Array: return "Array";
    case Kind::List: return "List";
    case Kind::StringMap: return "StringMap";
    case Kind::IntMap: return "IntMap";
    case Kind::ObjectMap: return "ObjectMap";
    case Kind::EnumValueMap: return "EnumValueMap";
    case Kind::Object: return "Object";
    case Kind::Function: return "Function";
    case Kind::Class: return "Class";
    case Kind::Enum: return "Enum";
    case Kind::EnumValue: return "EnumValue";
    case Kind::Bytes: return "Bytes";
    case Kind::Date: return "Date";
    case Kind::Host: return "Host";
  }
  // Reached only by a Kind outside the enumerators, since each of them has a case above.
  return "?";
}

// ---- Value ----------------------------------------------------------------

Value Value::rawFloat(double d) noexcept {
  Value v;
  v._kind = Kind::Float;
  v._u.d = d;
  return v;
}

// A null pointer becomes an empty String, not a null Value.
Value::Value(const char* s) : Value(Kind::String, new String(s ? std::string(s) : std::string())) {}
Value::Value(std::string_view s) : Value(Kind::String, new String(std::string(s))) {}
Value::Value(std::string s) : Value(Kind::String, new String(std::move(s))) {}

Value Value::array(std::vector<Value> items) { return Value(Kind::Array, new Array(std::move(items))); }
Value Value::list(std::vector<Value> items) { return Value(Kind::List, new Array(std::move(items))); }
Value Value::object() { return Value(Kind::Object, new Object()); }
Value Value::stringMap() { return map(Kind::StringMap); }
Value Value::intMap() { return map(Kind::IntMap); }
Value Value::objectMap() { return map(Kind::ObjectMap); }
Value Value::enumValueMap() { return map(Kind::EnumValueMap); }
Value Value::map(Kind kind) {
  // The range test relies on the four map kinds standing next to each other in Kind, as isMap
  // does; a new map kind must go between StringMap and EnumValueMap.
  if (kind < Kind::StringMap || kind > Kind::EnumValueMap) fail(std::string("Not a map kind: ") + kindName(kind));
  return Value(kind, new Map(kind));
}
Value Value::bytes(std::vector<std::uint8_t> data) { return Value(Kind::Bytes, new Bytes(std::move(data))); }
Value Value::date(double ms) { return Value(Kind::Date, new Date(ms)); }
// An empty Ref has to become a null Value here, because the private constructor retains its
// pointer without a test. The new Value takes its own reference before the parameter gives up its
// one, so the object outlives the call.
Value Value::function(Ref<Function> f) { return f ? Value(Kind::Function, f.get()) : Value(); }
Value Value::classValue(Ref<ClassInfo> c) { return c ? Value(Kind::Class, c.get()) : Value(); }
Value Value::enumType(Ref<EnumInfo> e) { return e ? Value(Kind::Enum, e.get()) : Value(); }
Value Value::enumValue(Ref<EnumValue> e) { return e ? Value(Kind::EnumValue, e.get()) : Value(); }
Value Value::host(Ref<HostObject> h) { return h ? Value(Kind::Host, h.get()) : Value(); }

// The message names both kinds, for example "Expected Bool, got Int".
void Value::wrongKind(const char* wanted) const {
  fail(std::string("Expected ") + wanted + ", got " + kindName(_kind));
}

bool Value::asBool() const {
  if (_kind != Kind::Bool) wrongKind("Bool");
  return _u.b;
}
const std::string& Value::asString() const {
  if (_kind != Kind::String) wrongKind("String");
  // The kind is the only record of the object's class, so this cast and those below hold only
  // while every factory pairs a kind with its class. The reference points into the shared heap
  // object and lasts as long as something still holds that object.
  return static_cast<String*>(_u.h)->text;
}
// Array and List share one class and differ only in the kind of the Value. The result is writable
// although the method is const: a change shows in every Value that shares the object.
Array& Value::asArray() const {
  if (_kind != Kind::Array && _kind != Kind::List) wrongKind("Array");
  return *static_cast<Array*>(_u.h);
}
Map& Value::asMap() const {
  if (!isMap()) wrongKind("map");
  return *static_cast<Map*>(_u.h);
}
Object& Value::asObject() const {
  if (_kind != Kind::Object) wrongKind("Object");
  return *static_cast<Object*>(_u.h);
}
Function& Value::asFunction() const {
  if (_kind != Kind::Function) wrongKind("Function");
  return *static_cast<Function*>(_u.h);
}
ClassInfo& Value::asClass() const {
  if (_kind != Kind::Class) wrongKind("Class");
  return *static_cast<ClassInfo*>(_u.h);
}
EnumInfo& Value::asEnum() const {
  if (_kind != Kind::Enum) wrongKind("Enum");
  return *static_cast<EnumInfo*>(_u.h);
}
EnumValue& Value::asEnumValue() const {
  if (_kind != Kind::EnumValue) wrongKind("EnumValue");
  return *static_cast<EnumValue*>(_u.h);
}
Bytes& Value::asBytes() const {
  if (_kind != Kind::Bytes) wrongKind("Bytes");
  return *static_cast<Bytes*>(_u.h);
}
Date& Value::asDate() const {
  if (_kind != Kind::Date) wrongKind("Date");
  return *static_cast<Date*>(_u.h);
}
HostObject& Value::asHost() const {
  if (_kind != Kind::Host) wrongKind("Host");
  return *static_cast<HostObject*>(_u.h);
}

Array* Value::getArray() const noexcept {
  return _kind == Kind::Array || _kind == Kind::List ? static_cast<Array*>(_u.h) : nullptr;
}
Map* Value::getMap() const noexcept { return isMap() ? static_cast<Map*>(_u.h) : nullptr; }
Object* Value::getObject() const noexcept { return _kind == Kind::Object ? static_cast<Object*>(_u.h) : nullptr; }
HostObject* Value::getHost() const noexcept { return _kind == Kind::Host ? static_cast<HostObject*>(_u.h) : nullptr; }
EnumValue* Value::getEnumValue() const noexcept {
  return _kind == Kind::EnumValue ? static_cast<EnumValue*>(_u.h) : nullptr;
}

// Kinds are compared first, so the Int 1 and a raw Float 1.0 are not the same. Heap kinds compare
// by pointer: two Strings made separately differ here even when their text is equal.
bool Value::same(const Value& o) const noexcept {
  if (_kind != o._kind) return false;
  switch (_kind) {
    case Kind::Null: return true;
    case Kind::Bool: return _u.b == o._u.b;
    case Kind::Int: return _u.i == o._u.i;
    // Comparing bits makes a NaN the same as an identical NaN, which == would deny, and keeps a
    // raw 0.0 apart from a raw -0.0.
    case Kind::Float: return std::memcmp(&_u.d, &o._u.d, sizeof(double)) == 0;
    default: return _u.h == o._u.h;
  }
}

namespace {

struct FreeQueue {
  std::vector<const Heap*> waiting;  // keeps its capacity: freeing allocates nothing once warm
  bool draining = false;
};

// A thread's queue is made on its first free and deleted by a key's destructor as the thread
// ends. It is not a thread_local object with a destructor: with mingw-w64's emulated thread
// storage, such a destructor runs after the thread's storage is freed, and would free the
// queue's list a second time. The key's destructor is handed the queue itself.
thread_local FreeQueue* queue = nullptr;
// Set once the thread's queue is gone (values freed at thread exit are freed at once).
thread_local bool queueGone = false;

// Nothing is lost with the queue, since the outermost free empties it before returning. The flag
// stops threadQueue from making another one for values freed later in the thread's exit.
void dropQueue(void* q) noexcept {
  delete static_cast<FreeQueue*>(q);
  queue = nullptr;
  queueGone = true;
}

// The key, or null where the system has none to give: then values are freed at once.
const pthread_key_t* queueKey() noexcept {
  static pthread_key_t key;
  // One key serves all threads, and the static initialiser runs once, so a failure to create it
  // holds for the rest of the run.
  static const bool made = pthread_key_create(&key, dropQueue) == 0;
  return made ? &key : nullptr;
}

// Gives the calling thread's queue, or null when the caller must delete directly. Without the flag
// set, a failed attempt is tried again at the next free.
FreeQueue* threadQueue() noexcept {
  if (queue != nullptr || queueGone) return queue;
  const pthread_key_t* key = queueKey();
  if (key == nullptr) return nullptr;
  // The function is noexcept, so a throwing new would end the program; running out of memory only
  // costs the queue.
  auto* made = new (std::nothrow) FreeQueue();
  if (made == nullptr) return nullptr;
  // The key must hold the queue before it is used, as the key's destructor is what deletes it when
  // the thread ends.
  if (pthread_setspecific(*key, made) != 0) {
    delete made;
    return nullptr;
  }
  queue = made;
  return queue;
}

}  // namespace

// Only the outermost call on a thread deletes in a loop. Deleting an array releases its items; an
// item whose count reaches zero calls free again, finds draining set and just joins the queue. A
// chain of 100000 nested arrays thus needs no deeper stack than a chain of two.
void Heap::free() const noexcept {
  FreeQueue* q = threadQueue();
  if (q == nullptr) {
    delete this;
    return;
  }
  if (q->draining) {
    q->waiting.push_back(this);
    return;
  }
  q->draining = true;
  delete this;
  while (!q->waiting.empty()) {
    const Heap* next = q->waiting.back();
    // Popped before the delete, because the destructor may push more objects onto the same vector.
    q->waiting.pop_back();
    delete next;
  }
  // Cleared only once the queue is empty; left set, later frees would queue objects that no loop
  // deletes.
  q->draining = false;
}

// The base class is initialised before the member, so the text is taken while v still holds its
// value.
Thrown::Thrown(Value v) : std::runtime_error(toText(v)), _value(std::move(v)) {}

void fail(std::string message) { throw Thrown(Value(std::move(message))); }

// ---- Array ----------------------------------------------------------------

Value Array::get(std::int64_t index) const {
  // The sign is tested before the cast to unsigned. With three items, indexes -1 and 3 both give
  // null.
  if (index < 0 || static_cast<std::uint64_t>(index) >= items.size()) return {};
  return items[static_cast<std::size_t>(index)];
}

void Array::set(std::int64_t index, Value v) {
  if (index < 0) return;
  auto i = static_cast<std::size_t>(index);
  // With two items, setting index 4 resizes to five and leaves indexes 2 and 3 null.
  if (i >= items.size()) items.resize(i + 1);
  items[i] = std::move(v);
}

// ---- Object ---------------------------------------------------------------

namespace {
constexpr std::size_t kIndexFrom = 8;  // objects with more fields get a hash index
}

// Position of the field in _fields, or -1. Once the index exists it alone is asked, so a field
// missing from it would count as absent.
std::ptrdiff_t Object::indexOf(std::string_view name) const {
  if (_index) {
    auto it = _index->find(name);
    return it == _index->end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
  }
  for (std::size_t i = 0; i < _fields.size(); ++i)
    if (_fields[i].first == name) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

const Value* Object::find(std::string_view name) const {
  auto i = indexOf(name);
  return i < 0 ? nullptr : &_fields[static_cast<std::size_t>(i)].second;
}

// The pointer leads into the vector, so it is good only until a field is added or removed.
Value* Object::find(std::string_view name) {
  auto i = indexOf(name);
  return i < 0 ? nullptr : &_fields[static_cast<std::size_t>(i)].second;
}

// A missing field and a field holding null look alike here; has tells them apart.
Value Object::get(std::string_view name) const {
  const Value* v = find(name);
  return v ? *v : Value();
}

void Object::set(std::string_view name, Value v) {
  if (Value* slot = find(name)) {
    *slot = std::move(v);
    return;
  }
  _fields.emplace_back(std::string(name), std::move(v));
  if (_index) {
    // The field is already appended, so its position is the size less one.
    _index->emplace(_fields.back().first, _fields.size() - 1);
  } else if (_fields.size() > kIndexFrom) {
    // The ninth field is the first to exceed the limit, and the index is then built over all nine.
    rebuildIndex();
  }
}

bool Object::remove(std::string_view name) {
  auto i = indexOf(name);
  if (i < 0) return false;
  _fields.erase(_fields.begin() + i);
  // Fields behind the removed one have moved down by one, so their stored positions are stale. The
  // index stays in use even when the object shrinks to eight fields or fewer.
  if (_index) rebuildIndex();
  return true;
}

void Object::rebuildIndex() {
  _index = std::make_unique<std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>>>();
  for (std::size_t i = 0; i < _fields.size(); ++i) _index->emplace(_fields[i].first, i);
}

std::vector<std::string> Object::fieldNames() const {
  std::vector<std::string> names;
  names.reserve(_fields.size());
  for (const auto& f : _fields) names.push_back(f.first);
  return names;
}

// ---- Map ------------------------------------------------------------------

Map::Map(Kind kind) : _kind(kind), _index(8, KeyHash{kind}, KeyEq{kind}) {}

// Keys that KeyEq calls equal must hash alike. The reverse is not needed: in an ObjectMap two
// separate Strings of equal text share a hash yet remain two keys.
std::size_t Map::KeyHash::operator()(const Value& k) const noexcept {
  switch (k.kind()) {
    case Kind::Null: return 0;
    case Kind::Bool: return k.asBool() ? 1 : 2;
    case Kind::Int: return std::hash<std::int32_t>{}(k.asInt());
    case Kind::Float: return std::hash<double>{}(k.asFloat());
    case Kind::String: return std::hash<std::string_view>{}(k.asString());
    case Kind::EnumValue:
      if (kind == Kind::EnumValueMap) {
        const EnumValue& e = k.asEnumValue();
        // The arguments are left out, so values of one constructor with different arguments
        // collide and KeyEq separates them.
        return std::hash<const void*>{}(e.type.get()) ^ (static_cast<std::size_t>(e.index) * 0x9e3779b97f4a7c15ull);
      }
      [[fallthrough]];
    default: return std::hash<const void*>{}(k.heap());
  }
}

bool Map::KeyEq::operator()(const Value& a, const Value& b) const noexcept {
  if (kind == Kind::StringMap && a.isString() && b.isString()) return a.asString() == b.asString();
  if (kind == Kind::EnumValueMap && a.kind() == Kind::EnumValue && b.kind() == Kind::EnumValue) {
    try {
      return equals(a, b);
    } catch (...) {
      // The operator is noexcept, so an exception leaving it would end the program; a comparison
      // that throws counts as unequal.
      return false;
    }
  }
  return a.same(b);
}

// Lookups, writes and removals all pass their key through here, so the index and the entries hold
// only converted keys, and keys gives those back rather than the ones passed in.
Value Map::normaliseKey(const Value& key) const {
  if (_kind == Kind::StringMap && !key.isString()) return Value(toText(key));
  if (_kind == Kind::IntMap && !key.isInt()) return Value(toInt(key));
  return key;
}

const Value* Map::find(const Value& key) const {
  auto it = _index.find(normaliseKey(key));
  return it == _index.end() ? nullptr : &_entries[it->second].second;
}

Value Map::get(const Value& key) const {
  const Value* v = find(key);
  return v ? *v : Value();
}

void Map::set(const Value& key, Value v) {
  Value k = normaliseKey(key);
  auto it = _index.find(k);
  if (it != _index.end()) {
    // An existing key keeps its place in the order; only its value changes.
    _entries[it->second].second = std::move(v);
    return;
  }
  // The size before the append is the new entry's position. The key is copied here because the
  // next line moves it away.
  _index.emplace(k, _entries.size());
  _entries.emplace_back(std::move(k), std::move(v));
}

bool Map::remove(const Value& key) {
  auto it = _index.find(normaliseKey(key));
  if (it == _index.end()) return false;
  std::size_t at = it->second;
  _index.erase(it);
  _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(at));
  // With keys a, b and c at 0, 1 and 2, removing a turns b into 0 and c into 1. This visits the
  // whole index, so a removal costs time in proportion to the map's size.
  for (auto& [k, i] : _index)
    if (i > at) --i;
  return true;
}

std::vector<Value> Map::keys() const {
  std::vector<Value> out;
  out.reserve(_entries.size());
  for (const auto& e : _entries) out.push_back(e.first);
  return out;
}

void Map::clear() {
  _index.clear();
  _entries.clear();
}

// ---- Host objects and enumerations ----------------------------------------

Value HostObject::getProperty(std::string_view) { return {}; }
bool HostObject::setProperty(std::string_view, const Value&) { return false; }
std::string HostObject::toText() const {
  auto name = className();
  return name.empty() ? std::string("[object]") : std::string(name);
}

EnumInfo::EnumInfo(std::string name, std::vector<std::string> constructors)
    : _name(std::move(name)), _constructors(std::move(constructors)) {}

// The match is exact, and the first one wins if a name is listed twice.
int EnumInfo::indexOf(std::string_view constructor) const {
  for (std::size_t i = 0; i < _constructors.size(); ++i)
    if (_constructors[i] == constructor) return static_cast<int>(i);
  return -1;
}

Value EnumInfo::make(int index, std::vector<Value> args) const {
  // EnumValue::constructorName indexes the list without a check, so this test is what keeps that
  // lookup in range.
  if (index < 0 || static_cast<std::size_t>(index) >= _constructors.size())
    fail("Unknown enum index " + _name + "@" + std::to_string(index));
  // The value holds a counted reference to its enumeration, so this object must itself be on the
  // heap and owned by a Ref or Value; otherwise the last value to go would delete it.
  auto self = Ref<EnumInfo>(const_cast<EnumInfo*>(this));
  // The qualified name is needed, as a plain make would find the member functions of this class.
  return Value::enumValue(value::make<EnumValue>(std::move(self), index, std::move(args)));
}

Value EnumInfo::make(std::string_view constructor, std::vector<Value> args) const {
  int i = indexOf(constructor);
  if (i < 0) fail("Unknown enum constructor " + _name + "." + std::string(constructor));
  return make(i, std::move(args));
}

std::string EnumInfo::render(const EnumValue& v) const {
  std::string s = v.constructorName();
  if (v.args.empty()) return s;
  s += '(';
  for (std::size_t i = 0; i < v.args.size(); ++i) {
    if (i) s += ',';
    // Arguments go through the general text conversion, whatever their kind.
    s += toText(v.args[i]);
  }
  s += ')';
  return s;
}

// ---- Registry -------------------------------------------------------------

Registry& Registry::global() {
  // A pointer has no destructor to run at exit, so the registry can still be used by destructors
  // of other static objects.
  static Registry* registry = new Registry();  // kept for the whole run
  return *registry;
}

void Registry::addClass(Ref<ClassInfo> c) {
  // The key is a reference into the class object, not into c, so it stays valid while the Ref
  // moves into the map. An empty Ref is ignored.
  if (c) _classes.insert_or_assign(c->name(), std::move(c));
}
void Registry::addEnum(Ref<EnumInfo> e) {
  if (e) _enums.insert_or_assign(e->name(), std::move(e));
}
// The caller gets its own reference, so the class stays alive even if it is removed or replaced
// afterwards.
Ref<ClassInfo> Registry::findClass(std::string_view name) const {
  auto it = _classes.find(name);
  return it == _classes.end() ? nullptr : it->second;
}
Ref<EnumInfo> Registry::findEnum(std::string_view name) const {
  auto it = _enums.find(name);
  return it == _enums.end() ? nullptr : it->second;
}
void Registry::removeClass(std::string_view name) {
  auto it = _classes.find(name);
  // Erasing by iterator avoids building a std::string from the view. Only the registry's reference
  // goes; values that hold the class keep it.
  if (it != _classes.end()) _classes.erase(it);
}
void Registry::removeEnum(std::string_view name) {
  auto it = _enums.find(name);
  if (it != _enums.end()) _enums.erase(it);
}

}  // namespace value
