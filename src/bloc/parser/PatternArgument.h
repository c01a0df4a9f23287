#pragma once
// Pattern arguments: a pattern body before it is built. A list body is an
// anonymous pattern, a text the named pattern of that name (an alias, resolved
// when the tree is built), an empty body the null pattern. Named pattern
// arguments register themselves by name; building one stores the new tree in
// Parser::patternDictionary.

#include <memory>
#include <string>
#include <unordered_map>

#include "bloc/element/Element.h"
#include "bloc/parser/ElementArgument.h"

namespace bloc::parser {

class NamedPatternArgument;

class PatternArgument : public ElementArgument {
 public:
  element::ElementPtr createElement() const override { return createPattern(); }
  // A new pattern; the null pattern for the base and the null argument.
  virtual PatternPtr createPattern() const;

  // Named pattern arguments by pattern name.
  static std::unordered_map<std::string, std::shared_ptr<const NamedPatternArgument>>& registry();
  // Empties the registry.
  static void reset();
};

using PatternArgumentPtr = std::shared_ptr<const PatternArgument>;

class NullPatternArgument final : public PatternArgument {};

class NamedPatternArgument final : public PatternArgument {
 public:
  // The argument of a "patterns" entry, registered under its name (replacing
  // an earlier one). A body that is not empty, a list or a text raises
  // "Invalid pattern:\n" and registers nothing.
  static std::shared_ptr<const NamedPatternArgument> create(const value::Value& content,
                                                            const std::string& patternName);

  // Builds a new tree and stores it in Parser::patternDictionary; an empty
  // body gives the null pattern and stores nothing. A pattern that uses itself
  // by name, directly or through others, raises "Pattern cycle: <name>".
  PatternPtr createPattern() const override;
  const std::string& patternName() const { return _patternName; }
  // Whether the body was empty (the null pattern, which is no fault).
  bool isEmpty() const;

  NamedPatternArgument(std::string patternName, ElementArgumentPtr topElementArgument)
      : _patternName(std::move(patternName)), _topElementArgument(std::move(topElementArgument)) {}

 private:
  std::string _patternName;
  ElementArgumentPtr _topElementArgument;
};

class AnonymousPatternArgument final : public PatternArgument {
 public:
  explicit AnonymousPatternArgument(const value::Value& list);
  PatternPtr createPattern() const override;

 private:
  ElementArgumentPtr _topElementArgument;
};

class AliasPatternArgument final : public PatternArgument {
 public:
  explicit AliasPatternArgument(std::string patternName) : _patternName(std::move(patternName)) {}
  // A new tree of the registered pattern of that name; raises
  // "No such pattern name: <name>" when there is none.
  PatternPtr createPattern() const override;
  const std::string& patternName() const { return _patternName; }

 private:
  std::string _patternName;
};

struct PatternArgumentBuilder {
  // Empty: the null pattern argument; a list: anonymous; a text: an alias;
  // anything else raises "Invalid pattern.".
  static PatternArgumentPtr parsePatternElement(const value::Value& content);
  static const PatternArgumentPtr& NULL_PATTERN_ARGUMENT();
};

}  // namespace bloc::parser
