/*
 * Reads a serialized text back into values, by recursive descent: one tag byte selects how the
 * next value is read, and containers read their parts through the same entry point. The reads
 * share one position in the text, the numbered lists that references point into, and a running
 * size that counts each reference by what it stands for. Values must therefore be numbered in the
 * order the text expects, before or after their parts depending on the tag. The outermost read
 * ends by writing the result out again as a check, so a value that could not be saved is refused
 * while loading.
 */
#include "save/Unserializer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>

#include "save/Serializer.h"
#include "value/Registry.h"

namespace save {

using value::Kind;
using value::Value;

value::Ref<value::ClassInfo> DefaultResolver::resolveClass(std::string_view name) {
  return value::Registry::global().findClass(name);
}
value::Ref<value::EnumInfo> DefaultResolver::resolveEnum(std::string_view name) {
  return value::Registry::global().findEnum(name);
}

std::shared_ptr<Resolver> NullResolver::instance() {
  static const std::shared_ptr<Resolver> shared = std::make_shared<NullResolver>();
  return shared;
}

std::shared_ptr<Resolver> Unserializer::DEFAULT_RESOLVER = std::make_shared<DefaultResolver>();

namespace {

// Anything that is not a hexadecimal digit counts as 0, so unescaping never fails on a malformed
// escape.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Alphabet index of each character code; codes outside the alphabet give 0.
const std::array<std::uint8_t, 256>& codes() {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> t{};
    for (std::size_t i = 0; i < Unserializer::BASE64.size(); ++i)
      t[static_cast<unsigned char>(Unserializer::BASE64[i])] = static_cast<std::uint8_t>(i);
    return t;
  }();
  return table;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isPrintable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// The byte's two hexadecimal digits.
void appendHex(std::string& out, unsigned char c) {
  static constexpr char digits[] = "0123456789ABCDEF";
  out += digits[c >> 4];
  out += digits[c & 0xF];
}

}  // namespace

// Turns "+" into a space and "%" with two digits into one byte: "%41" gives 4 * 16 + 1 = 65, the
// letter A. A "%" with fewer than two characters after it is kept as it stands. The result is
// never longer than the input, so the space reserved is enough.
std::string unescapeString(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < s.size()) {
      out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Makes text from a file fit for a one-line message: at most `most` bytes of it are shown, the
// unprintable ones as "\x" and two digits. With `most` 3, "abcd" shows as "abc... (4 bytes)", the
// count being that of the whole text.
std::string shownText(std::string_view text, std::size_t most) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < most; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (isPrintable(c)) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      appendHex(out, c);
    }
  }
  if (text.size() > most) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

Unserializer::Unserializer(std::string text) : _buf(std::move(text)), _resolver(DEFAULT_RESOLVER) {
  // A null default is replaced for later readers too, not for this one alone.
  if (!_resolver) _resolver = DEFAULT_RESOLVER = std::make_shared<DefaultResolver>();
}

Value Unserializer::run(std::string text) {
  Unserializer u(std::move(text));
  return u.unserialize();
}

// Null does not bring back the default resolver: it selects the shared NullResolver, so that
// _resolver can be used without a check.
void Unserializer::setResolver(std::shared_ptr<Resolver> r) { _resolver = r ? std::move(r) : NullResolver::instance(); }

// Reads an optional leading minus and the digits after it, and stops at the first other character;
// no digits at all give 0. The sum is unsigned, so too many digits wrap instead of overflowing a
// signed number: 4294967297 reads as 1, and 2147483648 comes out negative. Callers that need a
// length or an index must check its range themselves.
std::int32_t Unserializer::readDigits() {
  bool negative = false;
  std::uint32_t k = 0;
  std::size_t start = _pos;
  for (;;) {
    char c = at(_pos);
    if (c == '-' && _pos == start) {
      negative = true;
      ++_pos;
      continue;
    }
    if (!isDigit(c)) break;
    k = k * 10u + static_cast<std::uint32_t>(c - '0');
    ++_pos;
  }
  return static_cast<std::int32_t>(negative ? 0u - k : k);
}

double Unserializer::readFloat() {
  std::size_t start = _pos;
  for (;;) {
    char c = at(_pos);
    // Codes 43 to 57 are "+", ",", "-", ".", "/" and the digits. The position moves past the whole
    // run, also when the number scanned from it is shorter.
    if ((c >= 43 && c <= 57) || c == 'e' || c == 'E') {
      ++_pos;
    } else {
      break;
    }
  }
  // The position may already lie past the end, since tags are read with an increment that does not
  // check; substr would throw for such a start.
  start = std::min(start, _buf.size());
  value::NumberPrefix n = value::scanNumber(std::string_view(_buf).substr(start, std::min(_pos, _buf.size()) - start));
  return n.length == 0 ? std::numeric_limits<double>::quiet_NaN() : n.value;
}

void Unserializer::invalidChar() {
  // A byte that is no printable character shows as its code: the message is
  // one line of plain text whatever the text holds.
  std::string byte;
  // At the end of the text there is no byte to show, and the message gives the position alone.
  if (_pos < _buf.size()) {
    const auto c = static_cast<unsigned char>(_buf[_pos]);
    if (isPrintable(c)) {
      byte += static_cast<char>(c);
    } else {
      byte = "0x";
      appendHex(byte, c);
    }
  }
  value::fail("Invalid char " + byte + " at position " + std::to_string(_pos));
}

// The name is read as an ordinary value, so it may be a string reference, and a name spelled out
// takes its own number among the strings.
std::string Unserializer::readName() { return value::toText(unserialize()); }

// Reads pairs of key and value into the target up to the closing "g", which it consumes; a text
// that ends before it is an error. The caller has numbered the target already, so objects among
// the fields get later numbers.
void Unserializer::unserializeObject(const Value& target) {
  while (_pos < _buf.size()) {
    if (_buf[_pos] == 'g') {
      ++_pos;
      return;
    }
    Value key = unserialize();
    if (!key.isString()) value::fail("Invalid object key");
    Value v = unserialize();
    const std::string& name = key.asString();
    if (value::Object* o = target.getObject()) {
      o->set(name, std::move(v));
    } else if (value::HostObject* h = target.getHost()) {
      // A host object may refuse a field, and the whole read then fails instead of dropping the
      // saved value.
      if (!h->setProperty(name, v)) value::fail("Invalid field:" + shownText(name));
    }
  }
  value::fail("Invalid object");
}

// Reads what follows the constructor in the text: a colon, the number of arguments and the
// arguments. Both enum tags end here, whether they gave the constructor by name or by index.
Value Unserializer::unserializeEnum(const value::EnumInfo& e, std::string_view constructor) {
  if (at(_pos++) != ':') value::fail("Invalid enum format");
  std::int32_t count = readDigits();
  // Every argument takes at least one byte of the text.
  if (count > 0 && static_cast<std::size_t>(count) > _buf.size() - std::min(_pos, _buf.size()))
    value::fail("Invalid enum format");
  std::vector<Value> args;
  for (std::int32_t i = 0; i < count; ++i) args.push_back(unserialize());
  // The enumeration's own error would repeat the file's name as it comes.
  if (e.indexOf(constructor) < 0) value::fail("Unknown enum constructor " + e.name() + "." + shownText(constructor));
  return e.make(constructor, std::move(args));
}

// Counts bytes that the value would take beyond those of its text. Call it before making what it
// counts, so that the limit stops the read before the memory is taken.
void Unserializer::grow(std::size_t bytes) {
  _extra += bytes;
  if (expanded() > _limits.maxSize) throw DataTooLarge();
}

// Gives the value the next reference number, which is its index in three lists that must grow
// together. The order of these calls is part of the format: moving one changes what later
// references in the text mean. An open place cannot be referred to until close is called.
std::size_t Unserializer::remember(const Value& v, bool open) {
  _cache.push_back(v);
  _open.push_back(open);
  _cacheSize.push_back(1);  // a reserved place reads as null
  return _cache.size() - 1;
}

// Ends the reading of a numbered value: references to it are allowed from here on, and its size is
// all that was counted since `start`, its tag included. That size already holds the growth of
// references inside it, so references to references add up.
void Unserializer::close(std::size_t slot, std::size_t start) {
  _open[slot] = false;
  _cacheSize[slot] = expanded() - start;
}

// Reads elements up to "h", where "u" and a count stand for a run of nulls: "au3i1h" gives three
// nulls and a 1. The array takes its number before its elements: in "aogr1h" the array is 0 and
// the object 1, so both elements are that object. A reference to the array from inside itself
// gives null, where the other containers refuse it.
Value Unserializer::readArray() {
  // The tag has been read already, so one byte is taken off to count it in the size.
  const std::size_t start = expanded() - 1;
  Value result = Value::array();
  value::Array& a = result.asArray();
  std::size_t slot = remember(Value(), false);  // reserved: null until the array is complete
  for (;;) {
    char c = at(_pos);
    if (c == 'h') {
      ++_pos;
      break;
    }
    if (c == 'u') {
      ++_pos;
      std::int32_t n = readDigits();
      if (n < 0) value::fail("Invalid array length");
      // Counted before the resize, so that a few digits asking for a huge run fail without the
      // memory being allocated.
      grow(static_cast<std::size_t>(n));  // each null counts as its own "n"
      a.items.resize(a.items.size() + static_cast<std::size_t>(n));
      continue;
    }
    a.items.push_back(unserialize());
  }
  _cache[slot] = result;
  close(slot, start);
  return result;
}

// Accepts two forms: 19 characters of local date and time, recognized by four digits and a dash,
// or a number of milliseconds.
Value Unserializer::readDate() {
  if (isDigit(at(_pos)) && isDigit(at(_pos + 1)) && isDigit(at(_pos + 2)) && isDigit(at(_pos + 3)) &&
      at(_pos + 4) == '-') {
    if (_buf.size() - _pos < 19) value::fail("Invalid date format : " + shownText(std::string_view(_buf).substr(_pos)));
    std::string text = _buf.substr(_pos, 19);
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (std::size_t i = 0; i < 19; ++i) {
      bool ok = pattern[i] == 'd' ? isDigit(text[i]) : text[i] == pattern[i];
      if (!ok) value::fail("Invalid date format : " + shownText(text));
    }
    // stoi cannot fail here, as the pattern check has found a digit at each of these places.
    auto num = [&](std::size_t at, std::size_t len) { return std::stoi(text.substr(at, len)); };
    std::tm tm{};
    // tm counts years from 1900 and months from 0: 2024-03 becomes 124 and 2.
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(5, 2) - 1;
    tm.tm_mday = num(8, 2);
    tm.tm_hour = num(11, 2);
    tm.tm_min = num(14, 2);
    tm.tm_sec = num(17, 2);
    // A negative value lets mktime work out whether daylight saving time applied on that date.
    tm.tm_isdst = -1;
    tm.tm_wday = -1;  // mktime sets it on success: -1 is also one second before 1970
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && tm.tm_wday == -1) value::fail("Invalid date format : " + shownText(text));
    _pos += 19;
    return Value::date(static_cast<double>(t) * 1000.0);
  }
  const std::size_t start = _pos;
  double ms = readFloat();
  // The writer writes finite dates only; anything else could not be written again.
  if (!std::isfinite(ms))
    value::fail("Invalid date format : " + shownText(std::string_view(_buf).substr(start, _pos - start)));
  return Value::date(ms);
}

// Decodes base-64 text without padding; the count before the colon is that of the encoded
// characters, not of the bytes. Each four characters give three bytes, and two or three left over
// give one or two: 7 characters give 3 + 2 = 5 bytes.
Value Unserializer::readBytes() {
  const std::size_t start = expanded() - 1;
  std::int32_t count = readDigits();
  char colon = at(_pos++);
  // The position is compared with the size before the subtraction, which is unsigned and would
  // wrap to a huge number past the end.
  if (colon != ':' || count < 0 || _pos > _buf.size() || static_cast<std::size_t>(count) > _buf.size() - _pos)
    value::fail("Invalid bytes length");
  std::size_t n = static_cast<std::size_t>(count);
  std::size_t rest = n % 4;
  // Checked beforehand because the table gives 0 for characters outside the alphabet, which would
  // pass as data.
  if (std::string_view(_buf).substr(_pos, n).find_first_not_of(BASE64) != std::string_view::npos)
    value::fail("Invalid bytes");
  const auto& code = codes();
  auto c = [&](std::size_t i) -> unsigned { return code[static_cast<unsigned char>(_buf[_pos + i])]; };
  std::vector<std::uint8_t> out;
  out.reserve((n / 4) * 3 + (rest >= 2 ? rest - 1 : 0));
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    unsigned c1 = c(i), c2 = c(i + 1), c3 = c(i + 2), c4 = c(i + 3);
    // Four 6-bit codes are joined and cut into three bytes, the casts dropping the bits above the
    // eighth. Codes 1, 2, 3, 4 give 4, then 32 + 0 = 32, then 192 + 4 = 196.
    out.push_back(static_cast<std::uint8_t>((c1 << 2) | (c2 >> 4)));
    out.push_back(static_cast<std::uint8_t>((c2 << 4) | (c3 >> 2)));
    out.push_back(static_cast<std::uint8_t>((c3 << 6) | c4));
  }
  if (rest >= 2) {
    unsigned c1 = c(i), c2 = c(i + 1);
    out.push_back(static_cast<std::uint8_t>((c1 << 2) | (c2 >> 4)));
    if (rest == 3) {
      unsigned c3 = c(i + 2);
      out.push_back(static_cast<std::uint8_t>((c2 << 4) | (c3 >> 2)));
    }
  }
  _pos += n;
  Value v = Value::bytes(std::move(out));
  close(remember(v, false), start);
  return v;
}

// Reads an instance of a class that the resolver knows by the saved name. It is numbered before
// its contents, and stays open while they are read, so a field that refers back to its own
// instance is refused. With `custom` the instance reads its own data from this reader and must
// stop exactly before the closing "g".
Value Unserializer::readInstance(bool custom) {
  const std::size_t start = expanded() - 1;
  std::string name = readName();
  value::Ref<value::ClassInfo> cls = _resolver->resolveClass(name);
  if (!cls) value::fail("Class not found " + shownText(name));
  Value instance = cls->createEmpty();
  if (instance.kind() != Kind::Host && instance.kind() != Kind::Object)
    value::fail("Class not found " + shownText(name));
  std::size_t slot = remember(instance, true);
  if (!custom) {
    unserializeObject(instance);
    close(slot, start);
    return instance;
  }
  auto* hooks = instance.kind() == Kind::Host ? dynamic_cast<CustomSerializable*>(&instance.asHost()) : nullptr;
  if (!hooks) value::fail("Invalid custom data");
  hooks->customUnserialize(*this);
  if (at(_pos++) != 'g') value::fail("Invalid custom data");
  close(slot, start);
  return instance;
}

// Entry point for the outermost value and for each one nested in it. The guard holds this call's
// level in _depth until the return, so the size and writing checks run once, on the complete
// value.
Value Unserializer::unserialize() {
  DepthGuard guard(_depth, _limits.maxDepth);
  Value v = readValue();
  if (_depth == 1) {
    grow(0);  // a long text without references counts too
    requireWritable(v);
  }
  return v;
}

// Writes the value and discards the text; what matters is the error raised when it cannot be
// written. The tighter of the writer's and this reader's limits applies.
void Unserializer::requireWritable(const Value& v) const {
  Serializer writer;
  writer.maxDepth = std::min(writer.maxDepth, _limits.maxDepth);
  writer.maxSize = std::min(writer.maxSize, _limits.maxSize);
  writer.serialize(v);
}

// Reads one value by its tag. `start` is taken before the tag, so that the sizes kept for
// references cover the whole text of the value.
Value Unserializer::readValue() {
  const std::size_t start = expanded();
  char c = at(_pos++);
  switch (c) {
    case 'n': return {};
    case 't': return Value(true);
    case 'f': return Value(false);
    case 'z': return Value(0);
    case 'i': return Value(readDigits());
    case 'd': return Value(readFloat());
    case 'k': return Value(std::numeric_limits<double>::quiet_NaN());
    case 'm': return Value(-std::numeric_limits<double>::infinity());
    case 'p': return Value(std::numeric_limits<double>::infinity());
    case 'y': {
      std::int32_t len = readDigits();
      char colon = at(_pos++);
      if (colon != ':' || len < 0 || _pos > _buf.size() || static_cast<std::size_t>(len) > _buf.size() - _pos)
        value::fail("Invalid string length");
      // The length counts the escaped characters: "y5:a%20b" holds the three characters "a b". The
      // position moves by the escaped length, not by that of the result.
      std::string s = unescapeString(std::string_view(_buf).substr(_pos, static_cast<std::size_t>(len)));
      _pos += static_cast<std::size_t>(len);
      // Strings have a numbering of their own, apart from that of the objects.
      _scache.push_back(s);
      _scacheSize.push_back(expanded() - start);
      return Value(std::move(s));
    }
    case 'R': {
      std::int32_t n = readDigits();
      if (n < 0 || static_cast<std::size_t>(n) >= _scache.size()) value::fail("Invalid string reference");
      // A reference of a few bytes can stand for a long string, so the string's size is counted
      // again: after "y5:a%20b", "R0" is 2 bytes standing for 8.
      grow(referenceGrowth(_scacheSize[static_cast<std::size_t>(n)], expanded() - start));
      return Value(_scache[static_cast<std::size_t>(n)]);
    }
    case 'r': {
      std::int32_t n = readDigits();
      // A reference to an object still being read would make a cycle,
      // which shared values cannot free: it is refused.
      if (n < 0 || static_cast<std::size_t>(n) >= _cache.size() || _open[static_cast<std::size_t>(n)])
        value::fail("Invalid reference");
      // Without this count, a short text whose objects each refer several times to the one before
      // would describe a value that grows exponentially when written out.
      grow(referenceGrowth(_cacheSize[static_cast<std::size_t>(n)], expanded() - start));
      return _cache[static_cast<std::size_t>(n)];
    }
    case 'o': {
      Value o = Value::object();
      std::size_t slot = remember(o, true);
      unserializeObject(o);
      close(slot, start);
      return o;
    }
    case 'a': return readArray();
    case 'l': {
      Value l = Value::list();
      std::size_t slot = remember(l, true);
      while (at(_pos) != 'h') l.asArray().push(unserialize());
      ++_pos;
      close(slot, start);
      return l;
    }
    case 'b': {
      Value m = Value::stringMap();
      std::size_t slot = remember(m, true);
      while (at(_pos) != 'h') {
        Value key(readName());
        Value v = unserialize();
        m.asMap().set(key, std::move(v));
      }
      ++_pos;
      close(slot, start);
      return m;
    }
    case 'M': {
      Value m = Value::objectMap();
      std::size_t slot = remember(m, true);
      while (at(_pos) != 'h') {
        // Key and value are read in separate statements because C++ does not fix the order in
        // which the arguments of one call are evaluated.
        Value key = unserialize();
        Value v = unserialize();
        m.asMap().set(key, std::move(v));
      }
      ++_pos;
      close(slot, start);
      return m;
    }
    case 'q': {
      Value m = Value::intMap();
      std::size_t slot = remember(m, true);
      char next = at(_pos++);
      // Each entry is a colon, the key's digits and a value: "q:1i5:2i6h" maps 1 to 5 and 2 to 6.
      // The byte after each value tells whether another entry follows.
      while (next == ':') {
        std::int32_t key = readDigits();
        Value v = unserialize();
        m.asMap().set(Value(key), std::move(v));
        next = at(_pos++);
      }
      if (next != 'h') value::fail("Invalid IntMap format");
      close(slot, start);
      return m;
    }
    case 'v': {
      Value d = readDate();
      close(remember(d, false), start);
      return d;
    }
    case 's': return readBytes();
    case 'c': return readInstance(false);
    case 'C':
      // A tag that the limits turn off leaves the switch here and is reported as an unknown one
      // would be.
      if (!_limits.allowCustom) break;
      return readInstance(true);
    case 'A': {
      if (!_limits.allowClassRefs) break;
      std::string name = readName();
      value::Ref<value::ClassInfo> cls = _resolver->resolveClass(name);
      if (!cls) value::fail("Class not found " + shownText(name));
      return Value::classValue(cls);
    }
    case 'B': {
      if (!_limits.allowEnums) break;
      std::string name = readName();
      value::Ref<value::EnumInfo> e = _resolver->resolveEnum(name);
      if (!e) value::fail("Enum not found " + shownText(name));
      return Value::enumType(e);
    }
    case 'w': {
      if (!_limits.allowEnums) break;
      std::string name = readName();
      value::Ref<value::EnumInfo> e = _resolver->resolveEnum(name);
      if (!e) value::fail("Enum not found " + shownText(name));
      std::string constructor = readName();
      Value v = unserializeEnum(*e, constructor);
      // Numbered after its arguments, unlike an object and its fields: numbered values among the
      // arguments come before it.
      close(remember(v, false), start);
      return v;
    }
    // Gives the constructor by its index: "jy1:E:1:0" is the second constructor of E, without
    // arguments.
    case 'j': {
      if (!_limits.allowEnums) break;
      std::string name = readName();
      value::Ref<value::EnumInfo> e = _resolver->resolveEnum(name);
      if (!e) value::fail("Enum not found " + shownText(name));
      ++_pos;
      std::int32_t index = readDigits();
      if (index < 0 || static_cast<std::size_t>(index) >= e->constructors().size())
        value::fail("Unknown enum index " + shownText(name) + "@" + std::to_string(index));
      Value v = unserializeEnum(*e, e->constructors()[static_cast<std::size_t>(index)]);
      close(remember(v, false), start);
      return v;
    }
    case 'x': {
      if (!_limits.allowException) break;
      // The value that follows is thrown to the caller of the read instead of being returned.
      throw value::Thrown(unserialize());
    }
    default: break;
  }
  // Steps back onto the tag, so that the message shows that byte and its position.
  --_pos;
  invalidChar();
}

}  // namespace save
