// The interpreter of the expression language: evaluates syntax trees against
// a table of named variables.
//
// One interpreter per actor holds that actor's `this`, `math` and `shot` (in
// fixed slots) and its pattern variables; the trees it evaluates are shared and
// never change. A typical pattern expression (numbers, arithmetic, members of
// `this`, `shot` and `math`, calls of `math` functions) evaluates without
// allocating: names were interned by the parser, constants were turned into
// values when the tree was built, and call arguments live on the C++ stack.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "minscript/Ast.h"
#include "minscript/Symbol.h"
#include "value/Value.h"

namespace minscript {

using value::Value;

// The interpreter's global variables by name. The host writes entries at any
// time between evaluations; nothing removes one.
class Variables {
 public:
  void set(Symbol name, Value v);
  void set(std::string_view name, Value v) { set(Symbol::intern(name), std::move(v)); }
  // The entry's value, or null when there is no entry of that name.
  const Value* find(Symbol name) const;
  const Value* find(std::string_view name) const { return find(Symbol::intern(name)); }
  bool has(Symbol name) const { return find(name) != nullptr; }
  bool has(std::string_view name) const { return find(name) != nullptr; }
  // The entry's value; null when absent.
  Value get(std::string_view name) const;
  std::size_t size() const;

  const Value* findSlot(FixedSlot slot) const { return _present[slot] ? &_slots[slot] : nullptr; }
  // The value in a fixed slot, null while the slot has no entry: for a reader
  // that takes a missing entry as null, without looking whether it is there.
  const Value& slotValue(FixedSlot slot) const { return _slots[slot]; }

  // How many times an entry `math` was set, in any table since the program
  // started. A reader that saw a table's `math` may take it as unchanged while
  // the count stays the same, as long as the table is not replaced as a whole
  // (which is not counted).
  static std::uint64_t mathSets() { return _mathSets.load(std::memory_order_relaxed); }

 private:
  std::array<Value, kFixedSlotCount> _slots;
  std::array<bool, kFixedSlotCount> _present = {};
  std::unordered_map<Symbol, Value> _others;
  static inline std::atomic<std::uint64_t> _mathSets{0};
};

// A local variable's storage: shared by the scope that declared it and every
// function that captured it.
struct LocalRef final : value::Heap {
  Value r;
};
using LocalRefPtr = value::Ref<LocalRef>;

// The local variables in scope: few, so a flat list searched by address.
class Locals {
 public:
  LocalRef* find(Symbol name) const {
    for (const auto& [n, ref] : _entries)
      if (n == name) return ref.get();
    return nullptr;
  }
  LocalRefPtr get(Symbol name) const;
  void put(Symbol name, LocalRefPtr ref);  // a null ref makes the name absent
  bool empty() const { return _entries.empty(); }
  void clear() { _entries.clear(); }

 private:
  std::vector<std::pair<Symbol, LocalRefPtr>> _entries;
};

class InterpretedFunction;

class Interp {
 public:
  Interp();
  ~Interp();
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  // Starts with "null", "true", "false" and "trace".
  Variables variables;

  // Evaluates a whole tree from a clean scope: the host's entry point.
  Value execute(const Expr& e);
  Value execute(const ExprPtr& e) { return execute(*e); }

  // Evaluates one node. Failures are thrown: minscript::Error for the typed
  // errors, value::Thrown for the plain-text failures and thrown values.
  Value expr(const Expr& e);

  // How deeply evaluations may nest (nodes inside nodes, calls inside calls)
  // before the evaluation fails with "Stack overflow" instead of exhausting
  // the C++ stack.
  static constexpr int kMaxNesting = 2000;
  // How many loop passes and function calls one evaluation may take before
  // it fails, naming this limit, instead of running without end.
  static constexpr std::int64_t kMaxSteps = 1'000'000;
  // What catching a raised failure or control signal counts against
  // kMaxSteps: unwinding to the handler costs about as much as a hundred
  // calls, so a script that raises and catches without end is stopped in
  // about the time the limit gives plain calls. A `break` or `continue` met
  // through a loop body's blocks and conditionals, and a `return` met
  // through a function body's, are taken without raising and count nothing.
  static constexpr std::int64_t kStepsPerCatch = 100;

 private:
  friend class InterpretedFunction;
  struct Declared {
    Symbol n;
    LocalRefPtr old;
  };

  Value exprReturn(const Expr& e);
  Value tail(const Expr& e);
  Value resolve(const Expr& ident);
  Value resolveName(Symbol name);
  void declare(Symbol name, Value v);
  void restore(std::size_t length);

  Value evalBlock(const Expr& e);
  Value evalCall(const Expr& e);
  Value evalFunction(const Expr& e);
  Value evalIndex(const Expr& e);
  Value evalArrayDecl(const Expr& e);
  Value evalNew(const Expr& e);
  Value evalTry(const Expr& e);
  Value evalSwitch(const Expr& e);
  Value evalObject(const Expr& e);
  [[noreturn]] void evalThrow(const Expr& e);

  Value get(const Value& object, Symbol name);
  void set(const Value& object, Symbol name, const Value& v);
  Value fcall(const Value& object, Symbol name, std::span<const Value> args);
  Value call(const Value& self, const Value& function, std::span<const Value> args, std::string_view what);
  Value callFunction(InterpretedFunction& f, std::span<const Value> args);

  Value binop(const Expr& e);
  Value unop(const Expr& e);
  Value assign(const Expr& left, const Expr& right);
  Value assignOp(const Expr& e);
  Value increment(const Expr& target, bool prefix, int delta);
  Value elementOf(const Value& container, const Value& index);
  void setElement(const Value& container, const Value& index, const Value& v);

  void whileLoop(const Expr& cond, const Expr& body);
  void doWhileLoop(const Expr& cond, const Expr& body);
  void forLoop(const Expr& e);
  // Runs the body once; false when a `break` ended the loop.
  bool runBody(const Expr& body);
  enum class Pass { Next, Break, Continue };
  // A loop body's statement: a `break` or `continue` met on the way down
  // through blocks and conditionals is given back instead of raised.
  Pass bodyStatement(const Expr& e);
  Value makeIterator(const Value& v);
  // Counts one loop pass or call against kMaxSteps.
  void step();
  // Remembers a container a script made, for cutting cycles at the end.
  Value track(Value container);
  // Empties the containers made by scripts that only containers made by
  // scripts still reach: the cycles among them could never be freed.
  void cutCycles();

  Locals _locals;
  std::vector<Declared> _declared;
  int _depth = 0;
  int _nesting = 0;
  bool _inTry = false;
  std::int64_t _steps = 0;
  std::vector<Value> _made;   // containers made by scripts, pruned as they go
  std::size_t _pruneAt = 64;  // _made's size at which the unshared ones are dropped
  Value _returnValue;
  std::unordered_set<InterpretedFunction*> _functions;  // alive, for cleanup
};

// A function written in the language. Its captured locals are the scope it
// was made in; the interpreter that made it runs it.
class InterpretedFunction final : public value::Function {
 public:
  InterpretedFunction(Interp* interp, std::shared_ptr<const Expr> node, Locals captured, int minArgs);
  ~InterpretedFunction() override;
  Value call(const Value& self, std::span<const Value> args) override;
  std::string toText() const override;

  Symbol name() const { return _node->name; }

 private:
  friend class Interp;
  Interp* _interp;                    // null once the interpreter is gone
  std::shared_ptr<const Expr> _node;  // the EFunction node
  Locals _captured;
  int _minArgs;
};

// Whether the operator evaluates both of its operands, left first, and
// combines their values by binaryOperation (`+`, `-`, `*`, `/`, `%`, the bit
// operators and the comparisons).
bool isBinaryOperation(Op op);
// What such an operator gives for its operands' values; null for any other
// operator. The interpreter's own rules.
Value binaryOperation(Op op, const Value& a, const Value& b);
// What unary `-` gives for the value.
Value negation(const Value& v);

// The `Error` enumeration as a value, so that `catch` can bind a typed error
// and `throw` can raise it again.
const value::EnumInfo& errorEnum();
Value errorToValue(const Error& e);

}  // namespace minscript
