// The expression language's data: literal constants, tokens, type annotations,
// syntax trees and typed errors.
//
// Trees are immutable once built and shared through std::shared_ptr, so one
// parsed expression can be held by many pattern elements and evaluated by any
// number of interpreters after the parser that built it is gone.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "minscript/Symbol.h"
#include "value/Value.h"

namespace minscript {

// "%.15g", the language's text form of a 64-bit float.
std::string formatFloat(double value);

// The operators, resolved from their text when a node is built so that the
// interpreter switches on a byte instead of looking texts up.
enum class Op : uint8_t {
  None,  // not an operator the interpreter knows
  // binary
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  And,
  Or,
  Xor,
  Shl,
  Shr,
  UShr,
  Eq,
  Ne,
  Ge,
  Le,
  Gt,
  Lt,
  BoolOr,
  BoolAnd,
  Assign,
  Range,
  AddAssign,
  SubAssign,
  MulAssign,
  DivAssign,
  ModAssign,
  AndAssign,
  OrAssign,
  XorAssign,
  ShlAssign,
  ShrAssign,
  UShrAssign,
  Arrow,  // "=>", meaningful only inside a map literal
  // unary
  Not,
  Increment,
  Neg,
  Decrement,
  BitNot,
};

struct Const {
  enum Kind : uint8_t { CInt, CFloat, CString };
  Kind kind = CInt;
  int32_t i = 0;
  double f = 0;
  std::string s;

  static Const makeInt(int32_t v) {
    Const c;
    c.kind = CInt;
    c.i = v;
    return c;
  }
  static Const makeFloat(double v) {
    Const c;
    c.kind = CFloat;
    c.f = v;
    return c;
  }
  static Const makeString(std::string v) {
    Const c;
    c.kind = CString;
    c.s = std::move(v);
    return c;
  }

  bool operator==(const Const& o) const;
};

// The constant as it reads in a token: decimal, "%.15g" or the bare text.
std::string constString(const Const& c);

struct Token {
  enum Kind : uint8_t {
    TEof,
    TConst,
    TId,
    TOp,
    TPOpen,
    TPClose,
    TBrOpen,
    TBrClose,
    TDot,
    TComma,
    TSemicolon,
    TBkOpen,
    TBkClose,
    TQuestion,
    TDoubleDot,
    TMeta,
    TPrepro
  };
  Kind kind = TEof;
  Const value;       // TConst
  std::string text;  // TId name, TOp operator, TMeta and TPrepro name

  static Token make(Kind k) {
    Token t;
    t.kind = k;
    return t;
  }
  static Token makeConst(Const c) {
    Token t;
    t.kind = TConst;
    t.value = std::move(c);
    return t;
  }
  static Token makeText(Kind k, std::string s) {
    Token t;
    t.kind = k;
    t.text = std::move(s);
    return t;
  }

  bool operator==(const Token& o) const;
};

// The text a token stands for ("<eof>", "(", "@name", ...).
std::string tokenString(const Token& t);

struct Expr;
struct CType;
using ExprPtr = std::shared_ptr<const Expr>;
using CTypePtr = std::shared_ptr<const CType>;
using ExprList = std::vector<ExprPtr>;

struct MetadataEntry {
  std::string name;
  std::optional<ExprList> params;
};

struct AnonTypeField {
  std::string name;
  CTypePtr t;
  std::optional<std::vector<MetadataEntry>> meta;
};

struct CType {
  enum Kind : uint8_t { CTPath, CTFun, CTAnon, CTParent, CTOpt, CTNamed };
  Kind kind = CTPath;
  std::vector<std::string> path;                // CTPath
  std::optional<std::vector<CTypePtr>> params;  // CTPath
  std::vector<CTypePtr> args;                   // CTFun
  CTypePtr ret;                                 // CTFun
  std::vector<AnonTypeField> fields;            // CTAnon
  std::string name;                             // CTNamed
  CTypePtr type;                                // CTParent, CTOpt, CTNamed

  static CTypePtr makePath(std::vector<std::string> path, std::optional<std::vector<CTypePtr>> params);
  static CTypePtr makeFun(std::vector<CTypePtr> args, CTypePtr ret);
  static CTypePtr makeAnon(std::vector<AnonTypeField> fields);
  static CTypePtr makeParent(CTypePtr t);
  static CTypePtr makeOpt(CTypePtr t);
  static CTypePtr makeNamed(std::string name, CTypePtr t);
};

struct FunctionArg {
  Symbol name;
  CTypePtr t;  // may be absent
  bool opt = false;
  ExprPtr value;  // default value, may be absent
};

struct ObjectField {
  Symbol name;
  ExprPtr e;
};

struct SwitchCase {
  ExprList values;
  ExprPtr expr;
};

// One node of a syntax tree. The constructor's arguments live in a few shared
// slots; which slot holds which argument is listed per kind:
//
//   EConst      value
//   EIdent      name
//   EVar        name, type, a = init (or null)
//   EParent     a = expr
//   EBlock      list = exprs
//   EField      a = object, name = field
//   EBinop      name = op, a = left, b = right
//   EUnop       name = op, prefix, a = operand
//   ECall       a = callee, list = args
//   EIf         a = cond, b = then, c = else (or null)
//   EWhile      a = cond, b = body
//   EFor        name = variable, a = iterable, b = body
//   EBreak, EContinue
//   EFunction   args, a = body, name (or absent), type = ret (or null)
//   EReturn     a = value (or null)
//   EArray      a = array, b = index
//   EArrayDecl  list = elements
//   ENew        name = dotted class path, list = args
//   EThrow      a = value
//   ETry        a = body, name = variable, type (or null), b = catch body
//   EObject     fields
//   ETernary    a = cond, b = then, c = else
//   ESwitch     a = subject, cases, b = default (or null)
//   EDoWhile    a = cond, b = body
//   EMeta       name, list = args (hasList false when absent), a = target
//   ECheckType  a = expr, type
struct Expr : std::enable_shared_from_this<Expr> {
  enum Kind : uint8_t {
    EConst,
    EIdent,
    EVar,
    EParent,
    EBlock,
    EField,
    EBinop,
    EUnop,
    ECall,
    EIf,
    EWhile,
    EFor,
    EBreak,
    EContinue,
    EFunction,
    EReturn,
    EArray,
    EArrayDecl,
    ENew,
    EThrow,
    ETry,
    EObject,
    ETernary,
    ESwitch,
    EDoWhile,
    EMeta,
    ECheckType
  };
  Kind kind = EConst;
  bool prefix = false;
  bool hasList = true;
  Op op = Op::None;          // EBinop, EUnop: the operator of `name`
  FixedSlot slot = kNoSlot;  // EIdent: the variable's fixed slot, if it has one
  Symbol name;
  Const value;
  value::Value constValue;  // EConst: the literal as a value
  ExprPtr a, b, c;
  ExprList list;
  CTypePtr type;
  std::vector<FunctionArg> args;
  std::vector<ObjectField> fields;
  std::vector<SwitchCase> cases;

  static ExprPtr makeConst(Const v);
  static ExprPtr makeIdent(Symbol name);
  static ExprPtr makeVar(Symbol name, CTypePtr type, ExprPtr init);
  static ExprPtr makeParent(ExprPtr e);
  static ExprPtr makeBlock(ExprList exprs);
  static ExprPtr makeField(ExprPtr object, Symbol field);
  static ExprPtr makeBinop(Symbol op, ExprPtr left, ExprPtr right);
  static ExprPtr makeUnop(Symbol op, bool prefix, ExprPtr operand);
  static ExprPtr makeCall(ExprPtr callee, ExprList args);
  static ExprPtr makeIf(ExprPtr cond, ExprPtr thenExpr, ExprPtr elseExpr);
  static ExprPtr makeWhile(ExprPtr cond, ExprPtr body);
  static ExprPtr makeFor(Symbol varName, ExprPtr iterable, ExprPtr body);
  static ExprPtr makeBreak();
  static ExprPtr makeContinue();
  static ExprPtr makeFunction(std::vector<FunctionArg> args, ExprPtr body, Symbol name, CTypePtr ret);
  static ExprPtr makeReturn(ExprPtr value);
  static ExprPtr makeArray(ExprPtr array, ExprPtr index);
  static ExprPtr makeArrayDecl(ExprList elements);
  static ExprPtr makeNew(Symbol className, ExprList args);
  static ExprPtr makeThrow(ExprPtr value);
  static ExprPtr makeTry(ExprPtr body, Symbol varName, CTypePtr varType, ExprPtr catchBody);
  static ExprPtr makeObject(std::vector<ObjectField> fields);
  static ExprPtr makeTernary(ExprPtr cond, ExprPtr thenExpr, ExprPtr elseExpr);
  static ExprPtr makeSwitch(ExprPtr subject, std::vector<SwitchCase> cases, ExprPtr defaultExpr);
  static ExprPtr makeDoWhile(ExprPtr cond, ExprPtr body);
  static ExprPtr makeMeta(Symbol name, std::optional<ExprList> args, ExprPtr target);
  static ExprPtr makeCheckType(ExprPtr e, CTypePtr type);
};

const char* kindName(Expr::Kind k);
const char* kindName(Token::Kind k);
const char* kindName(CType::Kind k);
const char* kindName(Const::Kind k);

// Renderings: the constructor name, then its arguments in parentheses joined by
// "," (a constructor without arguments is its name alone; an absent argument is
// "null"). Lists render as "[a,b]" and records as "{field:value,...}", leaving
// out fields that are absent.
std::string render(const Const& c);
std::string render(const Token& t);
std::string render(const CType& t);
std::string render(const Expr& e);
std::string render(const ExprPtr& e);

// A typed error of the tokenizer, the parser or the interpreter. It is thrown
// as itself, so a catcher can inspect kind and argument.
class Error : public std::exception {
 public:
  enum Kind : uint8_t {
    EInvalidChar,
    EUnexpected,
    EUnterminatedString,
    EUnterminatedComment,
    EInvalidPreprocessor,
    EUnknownVariable,
    EInvalidIterator,
    EInvalidOp,
    EInvalidAccess,
    ECustom
  };

  static Error invalidChar(int code) { return Error(EInvalidChar, code, {}); }
  static Error make(Kind kind, std::string text = {}) { return Error(kind, 0, std::move(text)); }

  Kind kind() const { return _kind; }
  const char* name() const;
  int code() const { return _code; }                 // EInvalidChar
  const std::string& text() const { return _text; }  // the String argument of the others
  bool hasArgument() const { return _kind != EUnterminatedString && _kind != EUnterminatedComment; }
  std::string render() const;
  const char* what() const noexcept override { return _rendered.c_str(); }

  bool operator==(const Error& o) const { return _kind == o._kind && _code == o._code && _text == o._text; }

 private:
  Error(Kind kind, int code, std::string text);
  Kind _kind;
  int _code;
  std::string _text;
  std::string _rendered;
};

}  // namespace minscript
