#include "bloc/DirectExpression.h"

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

}  // namespace

std::unique_ptr<DirectExpression> DirectExpression::prepare(const Expr& expression) {
  auto prepared = std::unique_ptr<DirectExpression>(new DirectExpression());
  if (!build(expression, 0, prepared->_root)) return nullptr;
  return prepared;
}

bool DirectExpression::appliesTo(const minscript::Interp& interp) {
  static const auto* const ours = &BlocMath::classValue().asClass();
  const Value* math = interp.variables.findSlot(minscript::kMath);
  return math && math->kind() == value::Kind::Class && &math->asClass() == ours;
}

bool DirectExpression::build(const Expr& e, int depth, Node& out) {
  if (depth > kMaxDepth) return false;
  switch (e.kind) {
    case Expr::EConst:
      if (!isPlain(e.constValue)) return false;
      out.kind = Node::constant;
      out.value = e.constValue;
      return true;
    case Expr::EParent: return build(*e.a, depth + 1, out);
    case Expr::EBinop:
      if (!minscript::isBinaryOperation(e.op)) return false;
      out.kind = Node::binary;
      out.op = e.op;
      out.operands.resize(2);
      return build(*e.a, depth + 1, out.operands[0]) && build(*e.b, depth + 1, out.operands[1]);
    case Expr::EUnop:
      if (e.op != Op::Neg) return false;
      out.kind = Node::negation;
      out.operands.resize(1);
      return build(*e.a, depth + 1, out.operands[0]);
    case Expr::EField: {
      // A number of `math` (PI, TWO_PI).
      if (!isMath(*e.a)) return false;
      Value member = BlocMath::classValue().asClass().getStaticMember(e.name);
      if (member.isNull() || !isPlain(member)) return false;
      out.kind = Node::constant;
      out.value = member;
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
      for (std::size_t i = 0; i < e.list.size(); ++i)
        if (!build(*e.list[i], depth + 1, out.operands[i])) return false;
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

}  // namespace bloc
