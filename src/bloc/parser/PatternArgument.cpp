/*
 * Turns pattern bodies into argument objects and builds pattern trees from them on demand. Named
 * arguments go into a registry by name; an alias stores only a name and searches that registry
 * when it is built, so it may refer to a pattern registered after it. Building a named argument
 * creates its top element, wraps it in a pattern, stores the result in Parser::patternDictionary
 * and links the element to its parent.
 */
#include "bloc/parser/PatternArgument.h"

#include <algorithm>
#include <vector>

#include "bloc/Utility.h"
#include "bloc/parser/ControlArguments.h"
#include "bloc/parser/Parser.h"
#include "bloc/parser/ParserUtility.h"
#include "bloc/parser/Report.h"
#include "bloc/parser/TreeBounds.h"

namespace bloc::parser {

using element::ElementName;

namespace {

// The names whose trees are being built, innermost last.
std::vector<std::string>& namesBeingBuilt() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

PatternPtr PatternArgument::createPattern() const { return Utility::NULL_PATTERN; }

std::unordered_map<std::string, std::shared_ptr<const NamedPatternArgument>>& PatternArgument::registry() {
  static std::unordered_map<std::string, std::shared_ptr<const NamedPatternArgument>> patternArgumentDictionary;
  return patternArgumentDictionary;
}

void PatternArgument::reset() { registry().clear(); }

// The body is checked before the registry is touched, so a rejected body leaves an earlier pattern
// of the same name registered. No tree is built here.
std::shared_ptr<const NamedPatternArgument> NamedPatternArgument::create(const value::Value& content,
                                                                         const std::string& patternName) {
  TreeBuild build;
  ElementArgumentPtr top;
  if (content.isNull())
    top = ParserUtility::NULL_ELEMENT_ARGUMENT();
  else if (ParserUtility::isSequence(content))
    top = std::make_shared<CollectionArgument>(ElementName::sequence_element, content);
  else if (content.isString())
    top = std::make_shared<AliasPatternArgument>(content.asString());
  else
    fail("Invalid pattern:\n" + ParserUtility::text(content));
  auto argument = std::make_shared<const NamedPatternArgument>(patternName, std::move(top));
  const bool added = registry().insert_or_assign(patternName, argument).second;
  if (!added) Report::notice("pattern name \"" + patternName + "\" given again: the later pattern is kept");
  return argument;
}

// Compares identity, not type: it works because create uses the one shared null element argument
// for a null body.
bool NamedPatternArgument::isEmpty() const { return _topElementArgument == ParserUtility::NULL_ELEMENT_ARGUMENT(); }

PatternPtr NamedPatternArgument::createPattern() const {
  TreeBuild build;
  TreeLevel level;
  // The name stays on the stack while the tree below it is built. If A uses B and B uses A, the
  // stack holds A, B when A is entered again, and the guard raises the cycle error instead of
  // recursing without end.
  CycleGuard guard(namesBeingBuilt(), _patternName);
  element::ElementPtr top = _topElementArgument->createElement();
  if (top == Utility::NULL_ELEMENT) return Utility::NULL_PATTERN;
  auto pattern = std::make_shared<NamedPattern>(_patternName, top);
  // This also runs when the pattern is built through an alias, so the entry then points to that
  // newest tree. A build that throws or gives the null element returns before this and leaves the
  // earlier entry in place.
  Parser::patternDictionary[_patternName] = pattern;
  setParent(*top, *pattern);
  return pattern;
}

AnonymousPatternArgument::AnonymousPatternArgument(const value::Value& list)
    : _topElementArgument(std::make_shared<CollectionArgument>(ElementName::sequence_element, list)) {}

// Nothing here records the pattern by name, so it is reachable only through the returned pointer.
PatternPtr AnonymousPatternArgument::createPattern() const {
  TreeLevel level;
  element::ElementPtr top = _topElementArgument->createElement();
  if (top == Utility::NULL_ELEMENT) return Utility::NULL_PATTERN;
  auto pattern = std::make_shared<AnonymousPattern>(top);
  setParent(*top, *pattern);
  return pattern;
}

PatternPtr AliasPatternArgument::createPattern() const {
  auto& names = registry();
  auto it = names.find(_patternName);
  if (it == names.end()) fail("No such pattern name: " + _patternName);
  // Keep the argument alive while it builds, even if a build re-registers the name.
  std::shared_ptr<const NamedPatternArgument> named = it->second;
  return named->createPattern();
}

PatternArgumentPtr PatternArgumentBuilder::parsePatternElement(const value::Value& content) {
  if (content.isNull()) return NULL_PATTERN_ARGUMENT();
  if (ParserUtility::isSequence(content)) return std::make_shared<AnonymousPatternArgument>(content);
  if (content.isString()) return std::make_shared<AliasPatternArgument>(content.asString());
  fail("Invalid pattern.");
}

// A separate object from ParserUtility::NULL_PATTERN_ARGUMENT, so a pointer comparison with one
// does not match the other.
const PatternArgumentPtr& PatternArgumentBuilder::NULL_PATTERN_ARGUMENT() {
  static const PatternArgumentPtr instance = std::make_shared<NullPatternArgument>();
  return instance;
}

}  // namespace bloc::parser
