// Evaluation of every tree kind but operators (InterpOps.cpp) and loops
// (InterpLoops.cpp).
#include "minscript/Interp.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "minscript/Builtins.h"
#include "minscript/InterpSupport.h"

namespace minscript {

using value::Kind;
using value::make;

// ---- variables and locals ----

void Variables::set(Symbol name, Value v) {
  // Names with a fixed slot live in _slots and the rest in _others, so a given name is stored in
  // one of the two places.
  FixedSlot slot = fixedSlot(name);
  if (slot != kNoSlot) {
    // Moves on every assignment to this slot, even when the same value is stored again. Relaxed
    // order makes the increment atomic but orders no other memory access.
    if (slot == kMath) _mathSets.fetch_add(1, std::memory_order_relaxed);
    _slots[slot] = std::move(v);
    // Needed beside the value because a variable may hold null, as the name null itself does, and
    // must still count as present.
    _present[slot] = true;
    return;
  }
  _others[name] = std::move(v);
}

// Gives a null pointer for an unknown name. The result points into the table, so copy the value
// before changing the variables.
const Value* Variables::find(Symbol name) const {
  FixedSlot slot = fixedSlot(name);
  if (slot != kNoSlot) return findSlot(slot);
  auto it = _others.find(name);
  return it == _others.end() ? nullptr : &it->second;
}

// A missing variable and one that holds null look the same here; use find to tell them apart.
Value Variables::get(std::string_view name) const {
  const Value* v = find(name);
  return v ? *v : Value();
}

std::size_t Variables::size() const {
  std::size_t n = _others.size();
  for (bool p : _present) n += p;
  return n;
}

// A null result means the name is not a local at present, either because it has no entry or
// because its entry was emptied by put.
LocalRefPtr Locals::get(Symbol name) const {
  for (const auto& [n, ref] : _entries)
    if (n == name) return ref;
  return {};
}

// Keeps at most one entry per name. A null ref empties an existing entry without erasing it, and
// adds nothing for a new name; restore relies on this to undo a declaration that had no earlier
// binding.
void Locals::put(Symbol name, LocalRefPtr ref) {
  for (auto& [n, r] : _entries) {
    if (n == name) {
      r = std::move(ref);
      return;
    }
  }
  if (ref) _entries.emplace_back(name, std::move(ref));
}

// ---- errors as values ----

const value::EnumInfo& errorEnum() {
  // The constructors must stay in the order of Error::Kind, since errorToValue and valueToError
  // convert between kind and index by number alone.
  static const value::EnumInfo* info = [] {
    auto* e =
        new value::EnumInfo("minscript.Error", {"EInvalidChar", "EUnexpected", "EUnterminatedString",
                                                "EUnterminatedComment", "EInvalidPreprocessor", "EUnknownVariable",
                                                "EInvalidIterator", "EInvalidOp", "EInvalidAccess", "ECustom"});
    e->retain();  // kept for the whole run
    return e;
  }();
  return *info;
}

// Carries the code as an Int for EInvalidChar, the text for the other kinds that have an argument,
// and nothing for the two unterminated kinds.
Value errorToValue(const Error& e) {
  std::vector<Value> args;
  if (e.kind() == Error::EInvalidChar)
    args.emplace_back(e.code());
  else if (e.hasArgument())
    args.emplace_back(e.text());
  return errorEnum().make(e.kind(), std::move(args));
}

namespace {

// The reverse of errorToValue. An argument that is absent becomes 0 or an empty text, so a value
// built without arguments still converts.
Error valueToError(const value::EnumValue& v) {
  auto kind = static_cast<Error::Kind>(v.index);
  if (kind == Error::EInvalidChar) return Error::invalidChar(v.args.empty() ? 0 : value::toInt(v.args[0]));
  return Error::make(kind, v.args.empty() ? std::string() : value::toText(v.args[0]));
}

// Writes the arguments joined by commas: trace("a", 1) prints "minscript:0: a,1". The line is
// assembled first and handed over in a single write, then flushed.
Value trace(const Value&, std::span<const Value> args) {
  std::string line = "minscript:0: ";
  line += value::toText(args.empty() ? Value() : args[0]);
  for (std::size_t i = 1; i < args.size(); ++i) {
    line += ',';
    line += value::toText(args[i]);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return {};
}

}  // namespace

// ---- construction ----

Interp::Interp() {
  // The language's constants are ordinary variables. Without these entries a script that names
  // null, true or false would fail with EUnknownVariable.
  variables.set(fixedName(kNull), Value());
  variables.set(fixedName(kTrue), Value(true));
  variables.set(fixedName(kFalse), Value(false));
  variables.set(fixedName(kTrace), Value::function(make<value::NativeFunction>(trace, "trace")));
}

Interp::~Interp() {
  // Functions may hold themselves through the locals they captured; cut those
  // cycles, and leave every function that outlives us unable to run.
  std::vector<value::Ref<InterpretedFunction>> alive;
  // Holds a reference to each function while the cycles are cut, since clearing one function's
  // captures can release the last other reference to another function in the set.
  for (InterpretedFunction* f : _functions) alive.emplace_back(f);
  _functions.clear();
  // With _interp null, a function that outlives the interpreter answers a call with "Invalid
  // call", and its destructor leaves _functions alone.
  for (auto& f : alive) f->_interp = nullptr;
  for (auto& f : alive) f->_captured.clear();
  // What the scripts left in variables goes first (also after an evaluation
  // that failed part way), so that only the containers' own references stay.
  _locals.clear();
  _declared.clear();
  _returnValue = Value();
  variables = Variables();
  // Must follow the clearing above: a container still held by a local or a variable would count as
  // referenced from outside and be kept.
  cutCycles();
}

// Exactly kMaxSteps steps pass and the next one fails. exprReturn and evalTry also add to _steps
// without checking, so their cost shows at the next call of step.
void Interp::step() {
  if (++_steps > kMaxSteps) failText("Too many steps: an evaluation may take " + std::to_string(kMaxSteps));
}

// Registers a container built by a literal so that cutCycles can find it later. The reference in
// _made keeps it alive until a prune or cutCycles drops it.
Value Interp::track(Value container) {
  if (_made.size() >= _pruneAt) {
    // A use count of 1 means that _made is the last holder. The next prune waits until the list
    // has doubled, and for at least 64 entries: with 100 survivors it comes at 200, which keeps
    // the average cost per container low.
    std::erase_if(_made, [](const Value& v) { return v.heap()->useCount() == 1; });
    _pruneAt = std::max<std::size_t>(64, _made.size() * 2);
  }
  _made.push_back(container);
  return container;
}

namespace {

// Visits what an Array, Object or Map holds directly, map keys included. Functions, enum values
// and host objects are not entered, so a container that they hold counts as referenced from
// outside in cutCycles.
template <class F>
void forEachChild(const Value& v, F&& f) {
  if (const value::Array* a = v.getArray()) {
    for (const Value& x : a->items) f(x);
  } else if (const value::Object* o = v.getObject()) {
    for (const auto& field : o->fields()) f(field.second);
  } else if (const value::Map* m = v.getMap()) {
    for (const auto& [k, x] : m->entries()) {
      f(k);
      f(x);
    }
  }
}

}  // namespace

void Interp::cutCycles() {
  // References to each container other than from _made and from the other
  // containers: what is left comes from outside, and so does whatever such a
  // container reaches.
  std::unordered_map<const value::Heap*, std::size_t> index;
  for (std::size_t i = 0; i < _made.size(); ++i) index.emplace(_made[i].heap(), i);
  std::vector<std::int64_t> outside(_made.size());
  // Take an array whose one element is itself: its use count is 2, less 1 for _made and 1 for its
  // own element, which leaves 0, so it is garbage. One more holder elsewhere would leave 1 and
  // keep it.
  for (std::size_t i = 0; i < _made.size(); ++i) outside[i] = _made[i].heap()->useCount() - 1;
  for (const Value& v : _made)
    forEachChild(v, [&](const Value& x) {
      if (auto it = index.find(x.heap()); x.heap() && it != index.end()) --outside[it->second];
    });
  std::vector<bool> reached(_made.size(), false);
  std::vector<std::size_t> pending;
  // Starts from the containers with outside holders and spreads to whatever they contain, so that
  // nothing still in use from outside is emptied below.
  for (std::size_t i = 0; i < _made.size(); ++i)
    if (outside[i] > 0) pending.push_back(i);
  while (!pending.empty()) {
    std::size_t i = pending.back();
    pending.pop_back();
    // A container can be queued more than once before it is handled, and this check also ends the
    // walk on cycles.
    if (reached[i]) continue;
    reached[i] = true;
    forEachChild(_made[i], [&](const Value& x) {
      if (auto it = index.find(x.heap()); x.heap() && it != index.end() && !reached[it->second])
        pending.push_back(it->second);
    });
  }
  for (std::size_t i = 0; i < _made.size(); ++i) {
    // Emptying the contents breaks the cycle. The containers themselves stay valid meanwhile
    // because _made still holds them, and are released by the final clear.
    if (reached[i]) continue;
    if (value::Array* a = _made[i].getArray()) {
      a->items.clear();
    } else if (value::Object* o = _made[i].getObject()) {
      for (const std::string& name : o->fieldNames()) o->remove(name);
    } else if (value::Map* m = _made[i].getMap()) {
      m->clear();
    }
  }
  _made.clear();
}

// ---- entry points ----

Value Interp::execute(const Expr& e) {
  // Drops what an earlier run left behind, also one that failed part way, while variables carry
  // over from run to run. Because the scope is reset, this must not be entered while a script of
  // the same interpreter is running.
  _depth = 0;
  _steps = 0;
  _locals.clear();
  _declared.clear();
  try {
    return exprReturn(e);
  } catch (const std::bad_alloc&) {
    failText(std::string(kOutOfMemory));  // an error the host handles like any other
  }
}

// Marks the edge that control signals may not cross: a return ends here with its value, while a
// break or continue that gets this far was outside a loop and becomes an error.
Value Interp::exprReturn(const Expr& e) {
  try {
    return tail(e);
  } catch (const StopSignal& s) {
    if (s.kind == StopSignal::SBreak) failText("Invalid break");
    if (s.kind == StopSignal::SContinue) failText("Invalid continue");
    _steps += kStepsPerCatch;
    // Moved out and then reset, so that the interpreter does not keep the returned value alive.
    Value v = std::move(_returnValue);
    _returnValue = Value();
    return v;
  }
}

// A function body or a whole tree: a `return` met on the way down through
// blocks and conditionals gives its value directly, without raising the
// control signal that a `return` anywhere else raises.
Value Interp::tail(const Expr& e) {
  switch (e.kind) {
    case Expr::EReturn: {
      Nesting guard(_nesting);
      return e.a ? expr(*e.a) : Value();
    }
    case Expr::EBlock: {
      Nesting guard(_nesting);
      std::size_t length = _declared.size();
      Value v;
      const std::size_t count = e.list.size();
      for (std::size_t i = 0; i < count; ++i) {
        const Expr& s = *e.list[i];
        // Leaves without restore. In a call, the Scope in callFunction puts the caller's names
        // back; for a whole tree, the next execute clears them.
        if (s.kind == Expr::EReturn) return s.a ? expr(*s.a) : Value();
        // The last statement can hand its value straight up, so it goes through tail. A return
        // nested in an earlier statement has to skip the rest of the block and therefore takes the
        // signal.
        v = i + 1 == count ? tail(s) : expr(s);
      }
      restore(length);
      return v;
    }
    case Expr::EIf: {
      Nesting guard(_nesting);
      if (value::isTrue(expr(*e.a))) return tail(*e.b);
      return e.c ? tail(*e.c) : Value();
    }
    default: return expr(e);
  }
}

Value Interp::expr(const Expr& e) {
  Nesting guard(_nesting);
  switch (e.kind) {
    case Expr::EConst: return e.constValue;
    case Expr::EIdent: return resolve(e);
    case Expr::EVar: {
      // The old binding is saved first and the new one is put in place after the initialiser has
      // run, so in "var x = x + 1" the right side still reads the outer x.
      _declared.push_back({e.name, _locals.get(e.name)});
      auto ref = make<LocalRef>();
      if (e.a) ref->r = expr(*e.a);
      _locals.put(e.name, std::move(ref));
      return {};
    }
    case Expr::EParent: return expr(*e.a);
    case Expr::EBlock: return evalBlock(e);
    case Expr::EField: return get(expr(*e.a), e.name);
    case Expr::EBinop: return binop(e);
    case Expr::EUnop: return unop(e);
    case Expr::ECall: return evalCall(e);
    case Expr::EIf:
    // Both forms keep their parts in the same slots; a missing else gives null.
    case Expr::ETernary:
      if (value::isTrue(expr(*e.a))) return expr(*e.b);
      return e.c ? expr(*e.c) : Value();
    case Expr::EWhile: whileLoop(*e.a, *e.b); return {};
    case Expr::EDoWhile: doWhileLoop(*e.a, *e.b); return {};
    case Expr::EFor: forLoop(e); return {};
    case Expr::EBreak: throw StopSignal{StopSignal::SBreak};
    case Expr::EContinue: throw StopSignal{StopSignal::SContinue};
    case Expr::EFunction: return evalFunction(e);
    // The value travels in _returnValue, since the signal carries just its kind; exprReturn picks
    // it up.
    case Expr::EReturn: _returnValue = e.a ? expr(*e.a) : Value(); throw StopSignal{StopSignal::SReturn};
    case Expr::EArray: return evalIndex(e);
    case Expr::EArrayDecl: return evalArrayDecl(e);
    case Expr::ENew: return evalNew(e);
    // evalThrow leaves by an exception on both of its paths, so control does not run on into the
    // next case.
    case Expr::EThrow: evalThrow(e);
    case Expr::ETry: return evalTry(e);
    case Expr::EObject: return evalObject(e);
    case Expr::ESwitch: return evalSwitch(e);
    case Expr::EMeta:
    case Expr::ECheckType: return expr(*e.a);
  }
  return {};
}

// ---- names and scopes ----

Value Interp::resolve(const Expr& ident) {
  // Locals hide variables of the same name. The test for an empty list skips the search when there
  // is nothing to find.
  if (!_locals.empty()) {
    if (LocalRef* local = _locals.find(ident.name)) return local->r;
  }
  // The slot was stored in the node, which saves working it out from the name on each evaluation.
  const Value* v = ident.slot != kNoSlot ? variables.findSlot(ident.slot) : variables.find(ident.name);
  if (!v) throw Error::make(Error::EUnknownVariable, ident.name.str());
  return *v;
}

Value Interp::resolveName(Symbol name) {
  if (LocalRef* local = _locals.find(name)) return local->r;
  const Value* v = variables.find(name);
  if (!v) throw Error::make(Error::EUnknownVariable, name.str());
  return *v;
}

// Makes a fresh ref instead of writing into the old one, so a function that captured the earlier
// binding keeps its own value.
void Interp::declare(Symbol name, Value v) {
  _declared.push_back({name, _locals.get(name)});
  auto ref = make<LocalRef>();
  ref->r = std::move(v);
  _locals.put(name, std::move(ref));
}

// Undoes declarations newest first, which matters when a name was declared twice: with x bound to
// r0, then r1, then r2, the saved bindings r1 and r0 are put back in that order and x ends at r0.
void Interp::restore(std::size_t length) {
  while (_declared.size() > length) {
    Declared d = std::move(_declared.back());
    _declared.pop_back();
    _locals.put(d.n, std::move(d.old));
  }
}

Value Interp::evalBlock(const Expr& e) {
  std::size_t length = _declared.size();
  Value v;
  for (const ExprPtr& s : e.list) v = expr(*s);
  // Skipped when a statement throws; evalTry or the Scope in callFunction then restores to the
  // length it noted itself.
  restore(length);
  return v;
}

// ---- members and calls ----

Value Interp::get(const Value& object, Symbol name) {
  switch (object.kind()) {
    // Reading a member of null is an error that names the member; invalidAccess throws, so control
    // does not reach the next case.
    case Kind::Null: invalidAccess(name.str());
    case Kind::Host: return object.asHost().getMember(name);
    case Kind::Class: return object.asClass().getStaticMember(name);
    case Kind::Object: return object.asObject().get(name.str());
    default: return builtins::get(object, name);
  }
}

void Interp::set(const Value& object, Symbol name, const Value& v) {
  switch (object.kind()) {
    case Kind::Object: object.asObject().set(name.str(), v); return;
    case Kind::Host:
      if (object.asHost().setMember(name, v)) return;
      break;
    case Kind::Class:
      if (object.asClass().setStatic(name.str(), v)) return;
      break;
    // Strings, Arrays and maps end up here too, so assigning to a member such as an array's length
    // raises an invalid access.
    default: break;
  }
  // null, and members that do not exist or cannot be written
  invalidAccess(name.str());
}

Value Interp::fcall(const Value& object, Symbol name, std::span<const Value> args) {
  Value f;
  if (object.kind() == Kind::Class) {
    f = object.asClass().getStaticMember(name);  // a class has no built-in methods
  } else {
    Value result;
    // Tried before the member is read, which spares making a bound function for built-in methods.
    // A false result leads to the ordinary lookup, as for functions stored in an object's fields.
    if (builtins::call(object, name, args, result)) return result;
    f = get(object, name);
  }
  if (f.kind() != Kind::Function) invalidAccess(name.str());
  return f.asFunction().invoke(object, args);
}

Value Interp::call(const Value& self, const Value& function, std::span<const Value> args, std::string_view what) {
  if (function.kind() != Kind::Function) invalidAccess(what);
  return function.asFunction().invoke(self, args);
}

Value Interp::evalCall(const Expr& e) {
  const Expr& callee = *e.a;
  Args args(e.list.size());
  // Arguments are evaluated before the callee or its object: in f().m(g()), g runs first, and it
  // has run even if f then gives null and the call fails.
  for (const ExprPtr& a : e.list) args.push(expr(*a));
  if (callee.kind == Expr::EField) {
    Value object = expr(*callee.a);
    if (object.isNull()) invalidAccess(callee.name.str());
    return fcall(object, callee.name, args.span());
  }
  Value f = expr(callee);
  // The message names the variable if the callee is a plain identifier, and otherwise shows the
  // text of the value that could not be called.
  if (f.kind() != Kind::Function) invalidAccess(callee.kind == Expr::EIdent ? callee.name.str() : value::toText(f));
  return f.asFunction().invoke(Value(), args.span());
}

// ---- functions ----

InterpretedFunction::InterpretedFunction(Interp* interp, std::shared_ptr<const Expr> node, Locals captured, int minArgs)
    : _interp(interp), _node(std::move(node)), _captured(std::move(captured)), _minArgs(minArgs) {
  // The interpreter keeps a plain pointer, not a reference, so this does not keep the function
  // alive; the destructor must take the pointer out again.
  _interp->_functions.insert(this);
}

InterpretedFunction::~InterpretedFunction() {
  if (_interp) _interp->_functions.erase(this);
}

Value InterpretedFunction::call(const Value&, std::span<const Value> args) {
  if (!_interp) failText("Invalid call");
  return _interp->callFunction(*this, args);
}

std::string InterpretedFunction::toText() const { return _node->name ? "#function:" + _node->name.str() : "#function"; }

Value Interp::evalFunction(const Expr& e) {
  int minArgs = 0;
  for (const FunctionArg& a : e.args)
    if (!a.opt) ++minArgs;
  // The function holds its node through shared_from_this, so the tree must be owned by a
  // shared_ptr. Copying _locals copies the refs, not the values: later assignments to a captured
  // variable are seen on both sides, while names declared later are not captured.
  auto f = make<InterpretedFunction>(this, e.shared_from_this(), _locals, minArgs);
  Value fv = Value::function(f);
  if (e.name) {
    // Outside any call, a named function becomes a variable, which stays available in later runs.
    // Inside a call it is a local that ends with the surrounding scope.
    if (_depth == 0) {
      variables.set(e.name, fv);
    } else {
      _declared.push_back({e.name, _locals.get(e.name)});
      auto ref = make<LocalRef>();
      ref->r = fv;
      _locals.put(e.name, ref);
      // This closes a cycle from the function through its captured ref back to itself, which the
      // interpreter's destructor cuts.
      f->_captured.put(e.name, std::move(ref));  // so that it can call itself
    }
  }
  return fv;
}

Value Interp::callFunction(InterpretedFunction& f, std::span<const Value> args) {
  const Expr& node = *f._node;
  const std::size_t given = args.size();
  const std::size_t declaredCount = node.args.size();
  // Too few arguments fail before the scope is touched. Surplus ones are accepted and ignored by
  // the loop below, which runs over the declared parameters.
  if (given != declaredCount && given < static_cast<std::size_t>(f._minArgs)) {
    std::string message =
        "Invalid number of parameters. Got " + std::to_string(given) + ", required " + std::to_string(f._minArgs);
    if (node.name) message += " for function '" + node.name.str() + "'";
    failText(std::move(message));
  }

  // The caller's scope comes back however the body ends, and nothing the body
  // declared stays behind in it.
  struct Scope {
    Interp& in;
    Locals saved;
    int depth;
    std::size_t declared;
    ~Scope() {
      in.restore(declared);
      in._locals = std::move(saved);
      in._depth = depth;
    }
  } scope{*this, std::move(_locals), _depth, _declared.size()};

  // Comes after scope is set up, because _locals has already been moved out and must return to the
  // caller if the step limit is hit here.
  step();
  ++_depth;
  // A copy, so binding the parameters does not change what the function captured; the captured
  // refs themselves stay shared.
  _locals = f._captured;
  // Arguments beyond the required ones go to optional parameters from left to right. For (a, ?b,
  // c) with two given, surplus is 0, so a takes the first, b is skipped and c takes the second.
  // With (a, ?b, ?c) and two given, surplus is 1 and goes to b.
  std::size_t surplus = given > static_cast<std::size_t>(f._minArgs) ? given - f._minArgs : 0;
  std::size_t next = 0;
  for (const FunctionArg& a : node.args) {
    auto ref = make<LocalRef>();
    if (given == declaredCount) {
      ref->r = args[next++];
    } else if (!a.opt) {
      ref->r = args[next++];
    } else if (surplus > 0) {
      ref->r = args[next++];
      --surplus;
    }
    _locals.put(a.name, std::move(ref));
  }
  return exprReturn(*node.a);
}

// ---- literals, new, throw, try, switch ----

Value Interp::evalIndex(const Expr& e) {
  Value container = expr(*e.a);
  Value index = expr(*e.b);
  return elementOf(container, index);
}

// An array index must lie inside the array: with three elements, reading index 3 raises an invalid
// access, although setElement accepts the same index as an append.
Value Interp::elementOf(const Value& container, const Value& index) {
  if (value::Map* m = container.getMap()) return m->get(index);
  if (value::Array* a = container.getArray()) {
    int32_t i = value::toInt(index);
    if (i >= 0 && static_cast<std::size_t>(i) < a->size()) return a->items[static_cast<std::size_t>(i)];
  }
  invalidAccess(value::toText(index));
}

void Interp::setElement(const Value& container, const Value& index, const Value& v) {
  if (value::Map* m = container.getMap()) {
    m->set(index, v);
    return;
  }
  if (value::Array* a = container.getArray()) {
    int32_t i = value::toInt(index);
    if (i >= 0 && static_cast<std::size_t>(i) < a->size()) {
      a->items[static_cast<std::size_t>(i)] = v;
      return;
    }
    if (i >= 0 && static_cast<std::size_t>(i) == a->size()) {  // one past the end appends
      a->push(v);
      return;
    }
  }
  invalidAccess(value::toText(index));
}

Value Interp::evalArrayDecl(const Expr& e) {
  auto isPair = [](const Expr& x) { return x.kind == Expr::EBinop && x.op == Op::Arrow; };
  // The first element decides between array and map, so an empty literal is an array.
  if (e.list.empty() || !isPair(*e.list[0])) {
    std::vector<Value> items;
    items.reserve(e.list.size());
    for (const ExprPtr& x : e.list) items.push_back(expr(*x));
    return track(Value::array(std::move(items)));
  }
  std::vector<std::pair<Value, Value>> pairs;
  bool allStrings = true, allInts = true, allObjects = true, allEnums = true;
  for (const ExprPtr& x : e.list) {
    // Once the first element is a pair, the rest must be pairs as well.
    if (!isPair(*x)) failText("=> expected");
    Value key = expr(*x->a);
    Value v = expr(*x->b);
    allStrings = allStrings && key.isString();
    allInts = allInts && key.isInt();
    allObjects = allObjects && value::isObject(key);
    allEnums = allEnums && value::isEnumValue(key);
    pairs.emplace_back(std::move(key), std::move(v));
  }
  Kind kind;
  // The key type is settled after all pairs are evaluated, and keys of mixed types clear the
  // flags: 1 followed by "a" leaves no flag set and fails. The tests run in this order, so for
  // keys that meet more than one, the earlier kind wins.
  if (allInts) {
    kind = Kind::IntMap;
  } else if (allStrings) {
    kind = Kind::StringMap;
  } else if (allEnums) {
    kind = Kind::EnumValueMap;
  } else if (allObjects) {
    kind = Kind::ObjectMap;
  } else {
    failText("Inconsistent key types");
  }
  Value map = Value::map(kind);
  for (const auto& [k, v] : pairs) map.asMap().set(k, v);
  return track(std::move(map));
}

Value Interp::evalNew(const Expr& e) {
  std::vector<Value> args;
  args.reserve(e.list.size());
  for (const ExprPtr& a : e.list) args.push_back(expr(*a));
  // Scripts find no classes of the program by name: only a class value held
  // by a variable of that name can be instantiated.
  Value c = resolveName(e.name);
  // The arguments have been evaluated by now. A name that is not bound raises EUnknownVariable,
  // while one bound to something other than a class gives null.
  if (c.kind() != Kind::Class) return {};
  return c.asClass().createInstance(args);
}

void Interp::evalThrow(const Expr& e) {
  Value v = expr(*e.a);
  // Values of the error enum go out as a typed Error again, so an error that a script catches and
  // rethrows reaches the host in its original form. The type is compared by identity, which works
  // because errorEnum gives one shared instance.
  if (const value::EnumValue* ev = v.getEnumValue(); ev && ev->type.get() == &errorEnum()) throw valueToError(*ev);
  throw value::Thrown(std::move(v));
}

Value Interp::evalTry(const Expr& e) {
  const std::size_t length = _declared.size();
  const bool wasInTry = _inTry;
  _inTry = true;
  Value caught;
  try {
    Value v = expr(*e.a);
    restore(length);
    _inTry = wasInTry;
    return v;
  } catch (const StopSignal&) {
    _inTry = wasInTry;
    throw;
  } catch (const Error& err) {
    caught = errorToValue(err);
  } catch (const value::Thrown& t) {
    caught = t.value();
  } catch (const std::bad_alloc&) {
    caught = Value(std::string(kOutOfMemory));
  }
  // Removes what the body declared before it failed, so that the handler sees the names from
  // before the try plus its own variable.
  restore(length);
  _inTry = wasInTry;
  // Counted here and checked by the next step, so that a handler that takes
  // no steps still runs after the limit was reached.
  _steps += kStepsPerCatch;
  declare(e.name, std::move(caught));
  Value v = expr(*e.b);
  restore(length);
  return v;
}

Value Interp::evalSwitch(const Expr& e) {
  Value subject = expr(*e.a);
  for (const SwitchCase& c : e.cases)
    for (const ExprPtr& candidate : c.values)
      if (value::equals(expr(*candidate), subject)) return expr(*c.expr);
  return e.b ? expr(*e.b) : Value();
}

Value Interp::evalObject(const Expr& e) {
  Value object = Value::object();
  for (const ObjectField& f : e.fields) {
    // Fields are evaluated and stored in source order, so an initialiser's side effects are
    // visible to the ones after it.
    Value v = expr(*f.e);
    object.asObject().set(f.name.str(), v);
  }
  return track(std::move(object));
}

}  // namespace minscript
