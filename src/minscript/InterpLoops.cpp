// Loops, iteration and the control signals they catch.
#include "minscript/Builtins.h"
#include "minscript/Interp.h"
#include "minscript/InterpSupport.h"

namespace minscript {

using value::Kind;

namespace {

// Runs the loops by sending each pass through `runBody`, which reports whether to go on. Within a
// pass, `bodyStatement` hands a direct `break` or `continue` up as a `Pass`; one raised inside any
// other node arrives as a `StopSignal` and ends the pass the same way. Each loop notes the length
// of `_declared` on entry and restores to it on leaving, so names declared on the way fall out of
// scope.
struct IteratorNames {
  Symbol iterator = Symbol::intern("iterator");
  Symbol hasNext = Symbol::intern("hasNext");
  Symbol next = Symbol::intern("next");
};

const IteratorNames& iteratorNames() {
  static const IteratorNames n;
  return n;
}

}  // namespace

bool Interp::runBody(const Expr& body) {
  step();
  const std::size_t length = _declared.size();
  try {
    return bodyStatement(body) != Pass::Break;
  } catch (const StopSignal& s) {
    // A `return` belongs to the function around the loop, so it travels on.
    if (s.kind == StopSignal::SReturn) throw;
    // Raised from deeper inside (a switch, a try, an operand): the pass ends
    // as one ended by a direct `break` or `continue` does.
    restore(length);
    _steps += kStepsPerCatch;
    return s.kind == StopSignal::SContinue;
  }
}

Interp::Pass Interp::bodyStatement(const Expr& e) {
  switch (e.kind) {
    case Expr::EBreak: return Pass::Break;
    case Expr::EContinue: return Pass::Continue;
    case Expr::EBlock: {
      Nesting guard(_nesting);
      const std::size_t length = _declared.size();
      Pass pass = Pass::Next;
      for (const ExprPtr& s : e.list)
        if ((pass = bodyStatement(*s)) != Pass::Next) break;
      // Reached after an early `break` or `continue` too, so the block's locals never outlive it.
      restore(length);
      return pass;
    }
    case Expr::EIf: {
      Nesting guard(_nesting);
      if (value::isTrue(expr(*e.a))) return bodyStatement(*e.b);
      return e.c ? bodyStatement(*e.c) : Pass::Next;
    }
    default: expr(e); return Pass::Next;
  }
}

void Interp::whileLoop(const Expr& cond, const Expr& body) {
  const std::size_t length = _declared.size();
  while (value::isTrue(expr(cond)))
    if (!runBody(body)) break;
  restore(length);
}

void Interp::doWhileLoop(const Expr& cond, const Expr& body) {
  const std::size_t length = _declared.size();
  do {
    if (!runBody(body)) break;
  } while (value::isTrue(expr(cond)));
  restore(length);
}

void Interp::forLoop(const Expr& e) {
  const std::size_t length = _declared.size();
  // Only the old binding is saved here; the name is rebound in the first pass, so the iterable
  // still sees an outer variable of the same name.
  _declared.push_back({e.name, _locals.get(e.name)});
  // A fresh local on every pass, so that a function made in one pass keeps
  // that pass's value.
  auto pass = [&](Value v) {
    auto ref = value::make<LocalRef>();
    ref->r = std::move(v);
    _locals.put(e.name, std::move(ref));
    return runBody(*e.b);
  };
  const Expr& iterable = *e.a;

  // The range operator's own iterator, counted without making it.
  if (iterable.kind == Expr::EBinop && iterable.op == Op::Range) {
    int32_t min = value::toInt(expr(*iterable.a));
    int32_t max = value::toInt(expr(*iterable.b));
    // The upper bound is excluded: 0 to 3 gives 0, 1, 2, and a minimum at or above the maximum
    // gives no pass.
    while (min < max)
      if (!pass(Value(min++))) break;
    restore(length);
    return;
  }

  Value it = expr(iterable);
  if (value::Array* array = it.getArray()) {
    // The size is read again before every pass, so elements the body appends are visited too.
    for (std::size_t i = 0; i < array->size();)
      if (!pass(array->items[i++])) break;
  } else if (value::Map* map = it.getMap()) {
    // The values are copied out first, so the body may change the map without upsetting the walk.
    std::vector<Value> values;
    values.reserve(map->size());
    for (const auto& entry : map->entries()) values.push_back(entry.second);
    for (Value& v : values)
      if (!pass(std::move(v))) break;
  } else if (auto* range = dynamic_cast<builtins::IntIterator*>(it.getHost())) {
    // This advances the iterator object itself: after a `break`, a later loop over the same object
    // goes on from there.
    while (range->min < range->max)
      if (!pass(Value(range->min++))) break;
  } else {
    Value iterator = makeIterator(it);
    const IteratorNames& n = iteratorNames();
    for (;;) {
      Value more = call(iterator, get(iterator, n.hasNext), {}, n.hasNext.str());
      if (value::toInt(more) == 0) break;
      Value v = call(iterator, get(iterator, n.next), {}, n.next.str());
      if (!pass(std::move(v))) break;
    }
  }
  restore(length);
}

Value Interp::makeIterator(const Value& v) {
  const IteratorNames& n = iteratorNames();
  Value it = v;
  if (!it.isNull()) {
    // A failing `iterator` lookup or call leaves `it` as the value itself, which the check below
    // then judges.
    try {
      Value f = get(it, n.iterator);
      if (f.kind() == Kind::Function) it = f.asFunction().call(it, {});
    } catch (const Error&) {
    } catch (const value::Thrown&) {
    }
  }
  if (it.isNull() || get(it, n.hasNext).isNull() || get(it, n.next).isNull())
    throw Error::make(Error::EInvalidIterator, value::toText(it));
  return it;
}

}  // namespace minscript
