/*
 * Turns one item of a pattern body into an argument, choosing by the shape of its value. A list
 * becomes a sequence, a mapping is dispatched on its single key, and anything else goes to the
 * pattern builder. Argument constructors call back into build for nested items, so each item has
 * its own catch and a bad one costs only itself. An exceeded tree bound is the exception and
 * travels up to the pattern.
 */
#include "bloc/parser/ElementArgument.h"

#include <exception>
#include <stdexcept>

#include "bloc/Utility.h"
#include "bloc/parser/ActionArguments.h"
#include "bloc/parser/ControlArguments.h"
#include "bloc/parser/OperandArguments.h"
#include "bloc/parser/ParserUtility.h"
#include "bloc/parser/PatternArgument.h"
#include "bloc/parser/PatternDefinition.h"
#include "bloc/parser/Report.h"
#include "bloc/parser/TreeBounds.h"
#include "minscript/Ast.h"

namespace bloc::parser {

using element::ElementName;

element::ElementPtr NullElementArgument::createElement() const { return Utility::NULL_ELEMENT; }

void setParent(element::Element& child, element::Element& holder) {
  // Compared by address, as both null objects are single shared instances. Patterns come through
  // here too, being elements themselves.
  if (&child == Utility::NULL_ELEMENT.get() || &child == Utility::NULL_PATTERN.get()) return;
  child.parentElement = &holder;
}

std::string ElementArgumentBuilder::getFirstKey(const value::Value& map) {
  const value::Map* m = map.getMap();
  if (!m) fail("Expected a mapping but received object without keys:\n" + ParserUtility::text(map));
  if (m->size() == 0) fail("Found an empty mapping.");
  // A mapping such as fire and wait side by side is refused, since one item stands for one
  // element; the two belong in separate list items.
  if (m->size() > 1) fail("Multiple key-value pairs for a single element:\n" + ParserUtility::text(map));
  return ParserUtility::text(m->entries().front().first);
}

ElementArgumentPtr ElementArgumentBuilder::buildArgument(ElementName elementName, const std::string& key,
                                                         const value::Value& content) {
  try {
    // Operand names have to be sorted out before the switch: it has no cases for them, so they
    // would reach the default and be taken for definition calls.
    if (element::isOperandName(elementName)) {
      if (element::isVectorOperandName(elementName)) return std::make_shared<VectorArgument>(elementName, content);
      return std::make_shared<ScalarArgument>(elementName, content);
    }
    switch (elementName) {
      case ElementName::fire_element: return std::make_shared<FireArgument>(content);
      case ElementName::wait_element: return std::make_shared<WaitArgument>(content);
      case ElementName::sequence_element:
      case ElementName::parallel_element: return std::make_shared<CollectionArgument>(elementName, content);
      case ElementName::async_element:
      case ElementName::endless_element: return std::make_shared<WrapperArgument>(elementName, content);
      case ElementName::loop_element: return std::make_shared<LoopArgument>(content);
      case ElementName::if_element: return std::make_shared<IfArgument>(content);
      case ElementName::command_element: return std::make_shared<CommandArgument>(content);
      case ElementName::vanish_element: return std::make_shared<VanishArgument>();
      case ElementName::variable_element: return std::make_shared<VariableArgument>(content);
      case ElementName::shot_element: return std::make_shared<ShotArgument>(content);
      case ElementName::event_element: return std::make_shared<EventArgument>(content);
      // A key that is no keyword arrives as null_element and is looked up as a definition. The
      // enum has lost its name by then, which is why the key is passed along as text.
      default: return PatternDefinitionParser::expandCall(key, content);
    }
  } catch (const std::runtime_error& e) {
    // Adds the keyword to the message. TreeTooLarge must not derive from std::runtime_error, or it
    // would be turned into an ordinary failure here and build would drop just the element.
    fail("Element <" + key + ">: " + e.what());
  }
}

ElementArgumentPtr ElementArgumentBuilder::build(const value::Value& content) {
  // Empty items leave before the bounds are counted, and are not reported as dropped.
  if (content.isNull()) return ParserUtility::NULL_ELEMENT_ARGUMENT();
  TreeLevel level;
  TreeBuild::count();
  try {
    ElementArgumentPtr result;
    if (ParserUtility::isSequence(content)) {
      result = std::make_shared<CollectionArgument>(ElementName::sequence_element, content);
    } else if (ParserUtility::isMap(content)) {
      std::string key = getFirstKey(content);
      const value::Value& v = content.asMap().entries().front().second;
      ElementName elementName = ParserUtility::stringToEnum(value::Value(key), "element", element::elementNameByName,
                                                            ElementName::null_element);
      result = buildArgument(elementName, key, v);
    } else {
      result = PatternArgumentBuilder::parsePatternElement(content);
    }
    if (!result) fail("Failed to create element argument:\n" + ParserUtility::text(content));
    return result;
  } catch (const TreeTooLarge&) {
    // This handler has to precede the one for std::exception, so that the bound is not swallowed
    // as a dropped element.
    throw;  // ends the pattern, not only this element
  } catch (const std::exception& e) {
    // Falls through to the null element argument after reporting, so the siblings of the item are
    // still read.
    Report::drop(DroppedItem::ELEMENT, e.what());
  } catch (...) {
    Report::drop(DroppedItem::ELEMENT, "Unknown error");
  }
  return ParserUtility::NULL_ELEMENT_ARGUMENT();
}

}  // namespace bloc::parser
