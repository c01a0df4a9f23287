// Operators, assignments and increments.
#include <cmath>
#include <cstdint>
#include <string>

#include "minscript/Builtins.h"
#include "minscript/Interp.h"
#include "minscript/InterpSupport.h"

namespace minscript {

using value::Kind;

namespace {

// Evaluates operators in two layers: plain functions on values (`arithmetic`, `combine`, `before`,
// `bumped`) hold the rules, and the `Interp` methods evaluate operands and store results. `binop`
// and `unop` choose by operator; assignments, compound assignments and increments then choose by
// the kind of target: a name, a field or an element. A name is written to its local if one is in
// scope, otherwise to the global table. The order in which operands are evaluated is visible to
// scripts, so it must be kept.
double number(const Value& v) { return v.isInt() ? v.asInt() : v.asFloat(); }

[[gnu::noinline]] Value join(const Value& a, const Value& b) { return Value(value::toText(a) + value::toText(b)); }

// `+`: numbers add in doubles; anything else joins the two text forms.
inline Value add(const Value& a, const Value& b) {
  // The sum does not wrap: 2147483647 + 1 gives 2147483648, while `-` and `*` on two ints do wrap.
  if (a.isNumber() && b.isNumber()) [[likely]]
    return Value(number(a) + number(b));
  return join(a, b);
}

int32_t wrap(uint32_t v) { return Value::wrapped(v); }
uint32_t bits(const Value& v) { return static_cast<uint32_t>(value::toInt(v)); }
// Only the low five bits of the count are used, so a shift by 33 shifts by 1; C++ leaves shifts of
// 32 or more undefined.
uint32_t shift(const Value& v) { return bits(v) & 31u; }

// Whether a comes before b (or, with orEqual, before or equal to it).
bool before(const Value& a, const Value& b, bool orEqual) {
  // Null is ordered only against null, and only as equal: `null <= null` is true, `null < 1` and
  // `null >= 1` are both false.
  if (a.isNull() || b.isNull()) return orEqual && a.isNull() && b.isNull();
  const bool an = a.isNumber() || a.isBool(), bn = b.isNumber() || b.isBool();
  if (an && bn) {
    if (!a.isFloat() && !b.isFloat()) {
      int32_t x = value::toInt(a), y = value::toInt(b);
      return orEqual ? x <= y : x < y;
    }
    // A NaN on either side makes both forms false.
    double x = value::toFloat(a), y = value::toFloat(b);
    return orEqual ? x <= y : x < y;
  }
  if (a.isString() && b.isString()) {
    int c = a.asString().compare(b.asString());  // bytes as unsigned
    return orEqual ? c <= 0 : c < 0;
  }
  // A string and a number or bool have no order, so `<`, `<=`, `>` and `>=` all give false for
  // them.
  if ((a.isString() && bn) || (an && b.isString())) return false;
  if (a.isString() || b.isString()) {
    int c = value::toText(a).compare(value::toText(b));
    return orEqual ? c <= 0 : c < 0;
  }
  // The side that is neither number nor bool counts as 0, so -1 comes before an array.
  if (an || bn) {
    double x = an ? value::toFloat(a) : 0.0, y = bn ? value::toFloat(b) : 0.0;
    return orEqual ? x <= y : x < y;
  }
  // Two other objects have no meaningful order: by identity, stable and
  // reflexive for `<=`.
  auto ia = reinterpret_cast<std::uintptr_t>(a.heap()), ib = reinterpret_cast<std::uintptr_t>(b.heap());
  return orEqual ? ia <= ib : ia < ib;
}

// The two-operand operators that evaluate both operands, left first.
Value arithmetic(Op op, const Value& a, const Value& b) {
  switch (op) {
    case Op::Add: return add(a, b);
    case Op::Sub:
      // The difference is taken in 64 bits, where it cannot overflow, and then wrapped:
      // -2147483648 - 1 gives 2147483647.
      if (a.isInt() && b.isInt())
        return Value(static_cast<double>(Value::wrapped(std::int64_t(a.asInt()) - b.asInt())));
      return Value(value::toFloat(a) - value::toFloat(b));
    case Op::Mul:
      // Wrapped in the same way: 65536 * 65536 is 4294967296, which becomes 0.
      if (a.isInt() && b.isInt())
        return Value(static_cast<double>(Value::wrapped(std::int64_t(a.asInt()) * b.asInt())));
      return Value(value::toFloat(a) * value::toFloat(b));
    // Division is done in doubles even for two ints: 7 / 2 is 3.5, and a zero divisor gives an
    // infinity or NaN instead of trapping.
    case Op::Div: return Value(value::toFloat(a) / value::toFloat(b));
    // The result takes the sign of the left operand: -7 % 3 is -1.
    case Op::Mod: return Value(std::fmod(value::toFloat(a), value::toFloat(b)));
    case Op::And: return Value(wrap(bits(a) & bits(b)));
    case Op::Or: return Value(wrap(bits(a) | bits(b)));
    case Op::Xor: return Value(wrap(bits(a) ^ bits(b)));
    case Op::Shl: return Value(wrap(bits(a) << shift(b)));
    // Shifts the signed value, so the sign is kept: -8 >> 1 is -4, while the unsigned shift below
    // gives 2147483644.
    case Op::Shr: return Value(value::toInt(a) >> shift(b));
    case Op::UShr: return Value(wrap(bits(a) >> shift(b)));
    case Op::Eq: return Value(value::equals(a, b));
    case Op::Ne: return Value(!value::equals(a, b));
    case Op::Lt: return Value(before(a, b, false));
    case Op::Le: return Value(before(a, b, true));
    // Swaps the operands instead of negating `<=`, so that pairs without an order stay false here
    // as well.
    case Op::Gt: return Value(before(b, a, false));
    case Op::Ge: return Value(before(b, a, true));
    default: return {};
  }
}

// The combiner of a compound assignment: the target's value a, the right value b.
Value combine(Op op, const Value& a, const Value& b) {
  // Subtraction and multiplication stay in doubles here, even for two ints: `x *= x` with x at
  // 65536 gives 4294967296, where `x * x` wraps to 0. The bit operators share `arithmetic`'s
  // rules.
  switch (op) {
    case Op::AddAssign: return add(a, b);
    case Op::SubAssign: return Value(value::toFloat(a) - value::toFloat(b));
    case Op::MulAssign: return Value(value::toFloat(a) * value::toFloat(b));
    case Op::DivAssign: return Value(value::toFloat(a) / value::toFloat(b));
    case Op::ModAssign: return Value(std::fmod(value::toFloat(a), value::toFloat(b)));
    case Op::AndAssign: return arithmetic(Op::And, a, b);
    case Op::OrAssign: return arithmetic(Op::Or, a, b);
    case Op::XorAssign: return arithmetic(Op::Xor, a, b);
    case Op::ShlAssign: return arithmetic(Op::Shl, a, b);
    case Op::ShrAssign: return arithmetic(Op::Shr, a, b);
    case Op::UShrAssign: return arithmetic(Op::UShr, a, b);
    default: return {};
  }
}

[[noreturn]] void invalidOp(const std::string& op) { throw Error::make(Error::EInvalidOp, op); }

// The value after `++` or `--`: a String gets the delta's text appended.
Value bumped(const Value& current, int delta) {
  // "a" becomes "a1" on `++` and "a-1" on `--`.
  if (current.isString()) return Value(current.asString() + std::to_string(delta));
  return Value(value::toFloat(current) + delta);
}

}  // namespace

// Must list the same operators as `arithmetic`: one listed only here would evaluate to null, and
// one missing here would be refused by `binop`.
bool isBinaryOperation(Op op) {
  switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
    case Op::And:
    case Op::Or:
    case Op::Xor:
    case Op::Shl:
    case Op::Shr:
    case Op::UShr:
    case Op::Eq:
    case Op::Ne:
    case Op::Ge:
    case Op::Le:
    case Op::Gt:
    case Op::Lt: return true;
    default: return false;
  }
}

Value binaryOperation(Op op, const Value& a, const Value& b) { return arithmetic(op, a, b); }

Value negation(const Value& v) { return Value(-value::toFloat(v)); }

Value Interp::binop(const Expr& e) {
  switch (e.op) {
    case Op::Assign: return assign(*e.a, *e.b);
    case Op::BoolAnd:
      // The right operand is skipped once the left decides, and the result is a bool, never the
      // operand itself.
      if (!value::isTrue(expr(*e.a))) return Value(false);
      return Value(value::isTrue(expr(*e.b)));
    case Op::BoolOr:
      if (value::isTrue(expr(*e.a))) return Value(true);
      return Value(value::isTrue(expr(*e.b)));
    case Op::Range: {
      int32_t min = value::toInt(expr(*e.a));
      int32_t max = value::toInt(expr(*e.b));
      return Value::host(value::make<builtins::IntIterator>(min, max));
    }
    case Op::AddAssign:
    case Op::SubAssign:
    case Op::MulAssign:
    case Op::DivAssign:
    case Op::ModAssign:
    case Op::AndAssign:
    case Op::OrAssign:
    case Op::XorAssign:
    case Op::ShlAssign:
    case Op::ShrAssign:
    case Op::UShrAssign: return assignOp(e);
    default: {
      // Checked before the operands are evaluated, so a refused operator has no side effects.
      if (!isBinaryOperation(e.op)) invalidOp(e.name.str());
      // Separate statements fix the order, since C++ does not specify the order in which call
      // arguments are evaluated.
      Value a = expr(*e.a);
      Value b = expr(*e.b);
      return arithmetic(e.op, a, b);
    }
  }
}

Value Interp::unop(const Expr& e) {
  switch (e.op) {
    case Op::Not: return Value(!value::isTrue(expr(*e.a)));
    case Op::Increment: return increment(*e.a, e.prefix, 1);
    case Op::Neg: return negation(expr(*e.a));
    case Op::Decrement: return increment(*e.a, e.prefix, -1);
    case Op::BitNot: return Value(~value::toInt(expr(*e.a)));
    default: invalidOp(e.name.str());
  }
}

Value Interp::assign(const Expr& left, const Expr& right) {
  // The right side runs before the target's own parts: in `a[i()] = f()`, `f` is called first,
  // then `i`.
  Value v = expr(right);
  switch (left.kind) {
    case Expr::EIdent:
      if (LocalRef* local = _locals.find(left.name))
        local->r = v;
      else
        variables.set(left.name, v);
      break;
    case Expr::EField: {
      Value object = expr(*left.a);
      set(object, left.name, v);
      break;
    }
    case Expr::EArray: {
      Value container = expr(*left.a);
      Value index = expr(*left.b);
      setElement(container, index, v);
      break;
    }
    default: invalidOp("=");
  }
  return v;
}

Value Interp::assignOp(const Expr& e) {
  const Expr& left = *e.a;
  const Expr& right = *e.b;
  switch (left.kind) {
    case Expr::EIdent: {
      // Holds a counted reference, because the right side can run any code and change the scope
      // before the result is stored.
      LocalRefPtr local = _locals.get(left.name);
      // Read before the right side runs: with x at 1, `x += (x = 5)` stores 6.
      Value current = resolve(left);
      Value v = combine(e.op, current, expr(right));
      if (local)
        local->r = v;
      else
        variables.set(left.name, v);
      return v;
    }
    case Expr::EField: {
      Value object = expr(*left.a);
      Value current = get(object, left.name);
      Value v = combine(e.op, current, expr(right));
      set(object, left.name, v);
      return v;
    }
    case Expr::EArray: {
      // Container and index are evaluated once and used for both the read and the write, so
      // `a[i++] += 1` moves i by one.
      Value container = expr(*left.a);
      Value index = expr(*left.b);
      Value current = elementOf(container, index);
      Value v = combine(e.op, current, expr(right));
      setElement(container, index, v);
      return v;
    }
    default: invalidOp(e.name.str());
  }
}

Value Interp::increment(const Expr& target, bool prefix, int delta) {
  switch (target.kind) {
    case Expr::EIdent: {
      // A bare pointer is enough, as no script code runs between this lookup and the store.
      LocalRef* local = _locals.find(target.name);
      Value current;
      if (local) {
        // A name found in neither place leaves `current` null, and the store below then creates
        // the global.
        current = local->r;
      } else if (const Value* global = variables.find(target.name)) {
        current = *global;
      }
      Value next = bumped(current, delta);
      if (local)
        local->r = next;
      else
        variables.set(target.name, next);
      return prefix ? next : current;
    }
    case Expr::EField: {
      Value object = expr(*target.a);
      Value current = get(object, target.name);
      Value next = bumped(current, delta);
      set(object, target.name, next);
      return prefix ? next : current;
    }
    case Expr::EArray: {
      Value container = expr(*target.a);
      Value index = expr(*target.b);
      // Elements are counted as 32-bit ints, unlike names and fields, so text is not appended to.
      // Unsigned addition makes overflow wrap: 2147483647 goes to -2147483648. The postfix form
      // gives the converted int, not the element as it was stored.
      int32_t current = value::toInt(elementOf(container, index));
      int32_t next = wrap(static_cast<uint32_t>(current) + static_cast<uint32_t>(delta));
      setElement(container, index, Value(next));
      return Value(prefix ? next : current);
    }
    default: invalidOp(delta > 0 ? "++" : "--");
  }
}

}  // namespace minscript
