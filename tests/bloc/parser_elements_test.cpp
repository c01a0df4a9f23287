/*
 * Checks how single items of the pattern language become runtime elements, which takes two steps:
 * argumentOf reads the YAML into an argument object, and createElement builds the element from it.
 * The tests are mostly tables of item texts with the expected kind, attributes or message. An item
 * refused while it is read gives a shared null argument and a report in Drops, whereas a bad
 * scalar expression gets through the reading and throws out of createElement. A change that moves
 * a check from one step to the other therefore shows up here.
 */
#include <gtest/gtest.h>

#include "bloc/Utility.h"
#include "bloc/parser/OperandArguments.h"
#include "bloc/parser/ParserUtility.h"
#include "minscript/Ast.h"
#include "parser_support.h"

namespace {

using namespace parsertest;

// The reset leaves no definitions behind. The rows with the keys Wait and null depend on that,
// because a key that is no element name is looked up as a definition.
class ParserElements : public ::testing::Test {
 protected:
  void SetUp() override { Parser::reset(); }
};

// Items that the builder turns into the element that does nothing, with the
// message it reports.
TEST_F(ParserElements, MalformedItemsDoNothingAndSayWhy) {
  struct Case {
    const char* item;
    const char* message;
  };
  // Frame counts are checked differently by the two operand forms. A position refuses 2.5 and the
  // text '60', while a speed accepts 2.5 and a text that starts with digits, as the operand table
  // further down shows; its rows here fail on -1, abc, true and NaN. Keys are case-sensitive, so
  // Wait is not wait. A plain yes is a text to this YAML reader, and shot refuses it for bind
  // although fire accepts it.
  const Case cases[] = {
      // forms
      {"5", "Invalid pattern."},
      {"true", "Invalid pattern."},
      {"{}", "Found an empty mapping."},
      {"{wait: 1, fire: }", "Multiple key-value pairs for a single element:\n{wait => 1, fire => null}"},
      {"{Wait: 3}", "Element <Wait>: No such pattern definition."},
      {"{null: 3}", "Element <null>: No such pattern definition."},
      {"{~: 3}", "Element <null>: No such pattern definition."},
      // wait and loop
      {"{wait: true}", "Element <wait>: Invalid expression: true"},
      {"{wait: [1]}", "Element <wait>: Invalid expression: [1]"},
      {"{loop: }", "Element <loop>: No content."},
      {"{loop: [1]}", "Element <loop>: Invalid content. Following object must be a map of attributes:\n[1]"},
      {"{loop: {pattern: [{wait: 1}]}}", "Element <loop>: Invalid expression: null"},
      {"{loop: {count: 2}}", "Element <loop>: No valid pattern."},
      {"{loop: {count: 2, pattern: {wait: 1}}}", "Element <loop>: Invalid pattern."},
      // lists and wrappers
      {"{sequence: {wait: 1}}",
       "Element <sequence>: Invalid content. Following object must be a list of elements:\n{wait => 1}"},
      {"{parallel: 3}", "Element <parallel>: Invalid content. Following object must be a list of elements:\n3"},
      {"{async: 3}", "Element <async>: Invalid pattern."},
      // if
      {"{if: 3}", "Element <if>: Invalid content. The following object must be a mapping of attributes: 3"},
      {"{if: }", "Element <if>: Invalid content. The following object must be a mapping of attributes: null"},
      {"{if: {expression: [1], then: p}}",
       "Element <if>: Invalid \"expression\" attribute. This must be a string: [1]"},
      {"{if: {command: 5, then: p}}", "Element <if>: Invalid \"command\" attribute. This must be a string: 5"},
      {"{if: {then: [{wait: 1}], else: p}}", "Element <if>: Found neither \"expression\" nor \"command\" attribute."},
      {"{if: {command: fire}}", "Element <if>: Found neither \"then\" nor \"else\" attribute."},
      {"{if: {command: fire, then: 2}}", "Element <if>: Invalid pattern."},
      // actions
      {"{fire: 3}", "Element <fire>: Invalid pattern."},
      {"{fire: true}", "Element <fire>: Invalid pattern."},
      {"{fire: {pattern: {wait: 1}}}", "Element <fire>: Invalid pattern."},
      {"{fire: {bind: 1}}", "Element <fire>: Invalid \"bind\" attribute: 1\nThis must be a boolean value."},
      {"{fire: {hide: 'true'}}", "Element <fire>: Invalid \"hide\" attribute: true\nThis must be a boolean value."},
      {"{fire: {category: 3}}", "Element <fire>: Invalid \"category\" attribute: 3\nThis must be a string value."},
      {"{shot: {bind: yes}}", "Element <shot>: Invalid \"bind\" attribute: yes\nThis must be a boolean data."},
      {"{shot: 2.5}", "Element <shot>: Invalid pattern."},
      {"{event: }", "Element <event>: Found no content."},
      {"{event: 3}", "Element <event>: Invalid content. Following must be a string:\n3"},
      {"{command: 3}", "Element <command>: Invalid content. Following must be a string:\n3"},
      {"{command: }", "Element <command>: Invalid content. Following must be a string:\nnull"},
      {"{variable: }", "Element <variable>: Found no attributes."},
      {"{variable: 3}", "Element <variable>: Invalid attributes: 3"},
      {"{variable: {name: a}}", "Element <variable>: Invalid expression: null"},
      {"{variable: [a, set]}", "Element <variable>: Invalid expression: null"},
      // operands
      {"{position: 5}", "Element <position>: Invalid attributes. The attributes must be either a map or an array."},
      {"{speed: }", "Element <speed>: Found no attributes."},
      {"{speed: [set]}", "Element <speed>: Not enough attributes."},
      {"{velocity: [set, 1]}", "Element <velocity>: Not enough attributes."},
      {"{speed: {value: 1}}", "Element <speed>: Found no \"operation\" attribute."},
      {"{speed: {operation: '', value: 1}}", "Element <speed>: Found no \"operation\" attribute."},
      {"{speed: {operation: 3, value: 1}}", "Element <speed>: Invalid \"operation\" attribute: 3"},
      {"{position: [[set], 1, 2]}", "Element <position>: Invalid \"operation\" attribute: [set]"},
      {"{speed: {operation: set}}", "Element <speed>: Found no \"value\" attribute."},
      {"{speed: [set, ~]}", "Element <speed>: Found no \"value\" attribute."},
      {"{speed: [set, 1, -1]}",
       "Element <speed>: Invalid \"frames\" attribute: -1\nThis must be zero or a positive integer."},
      {"{speed: [set, 1, abc]}",
       "Element <speed>: Invalid \"frames\" attribute: abc\nThis must be zero or a positive integer."},
      {"{speed: {operation: set, value: 1, frames: true}}",
       "Element <speed>: Invalid \"frames\" attribute: true\nThis must be zero or a positive integer."},
      {"{speed: [set, 1, .nan]}",
       "Element <speed>: Invalid \"frames\" attribute: NaN\nThis must be zero or a positive integer."},
      {"{position: {operation: add, values: [6, 180], frames: 2.5}}",
       "Element <position>: Invalid \"frames\" attribute: 2.5\nThis must be zero or a positive integer."},
      {"{position: {operation: add, values: [6, 180], frames: '60'}}",
       "Element <position>: Invalid \"frames\" attribute: 60\nThis must be zero or a positive integer."},
      {"{position: {operation: add, values: [6, 180], frames: -1}}",
       "Element <position>: Invalid \"frames\" attribute: -1\nThis must be zero or a positive integer."},
      {"{position: {operation: set}}", "Element <position>: Found no \"values\" attribute."},
      {"{position: {operation: set, values: [1]}}", "Element <position>: Invalid \"values\" attribute: [1]"},
      {"{position: {operation: set, values: [1, 2, 3]}}", "Element <position>: Invalid \"values\" attribute: [1,2,3]"},
      {"{position: {operation: set, values: [1, true]}}", "Element <position>: Invalid \"values\" attribute: [1,true]"},
      {"{position: [set, [1], 2]}", "Element <position>: Invalid attributes: [set,[1],2]"},
  };
  for (const auto& c : cases) {
    Drops drops;
    ElementArgumentPtr argument = argumentOf(c.item);
    // This compares identity, not content: a refused item has to give the one shared null
    // argument, which is how other code can recognise it.
    EXPECT_EQ(argument, ParserUtility::NULL_ELEMENT_ARGUMENT()) << c.item;
    // Comparing the whole list also proves that one bad item gives exactly one report. It is read
    // before createElement runs, so the message comes from the reading step.
    EXPECT_EQ(drops.messages(), std::vector<std::string>{c.message}) << c.item;
    // The null argument can still be built and yields the shared null element, so a caller can go
    // on without a special case for a refused item.
    EXPECT_EQ(argument->createElement(), Utility::NULL_ELEMENT) << c.item;
  }
}

TEST_F(ParserElements, ExpressionSyntaxErrorsWhileReadingDropTheElement) {
  // Vector values are parsed when the item is read: the typed error is contained there.
  Drops drops;
  // The sum lacks its right side. The same text in a speed passes the reading and throws later, as
  // the test of scalar values checks.
  EXPECT_EQ(argumentOf("{position: [set, 1, '1 +']}"), ParserUtility::NULL_ELEMENT_ARGUMENT());
  // Outside a definition nothing replaces $count, so the wait receives the text as it stands and
  // cannot read it as an expression.
  EXPECT_EQ(argumentOf("{wait: '$count'}"), ParserUtility::NULL_ELEMENT_ARGUMENT());
  EXPECT_EQ(drops.items.size(), 2u);
}

TEST_F(ParserElements, ItemsBuildTheirElements) {
  struct Case {
    const char* item;
    const char* kind;
  };
  // A list with one item gives that item itself, so [{wait: 1}] is a Wait and a parallel with one
  // child is no Parallel; two or more make a Sequence or a Parallel. Empty lists give the null
  // element. An async without content remains an Async, vanish accepts whatever content it is
  // given, and a wait without a value is valid although a loop without a count is not.
  const Case cases[] = {
      {"~", "null element"},
      {"[]", "null element"},
      {"[{wait: 1}]", "Wait"},
      {"[{wait: 1}, ~, {wait: 2}]", "Sequence"},
      {"[[{wait: 1}, {vanish: }]]", "Sequence"},
      {"{wait: }", "Wait"},
      {"{wait: 0}", "Wait"},
      {"{wait: '20 + math.random()'}", "Wait"},
      {"{sequence: }", "null element"},
      {"{sequence: []}", "null element"},
      {"{parallel: [{wait: 1}]}", "Wait"},
      {"{parallel: [{wait: 1}, {wait: 2}]}", "Parallel"},
      {"{loop: {count: 6, pattern: [{wait: 1}]}}", "Loop"},
      {"{async: }", "Async"},
      {"{async: [{wait: 1}]}", "Async"},
      {"{endless: [{wait: 1}, {fire: }]}", "Endless"},
      {"{if: {command: fire, then: [{wait: 1}]}}", "IfBranch"},
      {"{if: {expression: 'this.x > 0', else: [{wait: 1}]}}", "IfBranch"},
      {"{fire: }", "Fire"},
      {"{fire: [{vanish: }]}", "Fire"},
      {"{fire: {category: agent}}", "Fire"},
      {"{shot: {bind: true, pattern: [{fire: }]}}", "LocalShot"},
      {"{shot: }", "LocalShot"},
      {"{vanish: }", "Vanish"},
      {"{vanish: 5}", "Vanish"},
      {"{vanish: [1, 2]}", "Vanish"},
      {"{event: weak_shot_sound}", "TriggerEvent"},
      {"{command: fire}", "SendCommand"},
      {"{variable: {name: speed_change, value: 'math.random()'}}", "Variable"},
      {"{variable: [n, add, 1, ignored]}", "Variable"},
  };
  for (const auto& c : cases) {
    Drops drops;
    ElementArgumentPtr argument = argumentOf(c.item);
    element::ElementPtr e = argument->createElement();
    EXPECT_EQ(kindOf(*e), c.kind) << c.item;
    // The streamed message is evaluated just on failure, so front() is not reached while the list
    // is empty.
    EXPECT_TRUE(drops.items.empty()) << c.item << ": " << drops.items.front().message;
    // Every build makes new elements (the shared null objects aside).
    if (e != Utility::NULL_ELEMENT) {
      // The first element is still held by e, so its address cannot be reused and different
      // pointers really mean different objects.
      EXPECT_NE(argument->createElement(), e) << c.item;
    }
  }
}

TEST_F(ParserElements, ChildrenPointAtWhatHoldsThem) {
  // top owns the tree that the references below point into, so it has to stay in scope until the
  // last check on them.
  auto top = argumentOf("[{wait: 1}, {loop: {count: 2, pattern: [{fire: [{vanish: }]}, {wait: 1}]}}, {vanish: }]")
                 ->createElement();
  auto& sequence = dynamic_cast<Sequence&>(*top);
  // This assertion stops the test before elements[1] could be read from a shorter list.
  ASSERT_EQ(sequence.elements.size(), 3u);
  for (const auto& child : sequence.elements) EXPECT_EQ(child->parentElement, &sequence);
  auto& loop = dynamic_cast<Loop&>(*sequence.elements[1]);
  EXPECT_EQ(loop.pattern().parentElement, &loop);
  // The loop does not hold its list directly. An anonymous pattern stands between them, so the
  // links upward run from the Sequence to the pattern and from the pattern to the loop.
  auto& body = dynamic_cast<Sequence&>(dynamic_cast<AnonymousPattern&>(loop.pattern()).topElement());
  EXPECT_EQ(body.parentElement, &loop.pattern());
  auto& fire = dynamic_cast<Fire&>(*body.elements[0]);
  EXPECT_EQ(fire.pattern().parentElement, &fire);

  // An if may carry an expression and a command together; both are kept, and neither replaces the
  // other.
  auto branch =
      argumentOf("{if: {expression: 'true', command: go, then: [{wait: 1}], else: [{vanish: }]}}")->createElement();
  auto& ifBranch = dynamic_cast<IfBranch&>(*branch);
  EXPECT_TRUE(ifBranch.hasExpression() && ifBranch.hasCommand());
  EXPECT_EQ(ifBranch.commandText(), "go");
  EXPECT_EQ(ifBranch.thenElement().parentElement, &ifBranch);
  EXPECT_EQ(ifBranch.elseElement().parentElement, &ifBranch);
  // A missing branch is the shared null pattern, which keeps its own link.
  auto onlyThen = argumentOf("{if: {command: go, then: [{wait: 1}]}}")->createElement();
  EXPECT_EQ(&dynamic_cast<IfBranch&>(*onlyThen).elseElement(), Utility::NULL_PATTERN.get());
  // The null pattern is shared by every branch that is left out. If an IfBranch set itself as the
  // parent, the shared object would point at one holder among many, and at a destroyed one once
  // that holder is gone.
  EXPECT_EQ(Utility::NULL_PATTERN->parentElement, Utility::NULL_ELEMENT.get());
}

TEST_F(ParserElements, OperandKeywordsChooseTheirElements) {
  struct Case {
    const char* item;
    const char* kind;
    Operation operation;
    int frames;
  };
  const Operation S = Operation::set_operation, A = Operation::add_operation, U = Operation::subtract_operation;
  // Zero frames choose the NoWait kind and a positive count the Continuous one. An unknown
  // operation falls back by form: sett means add for a vector but set for a scalar. A scalar list
  // is operation, value, frames; a vector list is operation, two values, coordinates, and its
  // further item is ignored. Scalar frames are cut to a whole number, so 2.5 gives 2 and '10
  // frames' gives 10.
  const Case cases[] = {
      {"{shot_velocity: [set, 60, 0]}", "NoWaitVectorElement", S, 0},
      {"{position: {operation: add, values: [6, 180], frames: 60}}", "ContinuousVectorElement", A, 60},
      {"{position: {operation: set, values: [0, -330], coordinates: cartesian, frames: 10}}", "ContinuousVectorElement",
       S, 10},
      {"{velocity: [subtract, 1, 2]}", "NoWaitVectorElement", U, 0},
      {"{velocity: [sett, 1, 2]}", "NoWaitVectorElement", A, 0},
      {"{velocity: [Set, 1, 2, cartesian, extra]}", "NoWaitVectorElement", A, 0},
      {"{speed: [set, 2]}", "NoWaitLengthElement", S, 0},
      {"{speed: [sett, 2]}", "NoWaitLengthElement", S, 0},
      {"{speed: [set, 2, 30]}", "ContinuousLengthElement", S, 30},
      {"{speed: [set, 2, 30, extra]}", "ContinuousLengthElement", S, 30},
      {"{speed: {operation: set, value: 2, frames: 2.5}}", "ContinuousLengthElement", S, 2},
      {"{speed: {operation: set, value: 2, frames: '10 frames'}}", "ContinuousLengthElement", S, 10},
      {"{shot_speed: [add, 1, 5]}", "ContinuousLengthElement", A, 5},
      {"{distance: [subtract, 1]}", "NoWaitLengthElement", U, 0},
      {"{direction: [set, 10]}", "NoWaitAngleElement", S, 0},
      {"{direction: [add, 10]}", "NoWaitAngleElement", A, 0},
      {"{shot_direction: [subtract, 10]}", "NoWaitAngleElement", U, 0},
      {"{direction: [set, 10, 30]}", "ContinuousAngleElement", S, 30},
      {"{bearing: [add, 10, 30]}", "ContinuousAngleElement", A, 30},
      {"{bearing_angular_velocity: [set, 4]}", "NoWaitAngularVelocityElement", S, 0},
      {"{shot_direction_angular_velocity: [set, 4, 10]}", "ContinuousAngularVelocityElement", S, 10},
      {"{direction_angular_velocity: [subtract, 4, 10]}", "ContinuousAngularVelocityElement", U, 10},
  };
  for (const auto& c : cases) {
    Drops drops;
    element::ElementPtr e = argumentOf(c.item)->createElement();
    EXPECT_EQ(kindOf(*e), c.kind) << c.item;
    EXPECT_EQ(operationOf(*e), c.operation) << c.item;
    EXPECT_EQ(framesOf(*e), c.frames) << c.item;
    // Fallbacks are silent: even the rows with a misspelt operation or a surplus item must leave
    // no report.
    EXPECT_TRUE(drops.items.empty()) << c.item;
  }
}

TEST_F(ParserElements, ShotVectorsTakeAReferenceOnlyWhenSet) {
  using R = element::Reference;
  struct Case {
    const char* item;
    std::optional<R> reference;
    Coordinates coordinates;
  };
  // A plain position has no reference even when the item names one, and its coordinates are polar
  // unless stated otherwise.
  const Case cases[] = {
      {"[set, 60, 0]", std::nullopt, Coordinates::polar_coords},
      {"{operation: set, values: [1, 2], reference: relative}", std::nullopt, Coordinates::polar_coords},
  };
  for (const auto& c : cases) {
    VectorArgument position(ElementName::position_element, yaml(c.item));
    EXPECT_EQ(position.reference(), c.reference) << c.item;
    EXPECT_EQ(position.coordinates(), c.coordinates) << c.item;
  }
  struct ShotCase {
    ElementName name;
    const char* item;
    std::optional<R> reference;
  };
  // Without a reference, a set shot velocity is absolute and a set shot position relative. The
  // word is case-sensitive: Relative is not recognised, and the velocity stays absolute. With add
  // there is no reference, even if one is written.
  const ShotCase shotCases[] = {
      {ElementName::shot_velocity_element, "[set, 60, 0]", R::absolute_reference},
      {ElementName::shot_position_element, "[set, 0, 50, cartesian]", R::relative_reference},
      {ElementName::shot_position_element, "{operation: set, values: [1, 2], reference: absolute}",
       R::absolute_reference},
      {ElementName::shot_velocity_element, "{operation: set, values: [1, 2], reference: relative}",
       R::relative_reference},
      {ElementName::shot_velocity_element, "{operation: set, values: [1, 2], reference: Relative}",
       R::absolute_reference},
      {ElementName::shot_position_element, "{operation: add, values: [1, 2], reference: absolute}", std::nullopt},
  };
  for (const auto& c : shotCases) {
    VectorArgument argument(c.name, yaml(c.item));
    EXPECT_EQ(argument.reference(), c.reference) << c.item;
  }
  // The fourth list item selects the coordinates; the lists above without it are polar.
  EXPECT_EQ(VectorArgument(ElementName::shot_position_element, yaml("[set, 0, 50, cartesian]")).coordinates(),
            Coordinates::cartesian_coords);
}

TEST_F(ParserElements, ScalarValuesAreReadWhenTheTreeIsBuilt) {
  struct Case {
    const char* item;
    const char* message;
  };
  const Case cases[] = {
      {"{speed: [set, true]}", "LengthElement.create(): Invalid expression: true"},
      {"{shot_bearing: [set, [1]]}", "AngleElementBuilder.create(): Invalid expression: [1]"},
      {"{direction_angular_velocity: {operation: add, value: {a: 1}}}",
       "AngleVelocityElementBulider.create(): Invalid expression: {a => 1}"},
  };
  for (const auto& c : cases) {
    Drops drops;
    ElementArgumentPtr argument = argumentOf(c.item);
    // Reading must succeed here, as the bad value is meant to be found by createElement. Otherwise
    // the check below would test the wrong step.
    EXPECT_NE(argument, ParserUtility::NULL_ELEMENT_ARGUMENT()) << c.item;
    try {
      argument->createElement();
      // Reached just when nothing was thrown; without it an item that builds would pass unnoticed.
      ADD_FAILURE() << c.item << " built";
    } catch (const value::Thrown& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The error travels to the caller as an exception and is not also reported, unlike a refusal
    // while reading.
    EXPECT_TRUE(drops.items.empty());
  }
  // A syntax error has another type than the value errors above, so code that contains failures of
  // createElement has to handle both.
  EXPECT_THROW(argumentOf("{speed: [set, '1 +']}")->createElement(), minscript::Error);
}

TEST_F(ParserElements, ActionAttributes) {
  struct FireCase {
    const char* item;
    bool bind, hide;
    const char* category;
  };
  // The category is "default" when fire has no content or a plain list, but empty when it has a
  // mapping that names none, even {}. For bind, the texts yes and true count in the letter cases
  // shown and other texts, such as '1', mean false; the number 1 is refused in the table of
  // malformed items.
  const FireCase fires[] = {
      {"{fire: }", false, false, "default"},
      {"{fire: [{vanish: }]}", false, false, "default"},
      {"{fire: {}}", false, false, ""},
      {"{fire: {bind: 'YES'}}", true, false, ""},
      {"{fire: {bind: True}}", true, false, ""},
      {"{fire: {bind: 'True'}}", true, false, ""},
      {"{fire: {bind: yes}}", true, false, ""},
      {"{fire: {bind: no}}", false, false, ""},
      {"{fire: {bind: 'false'}}", false, false, ""},
      {"{fire: {bind: '1'}}", false, false, ""},
      {"{fire: {bind: ~, hide: true}}", false, true, ""},
      {"{fire: {category: agent, pattern: [{wait: 1}]}}", false, false, "agent"},
  };
  for (const auto& c : fires) {
    auto e = argumentOf(c.item)->createElement();
    auto* fire = dynamic_cast<Fire*>(e.get());
    // The pointer form of the cast gives null for another kind, and the assertion then ends the
    // test before fire is used.
    ASSERT_TRUE(fire) << c.item;
    EXPECT_EQ(fire->bind(), c.bind) << c.item;
    EXPECT_EQ(fire->hide(), c.hide) << c.item;
    EXPECT_EQ(fire->category(), c.category) << c.item;
  }

  struct EventCase {
    const char* item;
    const char* text;
    std::vector<std::string> arguments;
  };
  // The first list item is the event text and the rest become arguments in text form, so 0.5, true
  // and null arrive as words. An empty list gives the text null, whereas an event without content
  // is refused.
  const EventCase events[] = {
      {"{event: weak_shot_sound}", "weak_shot_sound", {}},
      {"{event: [boss, 1]}", "boss", {"1"}},
      {"{event: [fade_out_music, 0.5, true, ~]}", "fade_out_music", {"0.5", "true", "null"}},
      {"{event: []}", "null", {}},
  };
  for (const auto& c : events) {
    auto e = argumentOf(c.item)->createElement();
    auto& event = dynamic_cast<TriggerEvent&>(*e);
    EXPECT_EQ(event.eventText, c.text) << c.item;
    EXPECT_EQ(event.stringArguments, c.arguments) << c.item;
  }
  // The element is a temporary that lives until the end of the full expression, long enough for
  // the comparison to read its command.
  EXPECT_EQ(dynamic_cast<SendCommand&>(*argumentOf("{command: fire}")->createElement()).command().commandText, "fire");

  struct VariableCase {
    const char* item;
    const char* name;
    const VariableOperator* op;
    bool forceDeclaration;
  };
  // The value of force_declaration is taken as a whole number: '2 times' counts as 2 and is true,
  // 0.5 counts as 0 and is false, and x is false too. A missing name becomes the text null, the
  // number 5 becomes the name "5", and an unknown operation such as Add or sett means set.
  const VariableCase variables[] = {
      {"{variable: {name: speed_change, value: 1}}", "speed_change", &VariableOperators::setVariable, false},
      {"{variable: {value: 1}}", "null", &VariableOperators::setVariable, false},
      {"{variable: {name: v, operation: add, value: 1, force_declaration: true}}", "v", &VariableOperators::addVariable,
       true},
      {"{variable: {name: v, operation: Add, value: 1, force_declaration: 1}}", "v", &VariableOperators::setVariable,
       true},
      {"{variable: {name: v, value: 1, force_declaration: '2 times'}}", "v", &VariableOperators::setVariable, true},
      {"{variable: {name: v, value: 1, force_declaration: 0.5}}", "v", &VariableOperators::setVariable, false},
      {"{variable: {name: v, value: 1, force_declaration: x}}", "v", &VariableOperators::setVariable, false},
      {"{variable: {name: v, value: 1, force_declaration: false}}", "v", &VariableOperators::setVariable, false},
      {"{variable: [v, subtract, '2 * 3']}", "v", &VariableOperators::subtractVariable, false},
      {"{variable: [5, sett, 1]}", "5", &VariableOperators::setVariable, false},
  };
  for (const auto& c : variables) {
    auto e = argumentOf(c.item)->createElement();
    auto& variable = dynamic_cast<Variable&>(*e);
    EXPECT_EQ(variable.name.nameText, c.name) << c.item;
    // Operators are shared objects held by reference, so the address tells which one was chosen.
    EXPECT_EQ(&variable.op, c.op) << c.item;
    EXPECT_EQ(variable.forceDeclaration, c.forceDeclaration) << c.item;
  }
}

}  // namespace
