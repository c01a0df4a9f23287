// The reading half of the parser: bytes to tokens, with comments, literals and
// the preprocessor handled on the way.
#include <cmath>
#include <cstdlib>

#include "minscript/Parser.h"

namespace minscript {

namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A whole number read as a double becomes an Int constant when it fits.
Token wholeNumber(double n) {
  if (n <= 2147483647.0) return Token::makeConst(Const::makeInt(static_cast<int32_t>(n)));
  return Token::makeConst(Const::makeFloat(n));
}

double pow10(double p) { return std::pow(10.0, p); }

}  // namespace

void Parser::setInput(std::string_view text) {
  initParser();
  _input = text;
  _pos = 0;
}

// The next byte; 0 once the text is used up. A zero byte inside the text is
// not taken as its end: it is a character no token may hold.
int Parser::readChar() {
  if (_pos >= _input.size()) {
    _pos = _input.size() + 1;
    return 0;
  }
  int c = static_cast<unsigned char>(_input[_pos++]);
  if (c == 0) invalidChar(0);
  return c;
}

void Parser::unexpected(const Token& t) const { throw Error::make(Error::EUnexpected, tokenString(t)); }

void Parser::invalidChar(int c) const { throw Error::invalidChar(c); }

Token Parser::token() {
  // Comments and preprocessor lines give no token: reading goes on after them.
  for (;;) {
    if (!_tokens.empty()) {
      Token t = std::move(_tokens.back());
      _tokens.pop_back();
      return t;
    }
    if (std::optional<Token> t = scanToken()) return std::move(*t);
  }
}

std::optional<Token> Parser::scanToken() {
  int c;
  if (_char >= 0) {
    c = _char;
    _char = -1;
  } else {
    c = readChar();
  }
  for (;;) {
    switch (c) {
      case 0: return Token::make(Token::TEof);
      case 9:
      case 13:
      case 32: c = readChar(); continue;
      case 10:
        ++line;
        c = readChar();
        continue;
      case '"':
      case '\'': return Token::makeConst(Const::makeString(readString(c)));
      case '(': return Token::make(Token::TPOpen);
      case ')': return Token::make(Token::TPClose);
      case ',': return Token::make(Token::TComma);
      case ':': return Token::make(Token::TDoubleDot);
      case ';': return Token::make(Token::TSemicolon);
      case '?': return Token::make(Token::TQuestion);
      case '[': return Token::make(Token::TBkOpen);
      case ']': return Token::make(Token::TBkClose);
      case '{': return Token::make(Token::TBrOpen);
      case '}': return Token::make(Token::TBrClose);
      case '.': {
        int d = readChar();
        if (d == '.') {
          int e = readChar();
          if (e == '.') return Token::makeText(Token::TOp, "...");
          invalidChar(e);
        }
        if (isDigit(d)) return readFraction(d);
        _char = d;
        return Token::make(Token::TDot);
      }
      case '=': {
        int d = readChar();
        if (d == '=') return Token::makeText(Token::TOp, "==");
        if (d == '>') return Token::makeText(Token::TOp, "=>");
        _char = d;
        return Token::makeText(Token::TOp, "=");
      }
      case '@':
      case '#': {
        int d = readChar();
        if (!_idents[d] && !(c == '@' && d == ':')) invalidChar(d);
        std::string name(1, static_cast<char>(d));
        int e;
        while (_idents[e = readChar()]) name += static_cast<char>(e);
        _char = e;
        if (c == '@') return Token::makeText(Token::TMeta, std::move(name));
        return preprocess(name);
      }
      default: break;
    }
    if (isDigit(c)) return readNumber(c);
    if (_ops[c]) {
      const size_t start = _pos - 1;
      std::string op(1, static_cast<char>(c));
      int d = readChar();
      if (c == '/' && (d == '/' || d == '*')) {
        skipComment(start, d == '*');
        return std::nullopt;
      }
      for (; _ops[d] && op.back() != '='; d = readChar()) op += static_cast<char>(d);
      _char = d;
      return Token::makeText(Token::TOp, std::move(op));
    }
    if (_idents[c]) {
      std::string name(1, static_cast<char>(c));
      int d;
      while (_idents[d = readChar()]) name += static_cast<char>(d);
      _char = d;
      return Token::makeText(Token::TId, std::move(name));
    }
    invalidChar(c);
  }
}

// A fraction written with a leading point: ".25". The digits are converted as
// one decimal text, so any number of them gives the nearest double.
Token Parser::readFraction(int firstDigit) {
  std::string digits = "0.";
  digits += static_cast<char>(firstDigit);
  int e;
  while (isDigit(e = readChar())) digits += static_cast<char>(e);
  _char = e;
  return Token::makeConst(Const::makeFloat(std::strtod(digits.c_str(), nullptr)));
}

Token Parser::exponentToken() {
  struct Scope {
    bool& flag;
    explicit Scope(bool& f) : flag(f) { flag = true; }
    ~Scope() { flag = false; }
  } scope(_inExponent);
  return token();
}

Token Parser::readNumber(int c) {
  double n = c - '0';
  bool point = false;
  bool justAfterPoint = false;
  int k = 0;
  for (;;) {
    int d = readChar();
    if (isDigit(d)) {
      n = n * 10 + (d - '0');
      if (point) ++k;
      justAfterPoint = false;
      continue;
    }
    if (d == '.') {
      if (!point) {
        point = true;
        justAfterPoint = true;
        continue;
      }
      if (justAfterPoint && readChar() == '.') {
        push(Token::makeText(Token::TOp, "..."));
        return wholeNumber(n);
      }
      invalidChar('.');
    }
    if (d == 'e' || d == 'E') {
      // An exponent is a whole number: a number with its own exponent is no
      // exponent, and reading one would nest without end in "1e1e1e…".
      if (_inExponent) invalidChar(d);
      double p;
      Token t = exponentToken();
      if (t.kind == Token::TConst && t.value.kind == Const::CInt) {
        p = t.value.i;
      } else if (t.kind == Token::TOp && t.text == "-") {
        Token t2 = exponentToken();
        if (!(t2.kind == Token::TConst && t2.value.kind == Const::CInt)) {
          push(std::move(t2));
          invalidChar(d);
        }
        p = -static_cast<double>(t2.value.i);
      } else {
        push(std::move(t));
        invalidChar(d);
      }
      double v = point ? (pow10(p) / pow10(k + 1)) * n * 10 : n * pow10(p);
      return Token::makeConst(Const::makeFloat(v));
    }
    if (d == 'x') {
      if (n != 0 || point) invalidChar('x');
      uint32_t v = 0;
      int h;
      int e;
      while ((h = hexValue(e = readChar())) >= 0) v = v * 16 + static_cast<uint32_t>(h);
      _char = e;
      return Token::makeConst(Const::makeInt(static_cast<int32_t>(v)));
    }
    _char = d;
    if (point) return Token::makeConst(Const::makeFloat(n * 10 / pow10(k + 1)));
    return wholeNumber(n);
  }
}

std::string Parser::readString(int until) {
  const int oldLine = line;
  std::string buf;
  bool escape = false;
  for (;;) {
    int b = readChar();
    if (b == 0) {
      line = oldLine;
      throw Error::make(Error::EUnterminatedString);
    }
    if (escape) {
      escape = false;
      switch (b) {
        case 'n': buf += '\n'; break;
        case 'r': buf += '\r'; break;
        case 't': buf += '\t'; break;
        case '"':
        case '\'':
        case '\\': buf += static_cast<char>(b); break;
        case '/':
          if (!allowJSON) invalidChar(b);
          buf += '/';
          break;
        case 'u': {
          if (!allowJSON) invalidChar(b);
          int k = 0;
          for (int i = 0; i < 4; ++i) {
            int h = readChar();
            if (h == 0) {
              line = oldLine;
              throw Error::make(Error::EUnterminatedString);
            }
            int v = hexValue(h);
            if (v < 0) invalidChar(h);
            k = k * 16 + v;
          }
          if (k < 0x80) {
            buf += static_cast<char>(k);
          } else if (k < 0x800) {
            buf += static_cast<char>(0xC0 + (k >> 6));
            buf += static_cast<char>(0x80 + (k & 63));
          } else {
            buf += static_cast<char>(0xE0 + (k >> 12));
            buf += static_cast<char>(0x80 + ((k >> 6) & 63));
            buf += static_cast<char>(0x80 + (k & 63));
          }
          break;
        }
        default: invalidChar(b);
      }
      continue;
    }
    if (b == '\\') {
      escape = true;
    } else if (b == until) {
      return buf;
    } else {
      if (b == 10) ++line;
      buf += static_cast<char>(b);
    }
  }
}

// Skips the comment that starts with "//" or "/*" at `start`; reading goes on
// with the line end of a line comment or just after a block comment's "*/".
void Parser::skipComment(size_t start, bool block) {
  const size_t from = start + 2;
  size_t end = block ? _input.find("*/", from) : _input.find_first_of("\r\n", from);
  if (end == std::string_view::npos) {
    if (block) throw Error::make(Error::EUnterminatedComment);
    end = _input.size();
  }
  const std::string_view text = _input.substr(from, end - from);
  if (text.find('\0') != std::string_view::npos) invalidChar(0);
  if (block) {
    for (char ch : text) line += ch == '\n';
    end += 2;
  }
  _pos = end;
  _char = -1;
}

// ---- preprocessor ----

std::optional<Token> Parser::preprocess(const std::string& id) {
  if (id == "if") {
    // Sections skipped inside skipped sections are read recursively.
    if (_preprocStack.size() >= static_cast<size_t>(kMaxNesting))
      throw Error::make(Error::ECustom, "Expression nested too deeply");
    ExprPtr cond = parsePreproCond();
    if (evalPreproCond(cond.get())) {
      _preprocStack.push_back({true, true, ++_preprocSerial});
      return std::nullopt;
    }
    _preprocStack.push_back({false, false, ++_preprocSerial});
    skipTokens();
    return std::nullopt;
  }
  if ((id == "else" || id == "elseif") && !_preprocStack.empty()) {
    PreprocEntry& top = _preprocStack.back();
    if (top.r) {
      top.r = false;
      skipTokens();
      return std::nullopt;
    }
    // Only one branch of a chain is ever taken: after it, every later
    // "#elseif" and "#else" is skipped with the rest of the chain.
    if (top.done) return std::nullopt;
    _preprocStack.pop_back();
    if (id == "else") {
      _preprocStack.push_back({true, true, ++_preprocSerial});
      return std::nullopt;
    }
    return preprocess("if");
  }
  if (id == "end" && !_preprocStack.empty()) {
    _preprocStack.pop_back();
    return std::nullopt;
  }
  return Token::makeText(Token::TPrepro, id);
}

// Reads and drops tokens until the innermost section is closed or replaced by
// the next branch of its chain; the first token after it is pushed back.
void Parser::skipTokens() {
  const size_t s = _preprocStack.size() - 1;
  const uint64_t serial = _preprocStack[s].serial;
  for (;;) {
    // Token by token, so that the sections that follow this one are read by
    // the caller and not nested inside this call.
    std::optional<Token> t;
    if (!_tokens.empty()) {
      t = std::move(_tokens.back());
      _tokens.pop_back();
    } else {
      t = scanToken();
    }
    if (_preprocStack.size() <= s || _preprocStack[s].serial != serial) {
      if (t) push(std::move(*t));
      return;
    }
    if (t && t->kind == Token::TEof) throw Error::make(Error::EInvalidPreprocessor, "Unclosed");
  }
}

ExprPtr Parser::parsePreproCond() {
  NestingGuard guard(*this);
  Token t = token();
  switch (t.kind) {
    case Token::TId: return Expr::makeIdent(Symbol::intern(t.text));
    case Token::TOp:
      if (t.text == "!") return Expr::makeUnop(Symbol::intern("!"), true, parsePreproCond());
      break;
    case Token::TPOpen: push(std::move(t)); return parseExpr();
    default: break;
  }
  unexpected(t);
}

bool Parser::evalPreproCond(const Expr* e) {
  switch (e->kind) {
    case Expr::EIdent: return preprocesorValues.count(e->name.str()) > 0;
    case Expr::EUnop:
      if (e->name == "!") return !evalPreproCond(e->a.get());
      break;
    case Expr::EParent: return evalPreproCond(e->a.get());
    case Expr::EBinop:
      if (e->name == "&&") return evalPreproCond(e->a.get()) && evalPreproCond(e->b.get());
      if (e->name == "||") return evalPreproCond(e->a.get()) || evalPreproCond(e->b.get());
      break;
    default: break;
  }
  throw Error::make(Error::EInvalidPreprocessor, std::string("Can't eval ") + kindName(e->kind));
}

}  // namespace minscript
