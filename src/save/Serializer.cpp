/*
 * Turns a value and everything it holds into one line of tagged text. serialize is the recursive
 * centre: it guards the depth, lets writeValue pick the letter and helper for the kind, then
 * checks the size and records it for later references. Strings are numbered by first appearance
 * whatever the settings, objects only with useCache on, and a reader must number them in the same
 * order for references to match. The numbering, depth and size counters belong to the writer, so
 * several serialize calls on one writer append to one text and share them.
 */
#include "save/Serializer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "value/Registry.h"

namespace save {

using value::Kind;
using value::Value;

// Read only in the constructor: a change reaches writers made afterwards, including the one run
// creates, but not one already in use.
bool Serializer::USE_CACHE = false;
bool Serializer::USE_ENUM_INDEX = false;

namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '!' || c == '*' || c == '\'' || c == '(' || c == ')';
}

// An integer as the text writes it: "z" for 0, else "i" and its digits.
void writeInt(std::string& buf, std::int32_t i) {
  if (i == 0) {
    buf += 'z';
  } else {
    buf += 'i';
    buf += std::to_string(i);
  }
}

}  // namespace

DataTooLarge::DataTooLarge() : value::Thrown(Value("Data too large")) {}

// Works byte by byte, so a multi-byte character becomes several escapes: the UTF-8 bytes C3 A9
// give "%C3%A9".
std::string escapeString(std::string_view s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    // Must be unsigned: a negative char would make the shift below index outside the hex table.
    auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

Serializer::Serializer() : useCache(USE_CACHE), useEnumIndex(USE_ENUM_INDEX) {}

std::string Serializer::run(const Value& v) {
  Serializer s;
  s.serialize(v);
  return s._buf;
}

// A text of exactly maxSize still passes. With 0 this only checks what was already appended to
// _buf.
void Serializer::grow(std::size_t bytes) {
  _extra += bytes;
  if (written() > maxSize) throw DataTooLarge();
}

// The length written is that of the escaped text: "a b" gives "y5:a%20b", 8 bytes. Written again
// as "R0" it takes 2 bytes, and grow adds the other 6, so each use counts in full.
void Serializer::serializeString(std::string_view s) {
  const std::size_t start = written();
  auto it = _shash.find(s);
  if (it != _shash.end()) {
    _buf += 'R';
    _buf += std::to_string(it->second);
    grow(referenceGrowth(_stringSize[static_cast<std::size_t>(it->second)], written() - start));
    return;
  }
  _shash.emplace(std::string(s), _scount++);
  std::string escaped = escapeString(s);
  _buf += 'y';
  _buf += std::to_string(escaped.size());
  _buf += ':';
  _buf += escaped;
  // Pushed once per new string, so the index here equals the number the string got from _scount.
  _stringSize.push_back(written() - start);
  grow(0);
}

void Serializer::serializeName(std::string_view name) {
  DepthGuard guard(_depth, maxDepth);
  serializeString(name);
}

// Compares heap addresses, not contents: equal but separate objects are both written out. The
// position in _cache is the number that "r" refers to, so entries must keep their order.
bool Serializer::serializeRef(const Value& v) {
  const value::Heap* h = v.heap();
  for (std::size_t i = 0; i < _cache.size(); ++i) {
    if (_cache[i] == h) {
      const std::size_t start = written();
      _buf += 'r';
      _buf += std::to_string(i);
      // An object that is still being written has no recorded size yet; a reference to it from
      // inside itself counts only its own bytes.
      grow(referenceGrowth(i < _cacheSize.size() ? _cacheSize[i] : 0, written() - start));
      return true;
    }
  }
  _cache.push_back(h);
  return false;
}

void Serializer::serializeFloatText(double d) {
  // Fifteen digits keep ordinary values short; the few they do not give back
  // (the largest doubles would even round up to infinity) take seventeen.
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", d);
  if (value::scanNumber(text).value != d) std::snprintf(text, sizeof text, "%.17g", d);
  _buf += text;
}

void Serializer::serializeNumber(double d) {
  // A float that a value keeps as an integer is written as one.
  if (Value::keepsAsInt(d)) {
    writeInt(_buf, static_cast<std::int32_t>(d));
  } else if (std::isnan(d)) {
    _buf += 'k';
  } else if (std::isinf(d)) {
    _buf += d < 0 ? 'm' : 'p';
  } else {
    _buf += 'd';
    serializeFloatText(d);
  }
}

void Serializer::serializeFields(const Value& object) {
  if (const value::Object* o = object.getObject()) {
    for (const auto& [name, v] : o->fields()) {
      serializeName(name);
      serialize(v);
    }
  } else if (value::HostObject* h = object.getHost()) {
    for (const std::string& name : h->fieldNames()) {
      serializeName(name);
      serialize(h->getProperty(name));
    }
  }
  _buf += 'g';
}

void Serializer::serializeArray(const std::vector<Value>& items) {
  _buf += 'a';
  std::size_t nulls = 0;
  // Writes the pending run of nulls: one gives "n", three give "u3". It must run before any other
  // item and once after the loop, or trailing nulls would be lost.
  auto flushNulls = [&] {
    if (nulls == 1) {
      _buf += 'n';
    } else if (nulls > 1) {
      _buf += 'u';
      _buf += std::to_string(nulls);
      grow(nulls);  // each null counts as its own "n"
    }
    nulls = 0;
  };
  for (const Value& item : items) {
    if (item.isNull()) {
      ++nulls;
      continue;
    }
    flushNulls();
    serialize(item);
  }
  flushNulls();
  _buf += 'h';
}

void Serializer::serializeBytes(const std::vector<std::uint8_t>& data) {
  const std::size_t n = data.size();
  _buf += 's';
  // The count of 6-bit characters, rounded up, as no padding is written: 1 byte gives 2, 2 bytes
  // give 3, 3 bytes give 4.
  _buf += std::to_string((n * 8 + 5) / 6);
  _buf += ':';
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    unsigned b1 = data[i], b2 = data[i + 1], b3 = data[i + 2];
    _buf += BASE64[b1 >> 2];
    _buf += BASE64[((b1 << 4) | (b2 >> 4)) & 63];
    _buf += BASE64[((b2 << 2) | (b3 >> 6)) & 63];
    _buf += BASE64[b3 & 63];
  }
  // One or two bytes left over: the last character holds their remaining bits, filled up with zero
  // bits on the right.
  if (n - i == 2) {
    unsigned b1 = data[i], b2 = data[i + 1];
    _buf += BASE64[b1 >> 2];
    _buf += BASE64[((b1 << 4) | (b2 >> 4)) & 63];
    _buf += BASE64[(b2 << 2) & 63];
  } else if (n - i == 1) {
    unsigned b1 = data[i];
    _buf += BASE64[b1 >> 2];
    _buf += BASE64[(b1 << 4) & 63];
  }
}

void Serializer::serializeEnumValue(const Value& v) {
  if (useCache) {
    if (serializeRef(v)) return;
    // Takes back the entry serializeRef just made. The value is registered again after its
    // arguments, so objects inside them get lower numbers than the value itself.
    _cache.pop_back();
  }
  const value::EnumValue& e = v.asEnumValue();
  _buf += useEnumIndex ? 'j' : 'w';
  serializeName(e.type->name());
  if (useEnumIndex) {
    _buf += ':';
    _buf += std::to_string(e.index);
  } else {
    serializeName(e.constructorName());
  }
  _buf += ':';
  _buf += std::to_string(e.args.size());
  for (const Value& a : e.args) serialize(a);
  if (useCache) _cache.push_back(v.heap());
}

void Serializer::serializeHost(const Value& v) {
  value::HostObject& h = v.asHost();
  std::string_view name = h.className();
  if (name.empty()) value::fail("Cannot serialize " + value::toText(v));
  if (useCache) {
    if (serializeRef(v)) return;
    _cache.pop_back();
  }
  if (auto* custom = dynamic_cast<CustomSerializable*>(&h)) {
    _buf += 'C';
    serializeName(name);
    // Registered before the contents are written, so that a reference back to this object from its
    // own data finds it. The class name takes no object number.
    if (useCache) _cache.push_back(v.heap());
    custom->customSerialize(*this);
    _buf += 'g';
  } else {
    _buf += 'c';
    serializeName(name);
    if (useCache) _cache.push_back(v.heap());
    serializeFields(v);
  }
}

void Serializer::serialize(const Value& v) {
  DepthGuard guard(_depth, maxDepth);
  const std::size_t start = written();
  // Entries from this position on were added by this value or by something inside it. If none
  // were, the value was a reference or a kind that is not cached, and no size is recorded.
  const std::size_t firstCached = _cache.size();
  writeValue(v);
  grow(0);
  if (useCache && _cache.size() > firstCached) {
    // The value registered itself first (objects) or last (enumeration values).
    std::size_t slot = _cache[firstCached] == v.heap() ? firstCached : _cache.size() - 1;
    if (_cache[slot] == v.heap()) {
      // Outer objects still being written may have lower slots without a size; they are filled
      // with 0 until their own serialize call ends.
      if (_cacheSize.size() < _cache.size()) _cacheSize.resize(_cache.size(), 0);
      _cacheSize[slot] = written() - start;
    }
  }
}

void Serializer::writeValue(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: _buf += 'n'; return;
    case Kind::Bool: _buf += v.asBool() ? 't' : 'f'; return;
    case Kind::Int: writeInt(_buf, v.asInt()); return;
    case Kind::Float: serializeNumber(v.asFloat()); return;
    case Kind::String: serializeString(v.asString()); return;
    case Kind::Class: {
      const std::string& name = v.asClass().name();
      // A class value whose name is registered as an enumeration gets the same letter as an
      // enumeration value type.
      _buf += value::Registry::global().findEnum(name) ? 'B' : 'A';
      serializeName(name);
      return;
    }
    case Kind::Enum:
      _buf += 'B';
      serializeName(v.asEnum().name());
      return;
    case Kind::Object:
      // In each cached kind the reference check comes before the kind's letter, since "r" replaces
      // the whole value. It also registers the object ahead of its contents, which makes cycles
      // end in a reference.
      if (useCache && serializeRef(v)) return;
      _buf += 'o';
      serializeFields(v);
      return;
    case Kind::Function: value::fail("Cannot serialize function");
    case Kind::Array:
      if (useCache && serializeRef(v)) return;
      serializeArray(v.asArray().items);
      return;
    case Kind::Date:
      if (!std::isfinite(v.asDate().milliseconds)) break;  // no text reads back as such a date
      if (useCache && serializeRef(v)) return;
      _buf += 'v';
      serializeFloatText(v.asDate().milliseconds);
      return;
    case Kind::List:
      if (useCache && serializeRef(v)) return;
      _buf += 'l';
      for (const Value& item : v.asArray().items) serialize(item);
      _buf += 'h';
      return;
    case Kind::IntMap:
      if (useCache && serializeRef(v)) return;
      _buf += 'q';
      for (const auto& [k, x] : v.asMap().entries()) {
        // The colon sets off each key's digits, and "h" in place of a colon ends the map: 5 mapped
        // to null gives "q:5nh".
        _buf += ':';
        _buf += std::to_string(k.asInt());
        serialize(x);
      }
      _buf += 'h';
      return;
    case Kind::ObjectMap:
    case Kind::EnumValueMap:  // written as an object map: keys are values
      if (useCache && serializeRef(v)) return;
      _buf += 'M';
      for (const auto& [k, x] : v.asMap().entries()) {
        serialize(k);
        serialize(x);
      }
      _buf += 'h';
      return;
    case Kind::StringMap:
      if (useCache && serializeRef(v)) return;
      _buf += 'b';
      for (const auto& [k, x] : v.asMap().entries()) {
        serializeName(k.asString());
        serialize(x);
      }
      _buf += 'h';
      return;
    case Kind::Bytes:
      if (useCache && serializeRef(v)) return;
      serializeBytes(v.asBytes().data);
      return;
    case Kind::Host: serializeHost(v); return;
    case Kind::EnumValue: serializeEnumValue(v); return;
  }
  // Dates that are not finite leave the switch and fail here.
  value::fail("Cannot serialize " + value::toText(v));
}

}  // namespace save
