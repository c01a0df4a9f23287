/*
 * Turns YAML text into a tree of Value objects. The yaml-cpp parser reads the text and sends
 * events to Builder, which keeps the open containers on a stack and hands each finished node to
 * the container above it, or keeps it as the result when none is open. Scalars without a string
 * tag go through resolvePlainScalar, which tries null, booleans, integers and floats before
 * settling for text. Only the first document supplies the result, but later ones are still parsed
 * so that their errors surface. Parser exceptions and the checks made here both end in errorAt and
 * so share one message form.
 */
#include "value/Yaml.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace value {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isOctal(char c) { return c >= '0' && c <= '7'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An empty text fails, so a lone "-", whose body is empty once the sign is gone, stays a text
// instead of passing as a number without digits.
bool allOf(std::string_view s, bool (*pred)(char)) {
  if (s.empty()) return false;
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}

// A whole number: an Int when it fits 32 bits, else a Float.
Value wholeNumber(std::string_view digits, int base, bool negative) {
  // The sign is applied before the range test, so -2147483648 is still an Int while 2147483648
  // becomes a Float. The digits must come without sign or prefix and be valid in the base, since
  // the fallback below does not check them.
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n, base);
  if (ec == std::errc() && end == digits.data() + digits.size()) {
    if (negative) n = -n;
    if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
      return Value(static_cast<std::int32_t>(n));
    return Value::rawFloat(static_cast<double>(n));
  }
  // Beyond 64 bits: accumulate as a double.
  double d = 0;
  // Setting bit 0x20 turns an upper-case letter into lower case, so both 'F' and 'f' give 15.
  for (char c : digits) d = d * base + (isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
  return Value::rawFloat(negative ? -d : d);
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool isCoreFloat(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t intDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
  std::size_t fracDigits = 0;
  bool dot = false;
  if (i < s.size() && s[i] == '.') {
    dot = true;
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
  }
  // A digit is needed on at least one side of the point: "5." and ".5" pass, "." and "+" do not.
  if (intDigits == 0 && (!dot || fracDigits == 0)) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
    // An exponent mark needs digits after it, so "1e" and "1e+" remain texts.
    if (expDigits == 0) return false;
  }
  // Anything left over rejects the whole scalar: "1.2.3" stops at its second point.
  return i == s.size();
}

// Expects a text that isCoreFloat accepted: that guarantees a character after the sign for front()
// and one after the exponent mark. The sign is taken off by hand because from_chars does not
// accept a leading "+".
double parseCoreFloat(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // from_chars wants a digit before the point.
  std::string text = s.front() == '.' ? '0' + std::string(s) : std::string(s);
  double d = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (ec == std::errc::result_out_of_range) {
    // Too large: infinity; too small: zero (from_chars leaves d unchanged).
    std::size_t e = text.find_first_of("eE");
    d = (e != std::string::npos && text[e + 1] == '-') ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -d : d;
}

// Marks count lines and columns from zero, hence the added 1. A null mark has no position, so the
// message then leaves it out.
[[noreturn]] void errorAt(const YAML::Mark& mark, const std::string& reason) {
  std::ostringstream out;
  out << "Invalid YAML";
  if (!mark.is_null()) out << " at line " << mark.line + 1 << ", column " << mark.column + 1;
  out << ": " << reason;
  fail(out.str());
}

// The parser gives quoted scalars the tag "!", which is how "5" in quotes stays a text while a
// plain 5 becomes an Int.
bool isStringTag(const std::string& tag) { return tag == "!" || tag == "tag:yaml.org,2002:str"; }

// Builds the value tree from the parser's events with an explicit stack, so a
// deeply nested document costs no native recursion here.
class Builder final : public YAML::EventHandler {
 public:
  explicit Builder(const Yaml::RepeatedKeyListener* onRepeatedKey = nullptr) : _onRepeatedKey(onRepeatedKey) {}
  Value takeResult() { return std::move(_result); }

  const YAML::Mark& start() const { return _start; }

  void OnDocumentStart(const YAML::Mark& mark) override { _start = mark; }
  void OnDocumentEnd() override {}

  void OnNull(const YAML::Mark&, YAML::anchor_t anchor) override { complete(Value(), anchor); }

  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    // An anchor is complete only once its node has closed. In "&a [*a]" the alias arrives while
    // the sequence is still open, and accepting it would put an unfinished value inside itself.
    if (anchor >= _anchors.size() || !_anchors[anchor].second)
      errorAt(mark, "an alias refers to a node that contains it");
    // Anchor 0 means none: the alias uses an existing anchor and defines no new one.
    complete(_anchors[anchor].first, 0);
  }

  void OnScalar(const YAML::Mark&, const std::string& tag, YAML::anchor_t anchor, const std::string& text) override {
    complete(isStringTag(tag) ? Value(text) : Yaml::resolvePlainScalar(text), anchor);
  }

  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    open(Value::array(), false, anchor);
  }
  void OnSequenceEnd() override { close(); }

  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value) override {
    open(Value::stringMap(), true, anchor);
  }
  void OnMapEnd() override { close(); }

 private:
  // One open container. For a mapping, hasKey tells whether the next finished node is a value for
  // the held key or a new key.
  struct Frame {
    Value container;
    bool isMap;
    YAML::anchor_t anchor;
    Value key;
    bool hasKey = false;
  };

  void open(Value container, bool isMap, YAML::anchor_t anchor) {
    // Registers the anchor as incomplete before any child arrives, which lets OnAlias recognise a
    // reference from inside the node.
    reserveAnchor(anchor);
    _stack.push_back(Frame{std::move(container), isMap, anchor, Value(), false});
  }

  void close() {
    // The frame leaves the stack before complete runs, so that the finished container goes to its
    // parent and not into itself.
    Frame frame = std::move(_stack.back());
    _stack.pop_back();
    complete(std::move(frame.container), frame.anchor);
  }

  void reserveAnchor(YAML::anchor_t anchor) {
    if (anchor == 0) return;
    if (_anchors.size() <= anchor) _anchors.resize(anchor + 1);
    _anchors[anchor] = {Value(), false};
  }

  // Every finished node passes through here, scalars and aliases as well as closed containers. It
  // records the anchor first, then stores the node as the root, a sequence item, a mapping key or
  // a mapping value.
  void complete(Value v, YAML::anchor_t anchor) {
    if (anchor != 0) {
      reserveAnchor(anchor);
      _anchors[anchor] = {v, true};
    }
    if (_stack.empty()) {
      _result = std::move(v);
      return;
    }
    Frame& top = _stack.back();
    if (!top.isMap) {
      top.container.asArray().push(std::move(v));
    } else if (!top.hasKey) {
      top.key = std::move(v);
      top.hasKey = true;
    } else {
      // The test must come before set, after which the key would be present in any case. The
      // listener may be an empty function, as the one-argument parse passes, so it is checked as
      // well as the pointer.
      if (_onRepeatedKey && *_onRepeatedKey && top.container.asMap().exists(top.key)) {
        std::vector<Value> path;
        // Sequences add nothing to the path: a "b" repeated in "a: [{b: 1, b: 2}]" is reported as
        // a, b.
        for (const Frame& f : _stack)
          if (f.isMap) path.push_back(f.key);
        (*_onRepeatedKey)(path);
      }
      top.container.asMap().set(top.key, std::move(v));
      top.key = Value();
      top.hasKey = false;
    }
  }

  std::vector<Frame> _stack;
  std::vector<std::pair<Value, bool>> _anchors;  // by anchor id: value, complete
  Value _result;
  YAML::Mark _start;
  const Yaml::RepeatedKeyListener* _onRepeatedKey;
};

// True when the document at pos begins with "---" or when the text before it, less trailing blanks
// and line ends, ends with "...". A position outside the text gives false, which also keeps substr
// from throwing.
bool startsExplicitDocument(std::string_view text, int pos) {
  if (pos < 0 || static_cast<std::size_t>(pos) > text.size()) return false;
  if (text.substr(static_cast<std::size_t>(pos), 3) == "---") return true;
  std::string_view before = text.substr(0, static_cast<std::size_t>(pos));
  while (!before.empty() &&
         (before.back() == ' ' || before.back() == '\n' || before.back() == '\r' || before.back() == '\t'))
    before.remove_suffix(1);
  return before.size() >= 3 && before.substr(before.size() - 3) == "...";
}

}  // namespace

Value Yaml::resolvePlainScalar(std::string_view s) {
  if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL") return Value();
  if (s == "true" || s == "True" || s == "TRUE") return Value(true);
  if (s == "false" || s == "False" || s == "FALSE") return Value(false);

  std::string_view body = s;
  bool negative = false;
  // The null test above has already taken the empty text, so body[0] exists.
  if (body[0] == '-' || body[0] == '+') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // Integers go before floats because isCoreFloat accepts plain digits too. Leading zeros do not
  // mean octal: "010" is 10, while "0o10" is 8. The prefixed forms look at the unstripped text, so
  // "-0x1F" stays a text.
  if (allOf(body, isDigit)) return wholeNumber(body, 10, negative);
  if (s.size() > 2 && s[0] == '0' && s[1] == 'o' && allOf(s.substr(2), isOctal))
    return wholeNumber(s.substr(2), 8, false);
  if (s.size() > 2 && s[0] == '0' && s[1] == 'x' && allOf(s.substr(2), isHex))
    return wholeNumber(s.substr(2), 16, false);

  if (body == ".inf" || body == ".Inf" || body == ".INF")
    return Value(negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
  // Compared with its sign still on, so "-.nan" is a text although "-.inf" is a number.
  if (s == ".nan" || s == ".NaN" || s == ".NAN") return Value(std::numeric_limits<double>::quiet_NaN());
  if (isCoreFloat(s)) return Value(parseCoreFloat(s));
  return Value(s);
}

Value Yaml::parse(std::string_view text) { return parse(text, RepeatedKeyListener()); }

Value Yaml::parse(std::string_view text, const RepeatedKeyListener& onRepeatedKey) {
  std::istringstream in{std::string(text)};
  // The builder keeps only a pointer to the listener, which is enough because the builder does not
  // outlive this call.
  Builder builder(&onRepeatedKey);
  try {
    YAML::Parser parser(in);
    if (parser.HandleNextDocument(builder)) {
      // Later documents are read (so that a fault anywhere in the text is
      // reported) and dropped. The reader starts a new document wherever the
      // first one's top level ends; one that neither follows "..." nor starts
      // with "---" is content the first document could not hold. A token no
      // node can start with (a stray ',') is left where it is and
      // read as an empty document again and again: one that starts where
      // the one before it started ends the reading with an error.
      int previousStart = builder.start().pos;
      // Each later document gets a fresh Builder, so no stack or anchors carry over. These have no
      // listener, so their repeated keys are not reported.
      for (Builder rest; parser.HandleNextDocument(rest); rest = Builder()) {
        const YAML::Mark& start = rest.start();
        if (start.pos == previousStart) errorAt(start, "content that cannot start a document");
        if (!startsExplicitDocument(text, start.pos)) errorAt(start, "content after the end of the document");
        previousStart = start.pos;
      }
    }
  } catch (const YAML::Exception& e) {
    errorAt(e.mark, e.msg);
  }
  return builder.takeResult();
}

}  // namespace value
