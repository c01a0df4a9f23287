/*
 * Holds the content of six element keywords between reading and building.
 * ElementArgumentBuilder::buildArgument picks the type by keyword and hands the value to the
 * constructor; the const createElement can then be called once for each tree that needs an element
 * of its own.
 */
#pragma once
// The action keywords "fire", "shot", "vanish", "event" and "command", and
// "variable".

#include <string>
#include <vector>

#include "bloc/Expression.h"
#include "bloc/element/Operand.h"
#include "bloc/parser/ElementArgument.h"
#include "bloc/parser/PatternArgument.h"

namespace bloc::parser {

class FireArgument final : public ElementArgument {
 public:
  explicit FireArgument(const value::Value& content);
  element::ElementPtr createElement() const override;

 private:
  // Kept as an argument rather than a built pattern, since a pattern has one parentElement link
  // and cannot belong to two holders.
  PatternArgumentPtr _patternArgument;
  bool _bind = false;
  bool _hide = false;
  std::string _category;
};

class ShotArgument final : public ElementArgument {
 public:
  explicit ShotArgument(const value::Value& content);
  element::ElementPtr createElement() const override;

 private:
  PatternArgumentPtr _patternArgument;
};

// Has no constructor for content: buildArgument makes it without passing the value on, so whatever
// stands under the keyword is ignored.
class VanishArgument final : public ElementArgument {
 public:
  element::ElementPtr createElement() const override;
};

class EventArgument final : public ElementArgument {
 public:
  explicit EventArgument(const value::Value& content);
  element::ElementPtr createElement() const override;

  std::string eventText;  // "null" when the list gives none
  std::vector<std::string> stringArguments;
};

class CommandArgument final : public ElementArgument {
 public:
  explicit CommandArgument(const value::Value& content);
  element::ElementPtr createElement() const override;

 private:
  std::string _commandText;
};

class VariableArgument final : public ElementArgument {
 public:
  explicit VariableArgument(const value::Value& content);
  element::ElementPtr createElement() const override;

 private:
  std::string _name;
  element::Operation _operation = element::Operation::set_operation;
  NumericalExpressionPtr _countExpression;
  bool _forceDeclaration = false;
};

}  // namespace bloc::parser
