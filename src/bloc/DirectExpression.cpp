#include "bloc/DirectExpression.h"

#include <cmath>
#include <cstdint>

#include "bloc/BlocMath.h"

namespace bloc {

namespace {

using minscript::Expr;
using minscript::Op;
using value::Value;

// `math` as the parser marks it.
bool isMath(const Expr& e) { return e.kind == Expr::EIdent && e.slot == minscript::kMath; }

// Values that never hold memory: evaluations allocate nothing and so cannot
// fail where the interpreter would report running out of memory.
bool isPlain(const Value& v) { return !v.isHeap(); }

// A constant number as evaluateNumber works with it.
DirectExpression::Number numberOf(const Value& v) { return {toNumber(v), v.isInt()}; }

// The operators whose result is a number whenever both operands are.
bool isNumberOperation(Op op) {
  return op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Div || op == Op::Mod;
}

}  // namespace

std::unique_ptr<DirectExpression> DirectExpression::prepare(const Expr& expression) {
  auto prepared = std::unique_ptr<DirectExpression>(new DirectExpression());
  if (!build(expression, 0, prepared->_root)) return nullptr;
  prepared->_givesNumber = prepared->_root.givesNumber;
  return prepared;
}

// Reads the one slot: a missing `math` reads as null.
bool DirectExpression::appliesTo(const minscript::Interp& interp) {
  static const value::Heap* const ours = BlocMath::classValue().heap();
  const Value& math = interp.variables.slotValue(minscript::kMath);
  return math.kind() == value::Kind::Class && math.heap() == ours;
}

bool DirectExpression::build(const Expr& e, int depth, Node& out) {
  if (depth > kMaxDepth) return false;
  switch (e.kind) {
    case Expr::EConst:
      if (!isPlain(e.constValue)) return false;
      out.kind = Node::constant;
      out.value = e.constValue;
      out.givesNumber = out.value.isNumber();
      out.number = numberOf(out.value);
      return true;
    case Expr::EParent: return build(*e.a, depth + 1, out);
    case Expr::EBinop:
      if (!minscript::isBinaryOperation(e.op)) return false;
      out.kind = Node::binary;
      out.op = e.op;
      out.operands.resize(2);
      if (!build(*e.a, depth + 1, out.operands[0]) || !build(*e.b, depth + 1, out.operands[1])) return false;
      out.givesNumber = isNumberOperation(e.op) && out.operands[0].givesNumber && out.operands[1].givesNumber;
      return true;
    case Expr::EUnop:
      if (e.op != Op::Neg) return false;
      out.kind = Node::negation;
      out.operands.resize(1);
      if (!build(*e.a, depth + 1, out.operands[0])) return false;
      out.givesNumber = out.operands[0].givesNumber;
      return true;
    case Expr::EField: {
      // A number of `math` (PI, TWO_PI).
      if (!isMath(*e.a)) return false;
      Value member = BlocMath::classValue().asClass().getStaticMember(e.name);
      if (member.isNull() || !isPlain(member)) return false;
      out.kind = Node::constant;
      out.value = member;
      out.givesNumber = out.value.isNumber();
      out.number = numberOf(out.value);
      return true;
    }
    case Expr::ECall: {
      // A function of `math`, called with the arguments' values.
      const Expr& callee = *e.a;
      if (callee.kind != Expr::EField || !isMath(*callee.a) || e.list.size() > kMaxArguments) return false;
      Value member = BlocMath::classValue().asClass().getStaticMember(callee.name);
      if (member.kind() != value::Kind::Function || !member.asFunction().plain()) return false;
      out.kind = Node::call;
      out.function = member.asFunction().plain();
      out.operands.resize(e.list.size());
      out.givesNumber = BlocMath::givesNumber(callee.name);
      for (std::size_t i = 0; i < e.list.size(); ++i) {
        if (!build(*e.list[i], depth + 1, out.operands[i])) return false;
        out.givesNumber = out.givesNumber && out.operands[i].givesNumber;
      }
      if (out.givesNumber) out.numberFunction = BlocMath::numberFunction(callee.name);
      return true;
    }
    default: return false;
  }
}

Value DirectExpression::evaluate(const Node& node) {
  // A constant operand is read where it is kept; any other is evaluated into `room`.
  auto operand = [](const Node& n, Value& room) -> const Value& {
    if (n.kind == Node::constant) return n.value;
    room = evaluate(n);
    return room;
  };
  switch (node.kind) {
    case Node::constant: return node.value;
    case Node::binary: {
      Value roomA, roomB;
      const Value& a = operand(node.operands[0], roomA);
      const Value& b = operand(node.operands[1], roomB);
      return minscript::binaryOperation(node.op, a, b);
    }
    case Node::negation: {
      Value room;
      return minscript::negation(operand(node.operands[0], room));
    }
    case Node::call: {
      const std::size_t count = node.operands.size();
      // The function is called on `math`, as the interpreter calls it.
      if (count == 0) return node.function(BlocMath::classValue(), {});
      if (count == 1) {
        Value room;
        return node.function(BlocMath::classValue(), std::span<const Value>(&operand(node.operands[0], room), 1));
      }
      Value arguments[kMaxArguments];
      for (std::size_t i = 0; i < count; ++i) {
        const Node& argument = node.operands[i];
        arguments[i] = argument.kind == Node::constant ? argument.value : evaluate(argument);
      }
      return node.function(BlocMath::classValue(), std::span<const Value>(arguments, count));
    }
  }
  return {};
}

namespace {

using Number = DirectExpression::Number;

// The number as a value made from the double keeps it: a whole number that
// the value stores as an Int becomes one (so -0.0 becomes 0), anything else
// stays as it is.
Number asValueKeepsIt(double d) {
  if (Value::keepsAsInt(d)) return {static_cast<double>(static_cast<std::int32_t>(d)), true};
  return {d, false};
}

Value toValue(Number n) { return n.isInt ? Value(static_cast<std::int32_t>(n.value)) : Value::rawFloat(n.value); }

// An Int number whole, for the value's 32-bit arithmetic.
std::int64_t whole(Number n) { return static_cast<std::int64_t>(n.value); }

// Out of line, so that the usual nodes (numbers, operators) take a small frame.
[[gnu::noinline]] Number otherOperation(Op op, Number a, Number b) {
  return numberOf(minscript::binaryOperation(op, toValue(a), toValue(b)));
}

}  // namespace

// Follows minscript's operators on numbers (binaryOperation, negation) step by step.
DirectExpression::Number DirectExpression::evaluateNumber(const Node& node) {
  switch (node.kind) {
    case Node::constant: return node.number;
    case Node::binary: {
      // A constant operand is read where it is kept.
      auto operand = [](const Node& n) { return n.kind == Node::constant ? n.number : evaluateNumber(n); };
      const Number a = operand(node.operands[0]);
      const Number b = operand(node.operands[1]);
      switch (node.op) {
        case Op::Add: return asValueKeepsIt(a.value + b.value);
        case Op::Sub:
          if (a.isInt && b.isInt) return asValueKeepsIt(Value::wrapped(whole(a) - whole(b)));
          return asValueKeepsIt(a.value - b.value);
        case Op::Mul:
          if (a.isInt && b.isInt) return asValueKeepsIt(Value::wrapped(whole(a) * whole(b)));
          return asValueKeepsIt(a.value * b.value);
        case Op::Div: return asValueKeepsIt(a.value / b.value);
        case Op::Mod: return asValueKeepsIt(std::fmod(a.value, b.value));
        default: return otherOperation(node.op, a, b);
      }
    }
    case Node::negation: return asValueKeepsIt(-evaluateNumber(node.operands[0]).value);
    case Node::call:
      // A function of numbers without arguments is called here, any other call out of line.
      if (node.numberFunction && node.operands.empty()) return {node.numberFunction(nullptr, 0), false};
      return callNumber(node);
  }
  return {0, false};
}

DirectExpression::Number DirectExpression::callNumber(const Node& node) {
  const std::size_t count = node.operands.size();
  if (node.numberFunction) {
    // A number of its own: the function's Float.
    double numbers[kMaxArguments];
    for (std::size_t i = 0; i < count; ++i) {
      const Node& argument = node.operands[i];
      numbers[i] = (argument.kind == Node::constant ? argument.number : evaluateNumber(argument)).value;
    }
    return {node.numberFunction(numbers, count), false};
  }
  if (count == 0) return numberOf(node.function(BlocMath::classValue(), {}));
  Value arguments[kMaxArguments];
  for (std::size_t i = 0; i < count; ++i) arguments[i] = toValue(evaluateNumber(node.operands[i]));
  return numberOf(node.function(BlocMath::classValue(), std::span<const Value>(arguments, count)));
}

}  // namespace bloc
