/*
 * Implements the members that scripts reach on Strings, Arrays, Lists and maps, and the properties
 * of the three iterator objects. A direct method call enters through call, which picks a handler
 * by the object's kind; the handler compares the name with interned Symbols, writes its result to
 * an out parameter and returns false for a name it lacks. A member read as a value enters through
 * get, which wraps the same call in a function bound to the object. Iterators hand out hasNext and
 * next as bound functions too, so their position lives in the host object and is shared by the
 * functions made from it.
 */
#include "minscript/Builtins.h"

#include <algorithm>
#include <string>

namespace minscript::builtins {

namespace {

using value::Kind;
using value::make;

// Interned once, so that the handlers compare Symbols instead of looking up text on each call.
struct Names {
  Symbol length = Symbol::intern("length");
  Symbol push = Symbol::intern("push");
  Symbol pop = Symbol::intern("pop");
  Symbol indexOf = Symbol::intern("indexOf");
  Symbol join = Symbol::intern("join");
  Symbol iterator = Symbol::intern("iterator");
  Symbol charAt = Symbol::intern("charAt");
  Symbol charCodeAt = Symbol::intern("charCodeAt");
  Symbol substr = Symbol::intern("substr");
  Symbol split = Symbol::intern("split");
  Symbol get = Symbol::intern("get");
  Symbol set = Symbol::intern("set");
  Symbol exists = Symbol::intern("exists");
  Symbol remove = Symbol::intern("remove");
  Symbol keys = Symbol::intern("keys");
};

// Built on the first call, so interning does not depend on the order in which static objects of
// different source files are initialised.
const Names& names() {
  static const Names n;
  return n;
}

// An argument the script left out reads as null, so the handlers can index args without checking
// its size.
Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

Value fn(value::NativeFunction::Body body, const char* name) {
  return Value::function(make<value::NativeFunction>(std::move(body), name));
}

// hasNext and next of an iterator object, bound to it.
template <class It>
Value iteratorMember(It& self, std::string_view name) {
  // The bound function keeps its own reference to the iterator, which therefore lives as long as
  // the function does. The casts back to It below rely on me having been made from an It here.
  Value me = Value::host(value::Ref<value::HostObject>(&self));
  if (name == "hasNext")
    return fn([me](const Value&, std::span<const Value>) { return Value(static_cast<It&>(me.asHost()).hasNext()); },
              "hasNext");
  if (name == "next")
    return fn([me](const Value&, std::span<const Value>) { return static_cast<It&>(me.asHost()).next(); }, "next");
  return {};
}

// Positions count bytes, not characters. When the name is unknown, out is left untouched and false
// is returned.
bool stringMethod(const std::string& s, Symbol name, std::span<const Value> args, Value& out) {
  const Names& n = names();
  // Widened to 64 bits so that sums such as size + pos in substr cannot overflow.
  auto position = [&](std::size_t i) { return static_cast<int64_t>(value::toInt(arg(args, i))); };
  if (name == n.charAt) {
    // An index outside the string gives an empty string here, while charCodeAt gives null for the
    // same index.
    int64_t i = position(0);
    out =
        Value(i >= 0 && i < static_cast<int64_t>(s.size()) ? s.substr(static_cast<std::size_t>(i), 1) : std::string());
  } else if (name == n.charCodeAt) {
    int64_t i = position(0);
    // The step through unsigned char keeps bytes from 128 up positive, where char is signed.
    out = i >= 0 && i < static_cast<int64_t>(s.size()) ? Value(static_cast<int32_t>(static_cast<unsigned char>(s[i])))
                                                       : Value();
  } else if (name == n.indexOf) {
    // A negative start counts as 0. A start beyond the size gives -1 even for an empty search
    // text, while a start equal to the size is still searched.
    int64_t from = args.size() > 1 ? std::max<int64_t>(0, position(1)) : 0;
    std::size_t at = from > static_cast<int64_t>(s.size())
                         ? std::string::npos
                         : s.find(value::toText(arg(args, 0)), static_cast<std::size_t>(from));
    out = Value(at == std::string::npos ? -1 : static_cast<int32_t>(at));
  } else if (name == n.substr) {
    int64_t size = static_cast<int64_t>(s.size());
    int64_t pos = position(0);
    // A negative position counts from the end: for "hello", substr(-3, 2) has size 5, so pos
    // becomes 2 and the result is "ll". A length that runs past the end is cut to what remains,
    // and a negative one gives "".
    if (pos < 0) pos = std::max<int64_t>(0, size + pos);
    if (pos > size) pos = size;
    int64_t len = args.size() > 1 && !args[1].isNull() ? position(1) : size - pos;
    if (len < 0) len = 0;
    out = Value(s.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(std::min(len, size - pos))));
  } else if (name == n.split) {
    std::string sep = value::toText(arg(args, 0));
    std::vector<Value> parts;
    // An empty separator splits into single bytes. It needs its own branch, because find would
    // match it at start every time and the loop below would not advance.
    if (sep.empty()) {
      for (char c : s) parts.emplace_back(std::string(1, c));
    } else {
      std::size_t start = 0;
      for (std::size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size())
        parts.emplace_back(s.substr(start, at - start));
      // The rest after the last separator is added even when empty: "a,b," split at "," gives "a",
      // "b" and "", and an empty string gives one empty part.
      parts.emplace_back(s.substr(start));
    }
    out = Value::array(std::move(parts));
  } else {
    return false;
  }
  return true;
}

// Takes the Value rather than the Array because the iterator has to hold on to the array itself.
bool arrayMethod(const Value& self, Symbol name, std::span<const Value> args, Value& out) {
  const Names& n = names();
  value::Array& a = self.asArray();
  if (name == n.push) {
    a.push(arg(args, 0));
    out = Value(static_cast<int32_t>(a.size()));
  } else if (name == n.pop) {
    // Popping an empty array gives null and is no error.
    if (a.items.empty()) {
      out = Value();
    } else {
      out = std::move(a.items.back());
      a.items.pop_back();
    }
  } else if (name == n.indexOf) {
    Value x = arg(args, 0);
    // Stands unless an equal element is found; the search stops at the first one.
    out = Value(-1);
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (value::equals(a.items[i], x)) {
        out = Value(static_cast<int32_t>(i));
        break;
      }
    }
  } else if (name == n.join) {
    std::string sep = value::toText(arg(args, 0)), text;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i) text += sep;
      text += value::toText(a.items[i]);
    }
    out = Value(std::move(text));
  } else if (name == n.iterator) {
    out = Value::host(make<ArrayIterator>(self));
  } else {
    return false;
  }
  return true;
}

bool mapMethod(value::Map& m, Symbol name, std::span<const Value> args, Value& out) {
  const Names& n = names();
  if (name == n.get) {
    out = m.get(arg(args, 0));
  } else if (name == n.set) {
    m.set(arg(args, 0), arg(args, 1));
    out = Value();
  } else if (name == n.exists) {
    out = Value(m.exists(arg(args, 0)));
  } else if (name == n.remove) {
    out = Value(m.remove(arg(args, 0)));
  } else if (name == n.keys) {
    out = Value::host(make<ListIterator>(m.keys()));
  } else if (name == n.iterator) {
    // The values are copied up front, so the script may change the map during the loop without
    // disturbing the walk.
    std::vector<Value> values;
    values.reserve(m.size());
    for (const auto& entry : m.entries()) values.push_back(entry.second);
    out = Value::host(make<ListIterator>(std::move(values)));
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool call(const Value& object, Symbol name, std::span<const Value> args, Value& result) {
  switch (object.kind()) {
    case Kind::String: return stringMethod(object.asString(), name, args, result);
    case Kind::Array:
    case Kind::List: return arrayMethod(object, name, args, result);
    case Kind::StringMap:
    case Kind::IntMap:
    case Kind::ObjectMap:
    case Kind::EnumValueMap: return mapMethod(object.asMap(), name, args, result);
    default: return false;
  }
}

Value get(const Value& object, Symbol name) {
  switch (object.kind()) {
    case Kind::String:
      if (name == names().length) return Value(static_cast<int32_t>(object.asString().size()));
      break;
    case Kind::Array:
    case Kind::List:
      if (name == names().length) return Value(static_cast<int32_t>(object.asArray().size()));
      break;
    case Kind::StringMap:
    case Kind::IntMap:
    case Kind::ObjectMap:
    case Kind::EnumValueMap: break;
    default: return {};
  }
  // A method read as a value: bound to its object, when the object has it.
  bool known = false;
  {
    // These lists repeat the names handled in stringMethod, arrayMethod and mapMethod. A method
    // added there but not here can be called directly, yet reads as null when taken as a value.
    const Names& n = names();
    Kind k = object.kind();
    if (k == Kind::String)
      known = name == n.charAt || name == n.charCodeAt || name == n.indexOf || name == n.substr || name == n.split;
    else if (k == Kind::Array || k == Kind::List)
      known = name == n.push || name == n.pop || name == n.indexOf || name == n.join || name == n.iterator;
    else
      known = name == n.get || name == n.set || name == n.exists || name == n.remove || name == n.keys ||
              name == n.iterator;
  }
  if (!known) return {};
  // The function captures the object and ignores the self it is invoked with, so it still acts on
  // that object after being stored elsewhere.
  return fn(
      [object, name](const Value&, std::span<const Value> args) {
        Value out;
        call(object, name, args, out);
        return out;
      },
      name.str().c_str());
}

// min doubles as the cursor: for 0...3, next gives 0, 1 and 2, after which min is 3 and hasNext is
// false. next itself does not check the end, so callers ask hasNext first.
Value IntIterator::getProperty(std::string_view name) {
  if (name == "min") return Value(min);
  if (name == "max") return Value(max);
  Value me = Value::host(value::Ref<value::HostObject>(this));
  if (name == "hasNext")
    return fn(
        [me](const Value&, std::span<const Value>) {
          auto& it = static_cast<IntIterator&>(me.asHost());
          return Value(it.min < it.max);
        },
        "hasNext");
  if (name == "next")
    return fn(
        [me](const Value&, std::span<const Value>) {
          auto& it = static_cast<IntIterator&>(me.asHost());
          const int32_t current = it.min;
          it.min = static_cast<int32_t>(static_cast<uint32_t>(current) + 1u);  // wraps like all Int arithmetic
          return Value(current);
        },
        "next");
  return {};
}

Value ArrayIterator::getProperty(std::string_view name) { return iteratorMember(*this, name); }

Value ListIterator::getProperty(std::string_view name) { return iteratorMember(*this, name); }

}  // namespace minscript::builtins
