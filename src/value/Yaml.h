// YAML documents as values: the pattern files, the stage, music and sound
// tables and settings.yaml are all read through here.
//
// What a document becomes:
// - a mapping is a StringMap whose entries keep document order; each key is
//   the text form of the key node (the key 5 is the text "5", a null key the
//   text "null"); a key written twice keeps its first position and takes the
//   later value;
// - a sequence is an Array;
// - a scalar is typed by the YAML 1.2 core schema: null ("", "~", "null",
//   "Null", "NULL"), booleans ("true", "True", "TRUE" and the same for false;
//   "yes", "no", "on" and "off" stay texts), integers (decimal, "0o" octal,
//   "0x" hexadecimal), floats (".5", "1e3", "-.inf", ".nan", ...), every other
//   plain scalar a text. A quoted scalar, or one tagged "!" or "!!str", is
//   always a text. An integer outside the 32-bit range becomes a Float; a
//   float is stored by the value layer's rule (2.0 becomes the Int 2).
// - an alias is the anchored node's value, shared (not copied): treat the
//   returned tree as read-only.
//
// Only the first document of a text is kept (the rest are checked for syntax). A text without a document (empty,
// or only comments) gives null.
#pragma once

#include <string_view>

#include <functional>
#include <vector>

#include "value/Value.h"

namespace value {

class Yaml {
 public:
  // Parses the text. A syntax error raises a message (value::Thrown) of the
  // form "Invalid YAML at line L, column C: <reason>".
  static Value parse(std::string_view text);
  // Also tells of each key repeated in one mapping (the later value wins):
  // the keys of the mappings around it from the top, then the key itself.
  using RepeatedKeyListener = std::function<void(const std::vector<Value>& path)>;
  static Value parse(std::string_view text, const RepeatedKeyListener& onRepeatedKey);

  // The value of one plain (unquoted, untagged) scalar by the core schema.
  static Value resolvePlainScalar(std::string_view text);
};

}  // namespace value
