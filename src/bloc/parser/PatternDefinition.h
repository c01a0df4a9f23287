#pragma once
// Definitions: parameterised pattern templates. A call copies the raw body,
// writes the parameters into its texts ("$name" stands for the parameter
// `name`), and turns the copy into a pattern argument that stands as the
// element of the call.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bloc/parser/PatternArgument.h"
#include "value/Value.h"

struct pcre2_real_code_8;

namespace bloc::parser {

class PatternDefinition {
 public:
  PatternDefinition(std::string name, value::Value nonParsedPattern)
      : name(std::move(name)), nonParsedPattern(std::move(nonParsedPattern)) {}

  const std::string name;
  const value::Value nonParsedPattern;  // the raw body, never changed

  // The expansion with the (validated) parameter mapping: the pattern
  // argument of the substituted body.
  PatternArgumentPtr createPatternArgument(const value::Value& parameters) const;
  // The body with the parameters written in. A list parameter stands for a
  // whole "$name" text; every other value is written as its text form
  // (2.0 as "2", 0.85 as "0.85", true as "true").
  value::Value substitute(const value::Value& parameters) const;

  // One parameter whose value is written into texts.
  struct StringReplacer {
    StringReplacer(std::string name, std::string by);
    std::string name;  // without the dollar sign
    std::string by;
    // "$" and the name taken literally, not followed by a letter, a digit or
    // an underscore.
    std::shared_ptr<pcre2_real_code_8> regularExpression;
  };
  // One parameter whose value (a list) replaces a whole "$name" text.
  struct CollectionReplacer {
    std::string before;  // "$" + name
    value::Value by;
  };

  // The substituting copy: mapping keys are kept, texts get every "$name"
  // reference of a string parameter replaced (whole names only: "$speed"
  // leaves "$speed_change" alone), a text that is exactly "$name" of a list
  // parameter becomes the list, and a text that still starts with "$"
  // becomes null.
  static value::Value replace(const value::Value& content, const std::vector<StringReplacer>& stringReplacers,
                              const std::vector<CollectionReplacer>& collectionReplacers);
  // Every whole-name "$name" in the text replaced by `by`, where a doubled
  // dollar sign in `by` stands for one.
  static std::string replaceText(const std::string& text, const StringReplacer& replacer);
};

struct PatternDefinitionParser {
  // The definitions made so far, by name.
  static std::unordered_map<std::string, std::shared_ptr<const PatternDefinition>>& definitionDictionary();
  // Every registered body by name (a StringMap, in registration order).
  static value::Value& nonParsedDefinitionMap();

  static void reset();
  // Stores each body of the mapping under its name; a name registered again
  // takes the new body, also when it was already used.
  static void registerNonParsedDefinitions(const value::Value& definitions);
  static std::shared_ptr<const PatternDefinition> getOrParseDefinition(const std::string& name);
  // Raises "No such pattern definition." or "No content for pattern definition.".
  static std::shared_ptr<const PatternDefinition> parseDefinition(const std::string& name);
  static void parseDefinitions();
  // The parameter mapping of a call: empty for null; parameters given as
  // null are left out.
  static value::Value validatePatternValueMap(const value::Value& content);

  // Expands the call of the named definition; a definition that calls itself,
  // directly or through others, raises "Pattern cycle: <name>".
  static PatternArgumentPtr expandCall(const std::string& name, const value::Value& content);
};

}  // namespace bloc::parser
