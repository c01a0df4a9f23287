// Statements, expressions and the re-association of operators.
#include "minscript/Parser.h"

namespace minscript {

namespace {

// Recursive descent over tokens: parseString loops over parseFullExpr, which reads one statement
// and its ending, while parseExpr reads a leading piece and hands it to parseExprNext for whatever
// continues it. The right side of an operator is read whole before precedence is looked at, so
// makeBinop and makeUnop rotate the finished tree into shape. Lookahead takes tokens and gives
// them back through push; the last one pushed is read first, so several go back in reverse order.
// Errors leave as exceptions from any depth, and initParser clears what they leave behind.
const char* const kOpChars = "+*/-=!><&|^%~";
const char* const kIdentChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

bool isOp(const Token& t, const char* text) { return t.kind == Token::TOp && t.text == text; }

}  // namespace

Parser::Parser() {
  // Priority levels: a lower level binds tighter; level 9 is right-associative.
  const std::vector<std::vector<const char*>> levels = {
      {"%"},           {"*", "/"},
      {"+", "-"},      {"<<", ">>", ">>>"},
      {"|", "&", "^"}, {"==", "!=", ">", "<", ">=", "<="},
      {"..."},         {"&&"},
      {"||"},          {"=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", ">>>=", "|=", "&=", "^=", "=>"},
  };
  for (size_t level = 0; level < levels.size(); ++level) {
    for (const char* op : levels[level]) {
      Symbol s = Symbol::intern(op);
      _opPriority[s] = static_cast<int>(level);
      if (level == 9) _opRightAssoc.insert(s);
    }
  }
  // A key may stand before an operand; its flag says whether it may also follow one, as in `i++`.
  _unops = {{"!", false}, {"++", true}, {"--", true}, {"-", false}, {"~", false}};
}

// A constructor that throws gets no destructor call, so the count is taken back by hand. parseExpr
// and parseExprNext hold one guard each, so a chain like `a + b + c` uses two levels per operand:
// 500 plain operands reach the limit of 1000 and one more fails.
Parser::NestingGuard::NestingGuard(Parser& p) : parser(p) {
  if (++parser._nesting > kMaxNesting) {
    --parser._nesting;
    throw Error::make(Error::ECustom, "Expression nested too deeply");
  }
}

// Drops what a parse that threw may have left, above all pushed-back tokens, which would otherwise
// be read ahead of the new text. Since _uid restarts, generated names are unique within one text
// but repeat between texts.
void Parser::initParser() {
  _nesting = 0;
  _inExponent = false;
  _preprocStack.clear();
  _tokens.clear();
  _char = -1;
  for (bool& b : _ops) b = false;
  for (bool& b : _idents) b = false;
  for (const char* p = kOpChars; *p; ++p) _ops[static_cast<unsigned char>(*p)] = true;
  for (const char* p = kIdentChars; *p; ++p) _idents[static_cast<unsigned char>(*p)] = true;
  _uid = 0;
}

ExprPtr Parser::parseString(std::string_view text, std::string_view /*origin*/) {
  setInput(text);
  ExprList list;
  for (;;) {
    Token t = token();
    if (t.kind == Token::TEof) break;
    push(std::move(t));
    parseFullExpr(list);
  }
  if (list.size() == 1) return list[0];
  return Expr::makeBlock(std::move(list));
}

// A statement ends with a semicolon, with the end of the text, or with nothing if it closes with a
// block. The last statement before a `}` is no exception: `{ a; }` parses and `{ a }` fails.
void Parser::parseFullExpr(ExprList& exprs) {
  ExprPtr e = parseExpr();
  exprs.push_back(e);
  Token t = token();
  while (t.kind == Token::TComma && e->kind == Expr::EVar) {
    e = parseVarRest();
    exprs.push_back(e);
    t = token();
  }
  if (t.kind == Token::TSemicolon || t.kind == Token::TEof) return;
  if (isBlock(e.get())) {
    push(std::move(t));
    return;
  }
  unexpected(t);
}

// Tells whether a statement may go without its semicolon, mostly by following the part that ends
// its text, such as the else branch or a variable's initial value. EObject counts because `{}`
// reads as an empty object, so `function f() {}` needs no semicolon.
bool Parser::isBlock(const Expr* e) {
  switch (e->kind) {
    case Expr::EBlock:
    case Expr::EObject:
    case Expr::ESwitch: return true;
    case Expr::EFunction: return isBlock(e->a.get());
    case Expr::EWhile:
    case Expr::EDoWhile:
    case Expr::EFor: return isBlock(e->b.get());
    case Expr::EBinop: return isBlock(e->b.get());
    case Expr::EMeta: return isBlock(e->a.get());
    case Expr::ETry: return isBlock(e->b.get());
    case Expr::EIf: return isBlock(e->c ? e->c.get() : e->b.get());
    case Expr::EUnop: return !e->prefix && isBlock(e->a.get());
    case Expr::EReturn: return e->a && isBlock(e->a.get());
    case Expr::EVar:
      if (e->a) return isBlock(e->a.get());
      return e->type && e->type->kind == CType::CTAnon;
    default: return false;
  }
}

ExprPtr Parser::parseExpr() {
  NestingGuard guard(*this);
  Token t = token();
  switch (t.kind) {
    case Token::TConst: return parseExprNext(Expr::makeConst(std::move(t.value)));
    case Token::TId: {
      // Keywords arrive as ordinary identifiers; a null result means the word is none of them and
      // names a variable.
      ExprPtr e = parseStructure(t.text);
      if (!e) e = Expr::makeIdent(Symbol::intern(t.text));
      return parseExprNext(std::move(e));
    }
    case Token::TOp: {
      if (!_unops.count(t.text)) unexpected(t);
      // The operand takes in the binary operators to its right, which makeUnop sorts out. A minus
      // is folded only if a constant is the entire operand: `-5` becomes a constant, while `-5 +
      // x` becomes a sum whose left side is an EUnop.
      ExprPtr e = parseExpr();
      if (t.text == "-" && e->kind == Expr::EConst) {
        if (e->value.kind == Const::CInt) {
          // negation wraps like every other 32-bit operation (0x80000000 stays as it is)
          uint32_t u = 0u - static_cast<uint32_t>(e->value.i);
          return Expr::makeConst(Const::makeInt(static_cast<int32_t>(u)));
        }
        if (e->value.kind == Const::CFloat) return Expr::makeConst(Const::makeFloat(-e->value.f));
      }
      return makeUnop(Symbol::intern(t.text), std::move(e));
    }
    case Token::TPOpen: {
      ExprPtr e = parseExpr();
      Token t2 = token();
      switch (t2.kind) {
        case Token::TPClose: return parseExprNext(Expr::makeParent(std::move(e)));
        case Token::TComma:
          if (e->kind == Expr::EIdent) return parseLambda({FunctionArg{e->name, nullptr, false, nullptr}});
          break;
        case Token::TDoubleDot: {
          CTypePtr ty = parseType();
          Token t3 = token();
          if (t3.kind == Token::TPClose) return parseExprNext(Expr::makeCheckType(std::move(e), std::move(ty)));
          if (t3.kind == Token::TComma && e->kind == Expr::EIdent)
            return parseLambda({FunctionArg{e->name, std::move(ty), false, nullptr}});
          unexpected(t3);
        }
        default: break;
      }
      unexpected(t2);
    }
    case Token::TBrOpen: {
      // `{}` is an empty object, not an empty block. Otherwise two tokens decide: a name (or a
      // string under allowJSON) and a colon open an object, anything else a block.
      Token t2 = token();
      if (t2.kind == Token::TBrClose) return parseExprNext(Expr::makeObject({}));
      bool object = false;
      if (t2.kind == Token::TId || (allowJSON && t2.kind == Token::TConst && t2.value.kind == Const::CString)) {
        Token t3 = token();
        object = t3.kind == Token::TDoubleDot;
        push(std::move(t3));
      }
      push(std::move(t2));
      if (object) return parseExprNext(parseObject());
      ExprList list;
      parseFullExpr(list);
      Token tk = token();
      while (tk.kind != Token::TBrClose) {
        push(std::move(tk));
        parseFullExpr(list);
        tk = token();
      }
      // There is no parseExprNext here, because a following statement that starts with `(` or `[`
      // would be read as a call or an index on the block.
      return Expr::makeBlock(std::move(list));
    }
    case Token::TBkOpen: {
      ExprList list;
      Token tk = token();
      while (tk.kind != Token::TBkClose) {
        push(std::move(tk));
        list.push_back(parseExpr());
        tk = token();
        if (tk.kind == Token::TComma) tk = token();
      }
      if (list.size() == 1) {
        Expr::Kind k = list[0]->kind;
        if (k == Expr::EFor || k == Expr::EWhile || k == Expr::EDoWhile) {
          // A lone loop in brackets is a comprehension: `[for (x in xs) x]` becomes `{ var __a_0 =
          // []; for (x in xs) __a_0.push(x); __a_0 }`. The counter keeps nested comprehensions
          // from sharing an array.
          Symbol tmp = Symbol::intern("__a_" + std::to_string(_uid++));
          ExprList block;
          block.push_back(Expr::makeVar(tmp, nullptr, Expr::makeArrayDecl({})));
          block.push_back(mapCompr(tmp, list[0]));
          block.push_back(Expr::makeIdent(tmp));
          return parseExprNext(Expr::makeBlock(std::move(block)));
        }
      }
      return parseExprNext(Expr::makeArrayDecl(std::move(list)));
    }
    case Token::TMeta:
      if (allowMetadata) {
        Symbol name = Symbol::intern(t.text);
        // This is a statement of its own because C++ leaves the evaluation order of call arguments
        // open, and these tokens come before those of the annotated expression.
        std::optional<ExprList> args = parseMetaArgs();
        return Expr::makeMeta(name, std::move(args), parseExpr());
      }
      break;
    default: break;
  }
  unexpected(t);
}

// Adds one suffix to e1 and calls itself with the result, so `a.b(c)[d]` grows from the left.
// Binary operators, arrows and ternaries end the chain, as parseExpr reads all of their right
// side.
ExprPtr Parser::parseExprNext(ExprPtr e1) {
  NestingGuard guard(*this);  // each field, call or index nests the tree one level
  Token t = token();
  switch (t.kind) {
    case Token::TOp: {
      if (t.text == "->") {
        const Expr* id = e1.get();
        CTypePtr ty;
        // `(x) -> e` and `(x : T) -> e` arrive with the left side already built as an EParent or
        // ECheckType, so the parameter is dug out of that tree.
        if (id->kind == Expr::EParent) {
          id = id->a.get();
        } else if (id->kind == Expr::ECheckType) {
          ty = id->type;
          id = id->a.get();
        }
        if (id->kind != Expr::EIdent) unexpected(t);
        std::vector<FunctionArg> args{FunctionArg{id->name, std::move(ty), false, nullptr}};
        return Expr::makeFunction(std::move(args), Expr::makeReturn(parseExpr()), Symbol(), nullptr);
      }
      auto it = _unops.find(t.text);
      if (it != _unops.end() && it->second) {
        // In `while (x) ++y` the condition `(x)` is an EParent, and the `++` has to be left to
        // open the body instead of becoming a suffix of the condition.
        if (isBlock(e1.get()) || e1->kind == Expr::EParent) {
          push(std::move(t));
          return e1;
        }
        return parseExprNext(Expr::makeUnop(Symbol::intern(t.text), false, std::move(e1)));
      }
      Symbol op = Symbol::intern(t.text);
      return makeBinop(op, std::move(e1), parseExpr());
    }
    case Token::TDot: {
      Symbol field = Symbol::intern(getIdent());
      return parseExprNext(Expr::makeField(std::move(e1), field));
    }
    case Token::TPOpen: return parseExprNext(Expr::makeCall(std::move(e1), parseExprList(Token::TPClose)));
    case Token::TBkOpen: {
      ExprPtr e2 = parseExpr();
      expect(Token::TBkClose);
      return parseExprNext(Expr::makeArray(std::move(e1), std::move(e2)));
    }
    case Token::TQuestion: {
      ExprPtr e2 = parseExpr();
      expect(Token::TDoubleDot);
      ExprPtr e3 = parseExpr();
      return Expr::makeTernary(std::move(e1), std::move(e2), std::move(e3));
    }
    default: push(std::move(t)); return e1;
  }
}

int Parser::priority(Symbol op) const {
  auto it = _opPriority.find(op);
  return it == _opPriority.end() ? -1 : it->second;
}

bool Parser::rightAssoc(Symbol op) const { return _opRightAssoc.count(op) > 0; }

// Fits `op` and its left operand into a right side that is already a tree. For `a - b - c`, e is
// `b - c`; the levels are equal, so the result is (a - b) - c. `a * b + c` has 1 <= 2 and becomes
// (a * b) + c, while `a + b * c` has 2 > 1 and stays nested on the right. The recursion moves down
// the left edge of e.
ExprPtr Parser::makeBinop(Symbol op, ExprPtr e1, ExprPtr e) {
  if (e->kind == Expr::EBinop) {
    int pOp = priority(op);
    int pO = priority(e->name);
    bool tighter = (pOp < 0 || pO < 0) ? (pOp < 0 && pO < 0) : pOp <= pO;
    if (tighter && !rightAssoc(op)) return Expr::makeBinop(e->name, makeBinop(op, std::move(e1), e->a), e->b);
    return Expr::makeBinop(op, std::move(e1), std::move(e));
  }
  if (e->kind == Expr::ETernary) {
    // `x = c ? 1 : 2` assigns the whole ternary, but in `a == b ? c : d` the comparison belongs to
    // the condition and is moved into it.
    if (rightAssoc(op)) return Expr::makeBinop(op, std::move(e1), std::move(e));
    return Expr::makeTernary(makeBinop(op, std::move(e1), e->a), e->b, e->c);
  }
  return Expr::makeBinop(op, std::move(e1), std::move(e));
}

// A prefix operator binds tighter than binary ones and the ternary: for `!a && b` the operand
// arrives as `a && b` and the result is (!a) && b.
ExprPtr Parser::makeUnop(Symbol op, ExprPtr e) {
  if (e->kind == Expr::EBinop) return Expr::makeBinop(e->name, makeUnop(op, e->a), e->b);
  if (e->kind == Expr::ETernary) return Expr::makeTernary(makeUnop(op, e->a), e->b, e->c);
  return Expr::makeUnop(op, true, std::move(e));
}

// Rebuilds the loop with its innermost value turned into a push onto tmp. An if without else is
// entered and so acts as a filter: `[for (x in xs) if (x > 0) x]` pushes nothing for the others.
// An if with an else, or a block that does not hold exactly one statement, is pushed as a single
// value.
ExprPtr Parser::mapCompr(Symbol tmp, const ExprPtr& e) {
  switch (e->kind) {
    case Expr::EFor: return Expr::makeFor(e->name, e->a, mapCompr(tmp, e->b));
    case Expr::EWhile: return Expr::makeWhile(e->a, mapCompr(tmp, e->b));
    case Expr::EDoWhile: return Expr::makeDoWhile(e->a, mapCompr(tmp, e->b));
    case Expr::EIf:
      if (!e->c) return Expr::makeIf(e->a, mapCompr(tmp, e->b), nullptr);
      break;
    case Expr::EBlock:
      if (e->list.size() == 1) return Expr::makeBlock({mapCompr(tmp, e->list[0])});
      break;
    case Expr::EParent: return Expr::makeParent(mapCompr(tmp, e->a));
    default: break;
  }
  return Expr::makeCall(Expr::makeField(Expr::makeIdent(tmp), Symbol::intern("push")), {e});
}

ExprList Parser::parseExprList(Token::Kind end) {
  ExprList list;
  Token t = token();
  if (t.kind == end) return list;
  push(std::move(t));
  for (;;) {
    list.push_back(parseExpr());
    t = token();
    if (t.kind != Token::TComma) break;
  }
  if (t.kind != end) unexpected(t);
  return list;
}

// Starts behind the `{`. The test for `}` at the top of the loop is what accepts a trailing comma;
// parseExprList has no such test and fails on one.
ExprPtr Parser::parseObject() {
  std::vector<ObjectField> fields;
  for (;;) {
    Token t = token();
    std::string key;
    if (t.kind == Token::TId) {
      key = t.text;
    } else if (t.kind == Token::TConst && t.value.kind == Const::CString && allowJSON) {
      key = t.value.s;
    } else if (t.kind == Token::TBrClose) {
      break;
    } else {
      unexpected(t);
    }
    expect(Token::TDoubleDot);
    Symbol name = Symbol::intern(key);
    fields.push_back(ObjectField{name, parseExpr()});
    t = token();
    if (t.kind == Token::TBrClose) break;
    if (t.kind != Token::TComma) unexpected(t);
  }
  return Expr::makeObject(std::move(fields));
}

// Starts after the first parameter and its comma, which is why that parameter is passed in. No
// other reading is left by then, so a missing `->` is an error.
ExprPtr Parser::parseLambda(std::vector<FunctionArg> args) {
  for (;;) {
    FunctionArg arg;
    arg.name = Symbol::intern(getIdent());
    if (maybe(Token::make(Token::TDoubleDot))) arg.t = parseType();
    args.push_back(std::move(arg));
    Token t = token();
    if (t.kind == Token::TComma) continue;
    if (t.kind == Token::TPClose) {
      Token arrow = token();
      if (!isOp(arrow, "->")) unexpected(arrow);
      return Expr::makeFunction(std::move(args), Expr::makeReturn(parseExpr()), Symbol(), nullptr);
    }
    unexpected(t);
  }
}

// nullopt means there were no parentheses, an empty list means `()`. In `@m (x)` the parentheses
// are taken as arguments, not as the annotated expression.
std::optional<ExprList> Parser::parseMetaArgs() {
  Token t = token();
  if (t.kind != Token::TPOpen) {
    push(std::move(t));
    return std::nullopt;
  }
  ExprList args;
  t = token();
  if (t.kind == Token::TPClose) return args;
  push(std::move(t));
  for (;;) {
    args.push_back(parseExpr());
    t = token();
    if (t.kind == Token::TPClose) return args;
    if (t.kind != Token::TComma) unexpected(t);
  }
}

std::string Parser::getIdent() {
  Token t = token();
  if (t.kind != Token::TId) unexpected(t);
  return std::move(t.text);
}

bool Parser::maybe(const Token& tk) {
  Token t = token();
  if (t == tk) return true;
  push(std::move(t));
  return false;
}

void Parser::expect(Token::Kind k) {
  Token t = token();
  if (t.kind != k) unexpected(t);
}

}  // namespace minscript
