// Keyword statements, function declarations and type annotations.
#include "minscript/Parser.h"

namespace minscript {

namespace {

// Reads the constructs that open with a keyword, along with function signatures and type
// annotations. parseExpr offers identifiers to parseStructure, which goes back into parseExpr for
// conditions and bodies and returns null for a word that is no keyword. Keywords are plain
// identifier tokens, recognised by comparing their text where they may stand. Types have a pair of
// their own that mirrors parseExpr and parseExprNext: parseType reads a type and parseTypeNext
// looks for an arrow behind it.
bool isOp(const Token& t, const char* text) { return t.kind == Token::TOp && t.text == text; }
bool isId(const Token& t, const char* text) { return t.kind == Token::TId && t.text == text; }

}  // namespace

// The rest of a variable declaration after `var` (and after each further comma).
ExprPtr Parser::parseVarRest() {
  Symbol name = Symbol::intern(getIdent());
  CTypePtr type;
  Token t = token();
  // Without allowTypes the colon is pushed back and the caller fails on it. A comma goes back the
  // same way, for parseFullExpr to continue the declaration.
  if (t.kind == Token::TDoubleDot && allowTypes) {
    type = parseType();
    t = token();
  }
  ExprPtr init;
  if (isOp(t, "=")) {
    init = parseExpr();
  } else {
    push(std::move(t));
  }
  return Expr::makeVar(name, std::move(type), std::move(init));
}

ExprPtr Parser::parseStructure(const std::string& id) {
  if (id == "break") return Expr::makeBreak();
  if (id == "continue") return Expr::makeContinue();
  if (id == "do") {
    ExprPtr body = parseExpr();
    // `while` has to follow the body directly, so an unbraced body takes no semicolon: `do f()
    // while (x)`.
    Token t = token();
    if (!isId(t, "while")) unexpected(t);
    ExprPtr cond = parseExpr();
    return Expr::makeDoWhile(std::move(cond), std::move(body));
  }
  if (id == "else") unexpected(Token::makeText(Token::TId, "else"));
  if (id == "for") {
    expect(Token::TPOpen);
    Symbol v = Symbol::intern(getIdent());
    Token t = token();
    if (!isId(t, "in")) unexpected(t);
    ExprPtr it = parseExpr();
    expect(Token::TPClose);
    ExprPtr body = parseExpr();
    return Expr::makeFor(v, std::move(it), std::move(body));
  }
  if (id == "function" || id == "inline") {
    // `inline` is accepted in front of `function` and leaves no trace in the tree.
    if (id == "inline" && !maybe(Token::makeText(Token::TId, "function")))
      unexpected(Token::makeText(Token::TId, "inline"));
    Symbol name;
    Token t = token();
    if (t.kind == Token::TId) {
      name = Symbol::intern(t.text);
    } else {
      push(std::move(t));
    }
    FunctionDecl d = parseFunctionDecl();
    return Expr::makeFunction(std::move(d.args), std::move(d.body), name, std::move(d.ret));
  }
  if (id == "if") {
    expect(Token::TPOpen);
    ExprPtr cond = parseExpr();
    expect(Token::TPClose);
    ExprPtr e1 = parseExpr();
    ExprPtr e2;
    // In `if (a) b; else c` the semicolon does not end the statement, so the token behind it must
    // be read to decide. Without an else both go back, the semicolon last so that it is read first
    // and ends the statement as usual.
    Token t = token();
    bool semicolon = false;
    if (t.kind == Token::TSemicolon) {
      semicolon = true;
      t = token();
    }
    if (isId(t, "else")) {
      e2 = parseExpr();
    } else {
      push(std::move(t));
      if (semicolon) push(Token::make(Token::TSemicolon));
    }
    return Expr::makeIf(std::move(cond), std::move(e1), std::move(e2));
  }
  if (id == "new") {
    // The dotted path is joined into one symbol such as `a.b.C`, not a chain of field accesses.
    // The parentheses are required even without arguments.
    std::string path = getIdent();
    for (;;) {
      Token t = token();
      if (t.kind == Token::TDot) {
        path += '.';
        path += getIdent();
      } else if (t.kind == Token::TPOpen) {
        break;
      } else {
        unexpected(t);
      }
    }
    ExprList args = parseExprList(Token::TPClose);
    return Expr::makeNew(Symbol::intern(path), std::move(args));
  }
  if (id == "return") {
    Token t = token();
    // Only a semicolon marks a return without a value; before a `}` parseExpr is called and fails.
    bool none = t.kind == Token::TSemicolon;
    push(std::move(t));
    return Expr::makeReturn(none ? nullptr : parseExpr());
  }
  if (id == "switch") {
    ExprPtr subject = parseExpr();
    expect(Token::TBrOpen);
    std::vector<SwitchCase> cases;
    ExprPtr defaultExpr;
    // Collects statements up to the next label or `}` and pushes that token back, because the loop
    // below dispatches on it. An empty body gives an empty block, not null, so a second `default`
    // is caught even if the first had no statements.
    auto parseBody = [this]() -> ExprPtr {
      ExprList statements;
      for (;;) {
        Token t = token();
        bool end = isId(t, "case") || isId(t, "default") || t.kind == Token::TBrClose;
        push(std::move(t));
        if (end) break;
        parseFullExpr(statements);
      }
      if (statements.size() == 1) return statements[0];
      return Expr::makeBlock(std::move(statements));
    };
    for (;;) {
      Token t = token();
      if (isId(t, "case")) {
        SwitchCase c;
        for (;;) {
          // `case 1, 2:` puts both values into one case with a shared body.
          c.values.push_back(parseExpr());
          Token tk = token();
          if (tk.kind == Token::TComma) continue;
          if (tk.kind == Token::TDoubleDot) break;
          unexpected(tk);
        }
        c.expr = parseBody();
        cases.push_back(std::move(c));
      } else if (isId(t, "default")) {
        if (defaultExpr) unexpected(t);
        expect(Token::TDoubleDot);
        // The default body is stored apart from the cases, so it may stand anywhere among them and
        // its position is not kept.
        defaultExpr = parseBody();
      } else if (t.kind == Token::TBrClose) {
        return Expr::makeSwitch(std::move(subject), std::move(cases), std::move(defaultExpr));
      } else {
        unexpected(t);
      }
    }
  }
  if (id == "throw") return Expr::makeThrow(parseExpr());
  if (id == "try") {
    ExprPtr body = parseExpr();
    Token t = token();
    if (!isId(t, "catch")) unexpected(t);
    expect(Token::TPOpen);
    Symbol v = Symbol::intern(getIdent());
    expect(Token::TDoubleDot);
    CTypePtr type;
    // The catch variable needs a type in both modes. Without allowTypes it has to be the word
    // `Dynamic`, and the tree then holds no type.
    if (allowTypes) {
      type = parseType();
    } else {
      Token tk = token();
      if (!isId(tk, "Dynamic")) unexpected(tk);
    }
    expect(Token::TPClose);
    ExprPtr catchBody = parseExpr();
    return Expr::makeTry(std::move(body), v, std::move(type), std::move(catchBody));
  }
  if (id == "var") return parseVarRest();
  if (id == "while") {
    ExprPtr cond = parseExpr();
    ExprPtr body = parseExpr();
    return Expr::makeWhile(std::move(cond), std::move(body));
  }
  return nullptr;
}

Parser::FunctionDecl Parser::parseFunctionDecl() {
  FunctionDecl d;
  expect(Token::TPOpen);
  d.args = parseFunctionArgs();
  if (allowTypes) {
    Token t = token();
    if (t.kind == Token::TDoubleDot) {
      d.ret = parseType();
    } else {
      push(std::move(t));
    }
  }
  d.body = parseExpr();
  return d;
}

// Starts behind the `(` and consumes the `)`. Function declarations and function types with named
// arguments share it. After a comma another argument must follow, so a trailing comma fails.
std::vector<FunctionArg> Parser::parseFunctionArgs() {
  std::vector<FunctionArg> args;
  Token t = token();
  if (t.kind == Token::TPClose) return args;
  for (;;) {
    FunctionArg arg;
    if (t.kind == Token::TQuestion) {
      arg.opt = true;
      t = token();
    }
    if (t.kind != Token::TId) unexpected(t);
    arg.name = Symbol::intern(t.text);
    if (allowTypes) {
      if (maybe(Token::make(Token::TDoubleDot))) arg.t = parseType();
      if (maybe(Token::makeText(Token::TOp, "="))) arg.value = parseExpr();
    }
    args.push_back(std::move(arg));
    t = token();
    if (t.kind == Token::TPClose) return args;
    if (t.kind != Token::TComma) unexpected(t);
    t = token();
  }
}

std::vector<std::string> Parser::parsePath() {
  std::vector<std::string> path{getIdent()};
  for (;;) {
    Token t = token();
    if (t.kind != Token::TDot) {
      push(std::move(t));
      return path;
    }
    path.push_back(getIdent());
  }
}

CTypePtr Parser::parseType() {
  NestingGuard guard(*this);
  Token t = token();
  switch (t.kind) {
    case Token::TId: {
      push(std::move(t));
      std::vector<std::string> path = parsePath();
      // Stays unset for a path without `<`, which keeps a plain name distinct from one with
      // parameters.
      std::optional<std::vector<CTypePtr>> params;
      Token tk = token();
      if (isOp(tk, "<")) {
        params.emplace();
        for (;;) {
          params->push_back(parseType());
          Token n = token();
          if (n.kind == Token::TComma) continue;
          if (isOp(n, ">")) break;
          // Adjacent closing brackets can arrive as one operator, as in `Array<Array<Int>>`. One
          // `>` closes this list and the rest is pushed back: here the outer list gets its own
          // `>`, and for `>=` the `=` is left to start a default value.
          if (n.kind == Token::TOp && n.text.size() > 1 && n.text[0] == '>') {
            push(Token::makeText(Token::TOp, n.text.substr(1)));
            break;
          }
          unexpected(n);
        }
      } else {
        push(std::move(tk));
      }
      return parseTypeNext(CType::makePath(std::move(path), std::move(params)));
    }
    case Token::TPOpen: {
      // Named arguments, a list of bare types and a type in parentheses all begin with `(`. Two
      // tokens single out the first form, and `()` goes with it because parseFunctionArgs returns
      // an empty list there. b is pushed before a so that a is read first.
      Token a = token();
      Token b = token();
      bool named = a.kind == Token::TPClose || (a.kind == Token::TId && b.kind == Token::TDoubleDot);
      push(std::move(b));
      push(std::move(a));
      std::vector<CTypePtr> args;
      if (named) {
        for (FunctionArg& arg : parseFunctionArgs()) {
          if (arg.value) throw Error::make(Error::ECustom, "Default values not allowed in function types");
          CTypePtr ty = arg.opt ? CType::makeOpt(arg.t) : arg.t;
          args.push_back(CType::makeNamed(arg.name.str(), std::move(ty)));
        }
      } else {
        CTypePtr first = parseType();
        Token tk = token();
        if (tk.kind == Token::TPClose) return parseTypeNext(CType::makeParent(std::move(first)));
        if (tk.kind != Token::TComma) unexpected(tk);
        args.push_back(std::move(first));
        do {
          args.push_back(parseType());
        } while (maybe(Token::make(Token::TComma)));
        expect(Token::TPClose);
      }
      Token arrow = token();
      if (!isOp(arrow, "->")) unexpected(arrow);
      // The result type stays as it was read: `(A, B) -> C -> D` takes two arguments and returns a
      // function from C to D.
      return CType::makeFun(std::move(args), parseType());
    }
    case Token::TBrOpen: {
      std::vector<AnonTypeField> fields;
      // Metadata gathers here until the field that follows takes it; a field without any gets an
      // unset optional.
      std::optional<std::vector<MetadataEntry>> pending;
      for (;;) {
        Token tk = token();
        if (tk.kind == Token::TBrClose) break;
        if (isId(tk, "var")) {
          std::string name = getIdent();
          expect(Token::TDoubleDot);
          fields.push_back(AnonTypeField{std::move(name), parseType(), std::move(pending)});
          pending.reset();
          expect(Token::TSemicolon);
        } else if (tk.kind == Token::TId) {
          // The short notation separates fields by commas and allows a trailing one, while in the
          // `var` form a semicolon has to close the field.
          expect(Token::TDoubleDot);
          fields.push_back(AnonTypeField{tk.text, parseType(), std::move(pending)});
          // An optional that was moved from still counts as set, so without the reset the next
          // field would appear to have metadata.
          pending.reset();
          Token n = token();
          if (n.kind == Token::TBrClose) break;
          if (n.kind != Token::TComma) unexpected(n);
        } else if (tk.kind == Token::TMeta) {
          if (!pending) pending.emplace();
          std::string name = tk.text;
          pending->push_back(MetadataEntry{std::move(name), parseMetaArgs()});
        } else {
          unexpected(tk);
        }
      }
      return parseTypeNext(CType::makeAnon(std::move(fields)));
    }
    default: unexpected(t);
  }
}

CTypePtr Parser::parseTypeNext(CTypePtr t) {
  Token tk = token();
  if (!isOp(tk, "->")) {
    push(std::move(tk));
    return t;
  }
  // In `A -> B -> C` this call returns the function B -> C, and A is put in front of its
  // arguments, giving one function of A and B that returns C. `A -> (B -> C)` is not merged,
  // because the parentheses make t2 a CTParent; it stays a function of A that returns a function.
  CTypePtr t2 = parseType();
  if (t2->kind == CType::CTFun) {
    std::vector<CTypePtr> args;
    args.push_back(std::move(t));
    args.insert(args.end(), t2->args.begin(), t2->args.end());
    return CType::makeFun(std::move(args), t2->ret);
  }
  return CType::makeFun({std::move(t)}, std::move(t2));
}

}  // namespace minscript
