// Stores raw definition bodies and expands calls to them by copying the body with the parameters
// written in. A call finds or creates its definition, validates the parameters, substitutes them
// and hands the copy to PatternArgumentBuilder. Two tables work together: the raw bodies as
// registered, and the definition objects made from them on first use. Registering a name again
// must drop its definition object, or calls would keep expanding the old body.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "bloc/parser/PatternDefinition.h"

#include <pcre2.h>

#include <algorithm>
#include <cctype>

#include "bloc/parser/ParserUtility.h"
#include "bloc/parser/TreeBounds.h"

namespace bloc::parser {

namespace {

// Definitions whose calls are being expanded, innermost last.
std::vector<std::string>& definitionsBeingExpanded() {
  static std::vector<std::string> names;
  return names;
}

// Escapes ASCII punctuation so that PCRE2 reads it literally: "a.b" becomes "a\.b". Letters and
// digits stay bare because a backslash could give them a special meaning, as in "\d". The loop
// variable is unsigned because std::isalnum must not get a negative value.
std::string escapeLiterally(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c < 128 && !std::isalnum(c)) out += '\\';
    out += static_cast<char>(c);
  }
  return out;
}

std::shared_ptr<pcre2_real_code_8> compileReference(const std::string& name) {
  std::string source = "\\$" + escapeLiterally(name) + "(?![A-Za-z0-9_])";
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), 0, &errorCode, &errorOffset, nullptr);
  if (!code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(errorCode, buffer, sizeof buffer);
    fail("Invalid parameter name: " + name + " (" + reinterpret_cast<const char*>(buffer) + ")");
  }
  // The deleter frees the compiled pattern with the last owner, so copies of a StringReplacer can
  // share it.
  return std::shared_ptr<pcre2_real_code_8>(code, pcre2_code_free);
}

// The inserted text: a doubled dollar sign stands for one.
std::string insertedText(const std::string& by) {
  std::string out;
  // Pairs are taken from the left: "$$5" gives "$5", and "$$$" gives "$$" because the third sign
  // has no partner.
  for (std::size_t i = 0; i < by.size(); ++i) {
    out += by[i];
    if (by[i] == '$' && i + 1 < by.size() && by[i + 1] == '$') ++i;
  }
  return out;
}

}  // namespace

// The constructor's own `name` has been moved from by the time the expression is compiled, so the
// member is read through this->name. That relies on `name` being declared before
// `regularExpression`.
PatternDefinition::StringReplacer::StringReplacer(std::string name, std::string by)
    : name(std::move(name)), by(std::move(by)), regularExpression(compileReference(this->name)) {}

std::string PatternDefinition::replaceText(const std::string& text, const StringReplacer& replacer) {
  pcre2_code* code = replacer.regularExpression.get();
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(code, nullptr), pcre2_match_data_free);
  const std::string inserted = insertedText(replacer.by);
  std::string out;
  PCRE2_SIZE from = 0;
  // With "$a-$a" and the value "1", the matches are 0 to 2 and 3 to 5, giving "1-1"; the search
  // from 5 then fails and ends the loop. Inserted text goes straight to the output, so the same
  // replacer never scans it again.
  while (from <= text.size()) {
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0, match.get(), nullptr);
    if (rc < 0) break;
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
    out.append(text, from, ovector[0] - from);
    out += inserted;
    from = ovector[1];  // a match is never empty: it holds at least the dollar sign
  }
  // Copies what follows the last match, which is the whole text when nothing matched.
  if (from < text.size()) out.append(text, from, std::string::npos);
  return out;
}

value::Value PatternDefinition::replace(const value::Value& content, const std::vector<StringReplacer>& stringReplacers,
                                        const std::vector<CollectionReplacer>& collectionReplacers) {
  if (const value::Map* map = content.getMap()) {
    value::Value copy = value::Value::map(map->kind());
    for (const auto& [key, v] : map->entries()) copy.asMap().set(key, replace(v, stringReplacers, collectionReplacers));
    return copy;
  }
  if (ParserUtility::isSequence(content)) {
    std::vector<value::Value> items;
    for (const value::Value& item : content.asArray().items)
      items.push_back(replace(item, stringReplacers, collectionReplacers));
    return value::Value::array(std::move(items));
  }
  if (!content.isString()) return content;
  std::string text = content.asString();
  // Replacers run one after another on the same text, so a value inserted by one can hold a
  // reference that a later one replaces. Parameter order therefore matters.
  for (const StringReplacer& replacer : stringReplacers) text = replaceText(text, replacer);
  for (const CollectionReplacer& replacer : collectionReplacers)
    if (text == replacer.before) return replacer.by;
  // Tests the text after substitution. With no value for `speed`, "$speed" becomes null, while
  // "2*$speed" keeps its reference because it does not start with the dollar sign.
  if (!text.empty() && text[0] == '$') return value::Value();
  return value::Value(std::move(text));
}

// The body's kind is judged after substitution. A body "$x" becomes an anonymous pattern when `x`
// is a list, an alias when it is a plain name, and the null pattern when `x` is not given.
PatternArgumentPtr PatternDefinition::createPatternArgument(const value::Value& parameters) const {
  return PatternArgumentBuilder::parsePatternElement(substitute(parameters));
}

// Needs a mapping, which validatePatternValueMap supplies even for a call without parameters.
value::Value PatternDefinition::substitute(const value::Value& parameters) const {
  std::vector<StringReplacer> stringReplacers;
  std::vector<CollectionReplacer> collectionReplacers;
  for (const auto& [key, v] : parameters.asMap().entries()) {
    std::string parameterName = ParserUtility::text(key);
    if (ParserUtility::isSequence(v) || ParserUtility::isMap(v))
      collectionReplacers.push_back(CollectionReplacer{"$" + parameterName, v});
    else
      stringReplacers.emplace_back(parameterName, ParserUtility::text(v));
  }
  return replace(nonParsedPattern, stringReplacers, collectionReplacers);
}

std::unordered_map<std::string, std::shared_ptr<const PatternDefinition>>&
PatternDefinitionParser::definitionDictionary() {
  static std::unordered_map<std::string, std::shared_ptr<const PatternDefinition>> dictionary;
  return dictionary;
}

value::Value& PatternDefinitionParser::nonParsedDefinitionMap() {
  static value::Value map = value::Value::stringMap();
  return map;
}

void PatternDefinitionParser::reset() {
  definitionDictionary().clear();
  nonParsedDefinitionMap() = value::Value::stringMap();
}

void PatternDefinitionParser::registerNonParsedDefinitions(const value::Value& definitions) {
  value::Map& stored = nonParsedDefinitionMap().asMap();
  for (const auto& [key, body] : definitions.asMap().entries()) {
    stored.set(key, body);
    // Drops the definition made from the previous body, so the next getOrParseDefinition makes a
    // new one.
    definitionDictionary().erase(ParserUtility::text(key));
  }
}

std::shared_ptr<const PatternDefinition> PatternDefinitionParser::getOrParseDefinition(const std::string& name) {
  auto it = definitionDictionary().find(name);
  if (it != definitionDictionary().end()) return it->second;
  return parseDefinition(name);
}

// Does not look for an existing definition and overwrites one if present; getOrParseDefinition is
// the entry that reuses it. The body is copied into the definition.
std::shared_ptr<const PatternDefinition> PatternDefinitionParser::parseDefinition(const std::string& name) {
  const value::Value* body = nonParsedDefinitionMap().asMap().find(value::Value(name));
  if (!body) fail("No such pattern definition.");
  if (body->isNull()) fail("No content for pattern definition.");
  auto definition = std::make_shared<const PatternDefinition>(name, *body);
  definitionDictionary()[name] = definition;
  return definition;
}

// A null body raises an error and ends the loop, but definitions made before it stay.
// parseDefinition writes only to the other table, so this iteration is not disturbed.
void PatternDefinitionParser::parseDefinitions() {
  for (const auto& [key, body] : nonParsedDefinitionMap().asMap().entries()) {
    std::string name = ParserUtility::text(key);
    if (!definitionDictionary().contains(name)) parseDefinition(name);
  }
}

value::Value PatternDefinitionParser::validatePatternValueMap(const value::Value& content) {
  value::Value result = value::Value::stringMap();
  if (content.isNull()) return result;
  if (!ParserUtility::isMap(content))
    fail("Invalid parameter format: " + ParserUtility::text(content) + "\nThis must be a mapping between strings.");
  for (const auto& [key, v] : content.asMap().entries()) {
    if (ParserUtility::isMap(key) || ParserUtility::isSequence(key))
      fail("Invalid parameter name: " + ParserUtility::text(key));
    // Skipping a null makes it equal to a parameter that was not given: no replacer is created for
    // it.
    if (v.isNull()) continue;
    if (ParserUtility::isMap(v)) fail("Invalid value: " + ParserUtility::text(v));
    result.asMap().set(key, v);
  }
  return result;
}

// The name is guarded before the lookup, and the guard lasts until the substituted body has become
// an argument. An unknown definition is reported before bad parameters, as the lookup comes first.
PatternArgumentPtr PatternDefinitionParser::expandCall(const std::string& name, const value::Value& content) {
  TreeLevel level;
  CycleGuard guard(definitionsBeingExpanded(), name);
  std::shared_ptr<const PatternDefinition> definition = getOrParseDefinition(name);
  return definition->createPatternArgument(validatePatternValueMap(content));
}

}  // namespace bloc::parser
