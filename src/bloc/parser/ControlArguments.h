/*
 * Declares the arguments for elements that hold or time other elements. Nested bodies are parsed
 * in the constructors through ElementArgumentBuilder and PatternArgumentBuilder, which makes
 * reading recursive, and are stored as arguments. createElement walks that stored tree again and
 * builds fresh elements from it.
 */
#pragma once
// The control keywords: "wait", "loop", "sequence" and "parallel" (and every
// list of elements), "async", "endless" and "if".

#include <optional>
#include <string>
#include <vector>

#include "bloc/Expression.h"
#include "bloc/element/ElementName.h"
#include "bloc/parser/ElementArgument.h"
#include "bloc/parser/PatternArgument.h"

namespace bloc::parser {

class WaitArgument final : public ElementArgument {
 public:
  explicit WaitArgument(const value::Value& content);
  element::ElementPtr createElement() const override;

 private:
  NumericalExpressionPtr _countExpression;
};

class LoopArgument final : public ElementArgument {
 public:
  explicit LoopArgument(const value::Value& content);
  element::ElementPtr createElement() const override;

 private:
  NumericalExpressionPtr _countExpression;
  PatternArgumentPtr _patternArgument;
};

// Also used by ElementArgumentBuilder::build for a bare list, which it treats as a sequence.
// createElement may return something other than a list element: the null element for no children,
// or the only child itself.
class CollectionArgument final : public ElementArgument {
 public:
  CollectionArgument(element::ElementName elementName, const value::Value& content);
  element::ElementPtr createElement() const override;
  static std::vector<ElementArgumentPtr> parseElementArray(const value::Value& list);

  const std::vector<ElementArgumentPtr>& elementArguments() const { return _elementArgumentArray; }

 private:
  // Either sequence_element or parallel_element; the constructor refuses other names.
  element::ElementName _elementName;
  std::vector<ElementArgumentPtr> _elementArgumentArray;
};

class WrapperArgument final : public ElementArgument {
 public:
  WrapperArgument(element::ElementName elementName, const value::Value& content);
  element::ElementPtr createElement() const override;

 private:
  // Not checked on construction; createElement fails on names other than async_element and
  // endless_element.
  element::ElementName _elementName;
  PatternArgumentPtr _patternArgument;
};

class IfArgument final : public ElementArgument {
 public:
  explicit IfArgument(const value::Value& content);
  element::ElementPtr createElement() const override;

 private:
  // An empty optional means the attribute was absent; the constructor makes sure that at least one
  // of the two is filled.
  std::optional<std::string> _expression;
  std::optional<std::string> _command;
  PatternArgumentPtr _thenArgument;
  PatternArgumentPtr _elseArgument;
};

}  // namespace bloc::parser
