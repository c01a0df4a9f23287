// Parser of the expression language: reads a text into one syntax tree.
//
// The reading half (token(), the string, number and comment rules and the
// preprocessor) is in Tokenizer.cpp, expressions and operator re-association in
// Parser.cpp, keyword statements, functions and types in ParserStatements.cpp.
// One parser serves any number of texts, one after the other; every failure is
// a thrown minscript::Error and leaves the parser ready for the next text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "minscript/Ast.h"

namespace minscript {

class Parser {
 public:
  Parser();

  // Fields that callers may set between parses.
  int line = 1;
  bool allowJSON = false;
  bool allowTypes = false;
  bool allowMetadata = false;
  // Names the preprocessor counts as defined. Nothing in the game fills it.
  std::unordered_set<std::string> preprocesorValues;

  // Parses the whole text. `origin` only labels the source; errors carry no position.
  ExprPtr parseString(std::string_view text, std::string_view origin = "minscript");

  // ---- tokenizer ----
  // Starts reading `text` from a clean per-parse state (as a parse does).
  void setInput(std::string_view text);
  Token token();
  void push(Token t) { _tokens.push_back(std::move(t)); }
  [[noreturn]] void unexpected(const Token& t) const;
  [[noreturn]] void invalidChar(int c) const;

  // ---- grammar ----
  void parseFullExpr(ExprList& exprs);
  ExprPtr parseExpr();
  ExprPtr parseExprNext(ExprPtr e1);
  ExprPtr makeBinop(Symbol op, ExprPtr e1, ExprPtr e);
  ExprPtr makeUnop(Symbol op, ExprPtr e);
  static bool isBlock(const Expr* e);

 private:
  struct PreprocEntry {
    bool r;           // the branch being read is taken
    bool done;        // a branch of this chain has been taken already
    uint64_t serial;  // entries are compared by identity
  };
  struct FunctionDecl {
    std::vector<FunctionArg> args;
    CTypePtr ret;
    ExprPtr body;
  };

  void initParser();
  int readChar();
  std::string readString(int until);
  Token readNumber(int c);
  Token exponentToken();
  Token readFraction(int firstDigit);
  // One token, or nothing after a comment or a preprocessor line.
  std::optional<Token> scanToken();
  void skipComment(size_t start, bool block);
  std::optional<Token> preprocess(const std::string& id);
  void skipTokens();
  ExprPtr parsePreproCond();
  bool evalPreproCond(const Expr* e);

  ExprPtr mapCompr(Symbol tmp, const ExprPtr& e);
  ExprList parseExprList(Token::Kind end);
  ExprPtr parseObject();
  ExprPtr parseLambda(std::vector<FunctionArg> args);
  std::optional<ExprList> parseMetaArgs();
  std::string getIdent();
  bool maybe(const Token& t);
  void expect(Token::Kind k);
  ExprPtr parseVarRest();

  ExprPtr parseStructure(const std::string& id);
  FunctionDecl parseFunctionDecl();
  std::vector<FunctionArg> parseFunctionArgs();
  CTypePtr parseType();
  CTypePtr parseTypeNext(CTypePtr t);
  std::vector<std::string> parsePath();

  // Nesting of expressions, types and preprocessor conditions being read. A
  // text nested deeper than kMaxNesting fails instead of exhausting the stack.
  static constexpr int kMaxNesting = 1000;
  struct NestingGuard {
    explicit NestingGuard(Parser& p);
    ~NestingGuard() { --parser._nesting; }
    Parser& parser;
  };

  int priority(Symbol op) const;  // -1 when the operator has none
  bool rightAssoc(Symbol op) const;

  // tables
  std::unordered_map<Symbol, int> _opPriority;
  std::unordered_set<Symbol> _opRightAssoc;
  std::unordered_map<std::string, bool> _unops;
  bool _ops[256] = {};
  bool _idents[256] = {};

  // per-parse state
  std::string_view _input;
  size_t _pos = 0;
  int _char = -1;
  std::vector<Token> _tokens;
  std::vector<PreprocEntry> _preprocStack;
  uint64_t _preprocSerial = 0;
  int _uid = 0;
  int _nesting = 0;
  bool _inExponent = false;  // reading the exponent of a number
};

}  // namespace minscript
