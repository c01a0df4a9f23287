/*
 * Checks the content of the control keywords and builds their elements in two phases. The
 * constructors validate and parse nested bodies at once, so a malformed attribute fails while the
 * item is being read, where ElementArgumentBuilder::build catches it. createElement runs later, as
 * often as trees are needed: it builds the children or patterns first, then the element holding
 * them, and last links each child back with setParent.
 */
#include "bloc/parser/ControlArguments.h"

#include <cmath>

#include "bloc/Utility.h"
#include "bloc/element/Branch.h"
#include "bloc/element/Control.h"
#include "bloc/element/Operand.h"
#include "bloc/parser/ParserUtility.h"
#include "bloc/parser/Report.h"
#include "bloc/parser/TreeBounds.h"

namespace bloc::parser {

using element::ElementName;
using value::Value;

namespace {

// IfArgument relies on an absent key coming back as null to tell a missing attribute from a wrong
// one.
Value attribute(const Value& map, const char* name) { return map.asMap().get(Value(name)); }

}  // namespace

// ---- wait ------------------------------------------------------------------

WaitArgument::WaitArgument(const Value& content)
    : _countExpression(ParserUtility::parseFloatExpression(content.isNull() ? Value(1) : content)) {
  // A count the file gives as a number that is no frame count is noticed.
  if (!content.isNumber()) return;
  const double n = content.asNumber();
  // The isfinite test is needed for NaN, for which both comparisons are false. The bound is 2 to
  // the power 31, so -1 and 2147483648 are noticed while 2147483647 is not. The argument is kept
  // either way; this only reports.
  if (!std::isfinite(n) || n < 0 || n >= 2147483648.0)
    Report::notice("wait " + ParserUtility::text(content) + " is no frame count from 0 to 2147483647");
}

// Elements made by repeated calls share the one parsed expression; the Wait itself is new each
// time.
element::ElementPtr WaitArgument::createElement() const { return std::make_shared<element::Wait>(_countExpression); }

// ---- loop ------------------------------------------------------------------

LoopArgument::LoopArgument(const Value& content) {
  if (content.isNull()) fail("No content.");
  if (!ParserUtility::isMap(content))
    fail("Invalid content. Following object must be a map of attributes:\n" + ParserUtility::text(content));
  _countExpression = ParserUtility::parseFloatExpression(attribute(content, "count"));
  _patternArgument = PatternArgumentBuilder::parsePatternElement(attribute(content, "pattern"));
  // Compares pointers: the builder's null argument is a single shared object, so identity shows
  // that no usable body was found. WrapperArgument makes no such test.
  if (_patternArgument == PatternArgumentBuilder::NULL_PATTERN_ARGUMENT()) fail("No valid pattern.");
}

element::ElementPtr LoopArgument::createElement() const {
  PatternPtr pattern = _patternArgument->createPattern();
  auto loop = std::make_shared<element::Loop>(pattern, _countExpression);
  // Can run only once the loop exists, as the back link is the holder's address.
  setParent(*pattern, *loop);
  return loop;
}

// ---- sequence, parallel and lists ----------------------------------------------

CollectionArgument::CollectionArgument(ElementName elementName, const Value& content) : _elementName(elementName) {
  // Keeps _elementName to the two list kinds, which makes the last else in createElement a mere
  // guard.
  if (elementName != ElementName::sequence_element && elementName != ElementName::parallel_element)
    fail("Passed invalid element. Maybe a bug.");
  // A keyword without content leaves the array empty, and createElement then gives the shared null
  // element.
  if (content.isNull()) return;
  if (!ParserUtility::isSequence(content))
    fail("Invalid content. Following object must be a list of elements:\n" + ParserUtility::text(content));
  _elementArgumentArray = parseElementArray(content);
}

// Keeps one argument per item: build answers a malformed item with the null element argument
// instead of throwing, so positions and length stay as written. TreeTooLarge is the exception that
// passes through and ends the whole list.
std::vector<ElementArgumentPtr> CollectionArgument::parseElementArray(const Value& list) {
  std::vector<ElementArgumentPtr> arguments;
  for (const Value& item : list.asArray().items) arguments.push_back(ElementArgumentBuilder::build(item));
  return arguments;
}

element::ElementPtr CollectionArgument::createElement() const {
  // Held until the return, so the children's own createElement calls run while this level is open.
  TreeLevel level;
  std::vector<element::ElementPtr> children;
  children.reserve(_elementArgumentArray.size());
  for (const ElementArgumentPtr& argument : _elementArgumentArray) {
    TreeBuild::count();
    children.push_back(argument->createElement());
  }
  if (children.empty()) return Utility::NULL_ELEMENT;
  // A list of one needs no holder, so its child is returned bare and gets its parent from the
  // caller. A sequence with a single wait builds just the Wait. Null elements count as children
  // here: a list of two with one malformed item still builds a list element.
  if (children.size() == 1) return children.front();
  element::ElementPtr list;
  // The fits test has to stand before the plain parallel case, which would otherwise take every
  // parallel list and leave ParallelChange unreached.
  if (_elementName == ElementName::sequence_element)
    list = std::make_shared<element::Sequence>(children);
  else if (_elementName == ElementName::parallel_element && element::ParallelChange::fits(children))
    list = std::make_shared<element::ParallelChange>(children);
  else if (_elementName == ElementName::parallel_element)
    list = std::make_shared<element::Parallel>(children);
  else
    fail("Invalid element. Maybe a bug.");
  // Children that are the shared null element are passed over inside setParent.
  for (const element::ElementPtr& child : children) setParent(*child, *list);
  return list;
}

// ---- async and endless -----------------------------------------------------------

WrapperArgument::WrapperArgument(ElementName elementName, const Value& content)
    : _elementName(elementName), _patternArgument(PatternArgumentBuilder::parsePatternElement(content)) {}

element::ElementPtr WrapperArgument::createElement() const {
  PatternPtr pattern = _patternArgument->createPattern();
  element::ElementPtr wrapper;
  if (_elementName == ElementName::async_element) {
    wrapper = std::make_shared<element::Async>(pattern);
  } else if (_elementName == ElementName::endless_element) {
    wrapper = std::make_shared<element::Endless>(pattern);
    // A body that takes no frame would repeat without end inside a single frame. containsWait is
    // asked of the built pattern, so this failure comes up when a tree is built, not when the
    // content is read.
    if (!pattern->containsWait()) fail("Invalid content. Contains no element which takes one or more frames.");
  } else {
    fail("Passed invalid element. Maybe a bug.");
  }
  setParent(*pattern, *wrapper);
  return wrapper;
}

// ---- if --------------------------------------------------------------------

IfArgument::IfArgument(const Value& content) {
  if (!ParserUtility::isMap(content))
    fail("Invalid content. The following object must be a mapping of attributes: " + ParserUtility::text(content));
  Value expression = attribute(content, "expression");
  // Null passes as not given; other values that are not strings, such as the number 1, are refused
  // rather than turned into text.
  if (!expression.isNull() && !expression.isString())
    fail("Invalid \"expression\" attribute. This must be a string: " + ParserUtility::text(expression));
  if (expression.isString()) _expression = expression.asString();
  Value command = attribute(content, "command");
  if (!command.isNull() && !command.isString())
    fail("Invalid \"command\" attribute. This must be a string: " + ParserUtility::text(command));
  if (command.isString()) _command = command.asString();
  Value thenBody = attribute(content, "then");
  Value elseBody = attribute(content, "else");
  _thenArgument = PatternArgumentBuilder::parsePatternElement(thenBody);
  _elseArgument = PatternArgumentBuilder::parsePatternElement(elseBody);
  if (!_expression && !_command) fail("Found neither \"expression\" nor \"command\" attribute.");
  // Looks at the values as read, not at the parsed arguments, so a body that is written but parses
  // to the null pattern still counts as given. One of the two bodies may be absent.
  if (thenBody.isNull() && elseBody.isNull()) fail("Found neither \"then\" nor \"else\" attribute.");
}

element::ElementPtr IfArgument::createElement() const {
  PatternPtr thenPattern = _thenArgument->createPattern();
  PatternPtr elsePattern = _elseArgument->createPattern();
  // A null pointer tells IfBranch that the attribute was not given. At least one of the two is
  // set, since the constructor refuses content with neither.
  auto branch = std::make_shared<element::IfBranch>(_expression ? &*_expression : nullptr,
                                                    _command ? &*_command : nullptr, thenPattern, elsePattern);
  setParent(*thenPattern, *branch);
  setParent(*elsePattern, *branch);
  return branch;
}

}  // namespace bloc::parser
