/*
 * Reads the content given to the fire, shot, vanish, event, command and variable keywords and
 * builds their elements in two stages. A constructor checks the content and stores what it read,
 * reporting bad content through fail; createElement then works from the stored values alone. Fire
 * and shot accept either a bare pattern or a map with a pattern attribute; they make the pattern
 * first, then the element that takes it, and link the two with setParent.
 */
#include "bloc/parser/ActionArguments.h"

#include <algorithm>
#include <cctype>

#include "bloc/element/Action.h"
#include "bloc/element/Shot.h"
#include "bloc/element/Variable.h"
#include "bloc/parser/ParserUtility.h"

namespace bloc::parser {

using value::Value;

namespace {

Value attribute(const Value& map, const char* name) { return map.asMap().get(Value(name)); }

// An index past the end gives a null value instead of failing, which lets short sequences leave
// out trailing items. The null is static so that the returned reference outlives the call. The
// list must already be known to be a sequence.
const Value& itemAt(const Value& list, std::size_t index) {
  static const Value none;
  const auto& items = list.asArray().items;
  return index < items.size() ? items[index] : none;
}

std::string lowerCase(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which plain
  // char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

// ---- fire ------------------------------------------------------------------

FireArgument::FireArgument(const Value& content) {
  if (!ParserUtility::isMap(content)) {
    _patternArgument = PatternArgumentBuilder::parsePatternElement(content);
    // Only the bare form gets this category; a map without a category attribute ends up with an
    // empty one.
    _category = "default";
    return;
  }
  _patternArgument = PatternArgumentBuilder::parsePatternElement(attribute(content, "pattern"));

  Value bind = attribute(content, "bind");
  // Text is accepted here, in any letter case: "Yes" becomes true, while other text such as "on"
  // becomes false without an error. The conversion has to come before the type check below, which
  // would reject a string.
  if (bind.isString()) {
    std::string text = lowerCase(bind.asString());
    bind = Value(text == "true" || text == "yes");
  }
  if (!bind.isNull() && !bind.isBool())
    fail("Invalid \"bind\" attribute: " + ParserUtility::text(bind) + "\nThis must be a boolean value.");
  _bind = bind.isBool() && bind.asBool();

  // Unlike bind, hide takes no text: the string "true" fails here. A null counts as false.
  Value hide = attribute(content, "hide");
  if (!hide.isNull() && !hide.isBool())
    fail("Invalid \"hide\" attribute: " + ParserUtility::text(hide) + "\nThis must be a boolean value.");
  _hide = hide.isBool() && hide.asBool();

  Value category = attribute(content, "category");
  if (!category.isNull() && !category.isString())
    fail("Invalid \"category\" attribute: " + ParserUtility::text(category) + "\nThis must be a string value.");
  _category = category.isString() ? category.asString() : std::string();
}

element::ElementPtr FireArgument::createElement() const {
  PatternPtr pattern = _patternArgument->createPattern();
  auto fire = std::make_shared<element::Fire>(pattern, _bind, _hide, _category);
  // The pattern was copied into the element, not moved, because it is still needed here; the link
  // can be set only once the element exists.
  setParent(*pattern, *fire);
  return fire;
}

// ---- shot ------------------------------------------------------------------

ShotArgument::ShotArgument(const Value& content) {
  if (!ParserUtility::isMap(content)) {
    _patternArgument = PatternArgumentBuilder::parsePatternElement(content);
    return;
  }
  _patternArgument = PatternArgumentBuilder::parsePatternElement(attribute(content, "pattern"));
  Value bind = attribute(content, "bind");
  if (!bind.isNull() && !bind.isBool())
    fail("Invalid \"bind\" attribute: " + ParserUtility::text(bind) + "\nThis must be a boolean data.");
}

element::ElementPtr ShotArgument::createElement() const {
  PatternPtr pattern = _patternArgument->createPattern();
  auto shot = std::make_shared<element::LocalShot>(pattern);
  setParent(*pattern, *shot);
  return shot;
}

// ---- vanish, event, command --------------------------------------------------

element::ElementPtr VanishArgument::createElement() const { return std::make_shared<element::Vanish>(); }

EventArgument::EventArgument(const Value& content) {
  if (content.isNull()) fail("Found no content.");
  if (content.isString()) {
    eventText = content.asString();
  } else if (ParserUtility::isSequence(content)) {
    const auto& items = content.asArray().items;
    // The first item names the event and the rest become its arguments in order: the items "a",
    // "b", "c" give the text "a" and the arguments "b" and "c". An empty sequence takes its text
    // from a null value and has no arguments.
    eventText = ParserUtility::text(itemAt(content, 0));
    for (std::size_t i = 1; i < items.size(); ++i) stringArguments.push_back(ParserUtility::text(items[i]));
  } else {
    fail("Invalid content. Following must be a string:\n" + ParserUtility::text(content));
  }
}

element::ElementPtr EventArgument::createElement() const {
  return std::make_shared<element::TriggerEvent>(eventText, stringArguments);
}

CommandArgument::CommandArgument(const Value& content) {
  if (!content.isString()) fail("Invalid content. Following must be a string:\n" + ParserUtility::text(content));
  _commandText = content.asString();
}

element::ElementPtr CommandArgument::createElement() const {
  return std::make_shared<element::SendCommand>(_commandText);
}

// ---- variable ----------------------------------------------------------------

VariableArgument::VariableArgument(const Value& content) {
  if (content.isNull()) fail("Found no attributes.");
  // Shared by both forms below, so that they accept the same operation names, with set_operation
  // handed over as the default.
  auto operation = [](const Value& v) {
    return ParserUtility::stringToEnum(v, "operation", element::operationByName, element::Operation::set_operation);
  };
  if (ParserUtility::isMap(content)) {
    _name = ParserUtility::text(attribute(content, "name"));
    _operation = operation(attribute(content, "operation"));
    _countExpression = ParserUtility::parseFloatExpression(attribute(content, "value"));
    Value force = attribute(content, "force_declaration");
    // Read as a number, where nonzero means forced; a missing attribute leaves the declaration
    // unforced.
    _forceDeclaration = !force.isNull() && value::toInt(force) != 0;
  } else if (ParserUtility::isSequence(content)) {
    // Items go by position: name, operation, value. This form has no place for force_declaration,
    // so forcing one takes the map form.
    _name = ParserUtility::text(itemAt(content, 0));
    _operation = operation(itemAt(content, 1));
    _countExpression = ParserUtility::parseFloatExpression(itemAt(content, 2));
    _forceDeclaration = false;
  } else {
    fail("Invalid attributes: " + ParserUtility::text(content));
  }
}

element::ElementPtr VariableArgument::createElement() const {
  return std::make_shared<element::Variable>(_name, _operation, _countExpression, _forceDeclaration);
}

}  // namespace bloc::parser
