#pragma once
// A pattern expression made only of numbers, the arithmetic operators and
// members of `math` (`10 + math.randomSigned(2)`), prepared once so that an
// evaluation skips the interpreter's scope set-up, name look-ups and call
// dispatch: `math`'s members are found when the expression is prepared and
// its functions are called directly. It uses the interpreter's own operators,
// so it gives what the interpreter gives for the same tree, in the same order
// of calls, as long as the interpreter's `math` is the math object.

#include <cstdint>
#include <memory>
#include <vector>

#include "minscript/Ast.h"
#include "minscript/Interp.h"
#include "value/Objects.h"

namespace bloc {

class DirectExpression {
 public:
  // The prepared form of the tree, or null when it holds anything else.
  static std::unique_ptr<DirectExpression> prepare(const minscript::Expr& expression);

  // Whether an evaluation on this interpreter may take the prepared form:
  // its `math` is the math object.
  static bool appliesTo(const minscript::Interp& interp);
  // The same for any actor's interpreter, without reading it: true while no
  // `math` entry was set anywhere since the actors' first variables were made
  // (see notePatternVariables), which every actor's interpreter starts from
  // and none replaces.
  static bool appliesToActors() { return minscript::Variables::mathSets() == _mathSetsAtPatternVariables; }
  // Called once the actors' first variables are made, their `math` set to the
  // math object.
  static void notePatternVariables() { _mathSetsAtPatternVariables = minscript::Variables::mathSets(); }

  value::Value evaluate() const { return evaluate(_root); }

  // True when every value the tree makes is a number: numbers, `+`, `-`,
  // `*`, `/`, `%`, negation and `math`'s functions that give numbers, on
  // numbers. Such a tree is also prepared to be evaluated in doubles.
  bool givesNumber() const { return _givesNumber; }
  // For a tree that gives a number: toNumber(evaluate()), worked out in
  // doubles (each result kept as its value would keep it: a whole number from
  // -1 to 255 as an integer), without making a value but for a call's
  // arguments and result.
  double evaluateNumber() const { return evaluateNumber(_root).value; }

  // A number as a value holds it: its double, and whether the value is an
  // integer (which `-` and `*` of two integers wrap to 32 bits).
  struct Number {
    double value;
    bool isInt;
  };

 private:
  struct Node {
    enum Kind : unsigned char { constant, binary, negation, call };
    Kind kind = constant;
    // Every value under and at this node is a number (see givesNumber).
    bool givesNumber = false;
    minscript::Op op = minscript::Op::None;     // binary
    value::Value value;                         // constant
    Number number{0, false};                    // constant that is a number: its value as a number
    value::Function::Plain function = nullptr;  // call
    // A call of a function of numbers giving a Float: the same on doubles.
    double (*numberFunction)(const double*, std::size_t) = nullptr;
    std::vector<Node> operands;  // binary (two), negation (one), call (the arguments)
  };
  // Trees deeper than this run on the interpreter, which limits nesting.
  static constexpr int kMaxDepth = 64;
  // Calls with more arguments run on the interpreter.
  static constexpr std::size_t kMaxArguments = 4;

  static bool build(const minscript::Expr& e, int depth, Node& out);
  static value::Value evaluate(const Node& node);
  static Number evaluateNumber(const Node& node);
  // A call node's number, out of line.
  [[gnu::noinline]] static Number callNumber(const Node& node);

  Node _root;
  bool _givesNumber = false;

  // The count of `math` sets when the actors' first variables were made; none
  // before.
  static inline std::uint64_t _mathSetsAtPatternVariables = UINT64_MAX;
};

}  // namespace bloc
