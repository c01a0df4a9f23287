/*
 * Runs short script texts through Parser::token and compares what comes out with expected text.
 * The tokens helpers read until the end token and join the rendered tokens, while errorOf drives
 * the same loop on a new Parser and gives the rendered Error instead. The two table tests rest on
 * these helpers. Later tests keep one Parser over several calls, because they check state that
 * outlives a call: tokens pushed back, the line count and the allowJSON switch. The last two tests
 * build Token and Error values directly and need no parser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minscript/Ast.h"
#include "minscript/Parser.h"

using namespace minscript;

namespace {

// Every token of the text up to the end, rendered and joined by " ".
std::string tokens(Parser& p, std::string_view text) {
  // Only the text is replaced here: the line count of a reused parser goes on from where it stood,
  // which the line test below depends on.
  p.setInput(text);
  std::string out;
  // The loop ends at TEof or by an Error from token(); in the second case the tokens gathered so
  // far are lost with the exception.
  for (;;) {
    Token t = p.token();
    if (t.kind == Token::TEof) return out;
    // The blank goes before each token but the first, so a text without tokens gives "", as "#if
    // debug 1 #end" expects.
    if (!out.empty()) out += ' ';
    out += render(t);
  }
}

// A new Parser for each call keeps the line count, pushed-back tokens and switches of one case
// away from the next.
std::string tokens(std::string_view text) {
  Parser p;
  return tokens(p, text);
}

// A text that is read without an error gives "no error", which matches no expected error, so a
// case that wrongly succeeds fails its comparison.
std::string errorOf(std::string_view text, bool json = false) {
  Parser p;
  p.allowJSON = json;
  try {
    tokens(p, text);
  } catch (const Error& e) {
    return e.render();
  }
  return "no error";
}

// In the first table, expected holds the joined tokens; in the second it holds the rendered error.
struct TokenCase {
  const char* text;
  const char* expected;
};

TEST(Tokenizer, TextsGiveTokens) {
  // Neighbouring operator characters do not always split: "2*-1" gives the single operator "*-",
  // while "a==-1" gives "==" and then "-".
  const TokenCase cases[] = {
      {"180 + math.randomSigned(60)",
       "TConst(CInt(180)) TOp(+) TId(math) TDot TId(randomSigned) TPOpen TConst(CInt(60)) TPClose"},
      // numbers
      {"1.5", "TConst(CFloat(1.5))"},
      {"0.5 * 2", "TConst(CFloat(0.5)) TOp(*) TConst(CInt(2))"},
      {".25", "TConst(CFloat(0.25))"},
      {".0", "TConst(CFloat(0))"},
      {".5e3", "TConst(CFloat(0.5)) TId(e3)"},
      {"7.)", "TConst(CFloat(7)) TPClose"},
      {"1.foo", "TConst(CFloat(1)) TId(foo)"},
      {"2147483647", "TConst(CInt(2147483647))"},
      {"2147483648", "TConst(CFloat(2147483648))"},
      {"3000000000", "TConst(CFloat(3000000000))"},
      {"0x10", "TConst(CInt(16))"},
      {"0x1f 00x1F", "TConst(CInt(31)) TConst(CInt(31))"},
      {"0xFFFFFFFF", "TConst(CInt(-1))"},
      {"0x", "TConst(CInt(0))"},
      {"0x1g", "TConst(CInt(1)) TId(g)"},
      {"2e3", "TConst(CFloat(2000))"},
      {"2E3", "TConst(CFloat(2000))"},
      {"2e-2", "TConst(CFloat(0.02))"},
      {"2e 3", "TConst(CFloat(2000))"},
      {"2e/* c */3", "TConst(CFloat(2000))"},
      {"1.5e3", "TConst(CFloat(1500))"},
      {"25e-1", "TConst(CFloat(2.5))"},
      {"1...3", "TConst(CInt(1)) TOp(...) TConst(CInt(3))"},
      {"a...b", "TId(a) TOp(...) TId(b)"},
      // operator runs
      {"a-=-1", "TId(a) TOp(-=) TOp(-) TConst(CInt(1))"},
      {"a==-1", "TId(a) TOp(==) TOp(-) TConst(CInt(1))"},
      {"2*-1", "TConst(CInt(2)) TOp(*-) TConst(CInt(1))"},
      {"a+-b", "TId(a) TOp(+-) TId(b)"},
      {"!==", "TOp(!=) TOp(=)"},
      {"<<= >>>= -> => ~", "TOp(<<=) TOp(>>>=) TOp(->) TOp(=>) TOp(~)"},
      {"===", "TOp(==) TOp(=)"},
      {"a /= 2", "TId(a) TOp(/=) TConst(CInt(2))"},
      // punctuation, metadata
      {"(){}[],;?:.", "TPOpen TPClose TBrOpen TBrClose TBkOpen TBkClose TComma TSemicolon TQuestion TDoubleDot TDot"},
      {"@m @:keep", "TMeta(m) TMeta(:keep)"},
      {"#foo", "TPrepro(foo)"},
      {"#end", "TPrepro(end)"},
      // strings
      {"'it\\'s'", "TConst(CString(it's))"},
      {"\"a'b\" 'a\"b'", "TConst(CString(a'b)) TConst(CString(a\"b))"},
      {"'\\n\\t\\\\'", "TConst(CString(\n\t\\))"},
      {"'a\nb'", "TConst(CString(a\nb))"},
      // comments and blanks
      {"x // note\ny", "TId(x) TId(y)"},
      {"x // note", "TId(x)"},
      {"a /**/ b", "TId(a) TId(b)"},
      {"a /* x * y **/ b", "TId(a) TId(b)"},
      {"a /***/ b */ c", "TId(a) TId(b) TOp(*/) TId(c)"},  // a comment ends at its own first "*/"
      {"a /*+*/ b", "TId(a) TId(b)"},
      {"a\t\r\n b", "TId(a) TId(b)"},
      // preprocessor, with no name defined
      {"#if debug 1 #else 2 #end", "TConst(CInt(2))"},
      {"#if !debug 1 #end", "TConst(CInt(1))"},
      {"#if debug 1 #end", ""},
      {"#if debug 1 #elseif !debug 2 #else 3 #end", "TConst(CInt(2))"},
      {"#if !debug 1 #elseif !debug 2 #else 3 #end 4", "TConst(CInt(1)) TConst(CInt(4))"},
      {"#if !debug 1 #else 2 #end 3", "TConst(CInt(1)) TConst(CInt(3))"},
      {"#if (debug || !debug) 1 #end", "TConst(CInt(1))"},
      {"#if (debug && !debug) 1 #end", ""},
      {"#if a #if b 1 #end 2 #else 3 #end", "TConst(CInt(3))"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

// The argument of EInvalidChar is the byte's code as an unsigned number, so the first byte of a
// UTF-8 "é" shows as 195 and not as a negative value. For a broken exponent it names the letter
// and not what follows it: "2e+3" reports 101, the "e".
TEST(Tokenizer, MalformedTextsRaiseTypedErrors) {
  // A branch that is left out is still split into tokens, so the open string in "#if debug 'x
  // #end" raises its error although debug is not defined.
  const TokenCase cases[] = {
      {"$count", "EInvalidChar(36)"},
      {"a \\ b", "EInvalidChar(92)"},
      {"`", "EInvalidChar(96)"},
      {"\x01", "EInvalidChar(1)"},
      {"\xc3\xa9t\xc3\xa9", "EInvalidChar(195)"},
      {"\x7f", "EInvalidChar(127)"},
      {"@ x", "EInvalidChar(32)"},
      {"# x", "EInvalidChar(32)"},
      {"1..3", "EInvalidChar(46)"},
      {"1.2.3", "EInvalidChar(46)"},
      {"1.5...3", "EInvalidChar(46)"},
      {"..x", "EInvalidChar(120)"},
      {"1x", "EInvalidChar(120)"},
      {"0.x", "EInvalidChar(120)"},
      {"2e+3", "EInvalidChar(101)"},
      {"2E+3", "EInvalidChar(69)"},
      {"2e1.5", "EInvalidChar(101)"},
      {"2e--3", "EInvalidChar(101)"},
      {"2e", "EInvalidChar(101)"},
      {"'abc", "EUnterminatedString"},
      {"'ab\\", "EUnterminatedString"},
      {"'\\q'", "EInvalidChar(113)"},
      {"'a\\\nb'", "EInvalidChar(10)"},
      {"'\\/'", "EInvalidChar(47)"},
      {"'\\u0041'", "EInvalidChar(117)"},
      {"/* never closed", "EUnterminatedComment"},
      {"/*", "EUnterminatedComment"},
      {"#if debug 1", "EInvalidPreprocessor(Unclosed)"},
      {"#if (a + 1) 2 #end", "EInvalidPreprocessor(Can't eval EBinop)"},
      {"#if (1) 2 #end", "EInvalidPreprocessor(Can't eval EConst)"},
      {"#if (-a) 2 #end", "EInvalidPreprocessor(Can't eval EUnop)"},
      {"#if 1 2 #end", "EUnexpected(1)"},
      {"#if debug 'x #end", "EUnterminatedString"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(errorOf(c.text), c.expected) << c.text;
}

TEST(Tokenizer, JsonEscapesNeedTheSwitch) {
  // Reading stops at the first refused escape: 117 is the "u", and the "\/" after it is not
  // reached.
  EXPECT_EQ(errorOf("'\\u00e9\\/'", false), "EInvalidChar(117)");
  Parser p;
  p.allowJSON = true;
  // The escapes become UTF-8: U+0041 takes one byte, U+00E9 two (C3 A9) and U+20AC three (E2 82
  // AC).
  EXPECT_EQ(tokens(p, "'\\u0041\\u00e9\\u20ac\\/'"), "TConst(CString(A\xc3\xa9\xe2\x82\xac/))");
  // 103 is "g", the first character that is no hex digit. In the next case the text ends after two
  // of the four digits, which counts as an unterminated string.
  EXPECT_EQ(errorOf("'\\u00g1'", true), "EInvalidChar(103)");
  EXPECT_EQ(errorOf("'\\u00", true), "EUnterminatedString");
}

// A zero byte is a character like any other that no token may hold: it must not
// silently cut the text short and hide what follows it.
TEST(Tokenizer, ZeroByteInsideTheTextIsAnInvalidChar) {
  using namespace std::string_literals;
  // The s suffix keeps the full length; a plain literal would end at the zero byte and the test
  // would check nothing.
  EXPECT_EQ(errorOf("1\0+ 2"s), "EInvalidChar(0)");
  EXPECT_EQ(errorOf("'a\0b'"s), "EInvalidChar(0)");
  EXPECT_EQ(errorOf("// note\0\n x"s), "EInvalidChar(0)");
  Parser p;
  // "1 + 2" is a whole expression by itself, so only reading on past the zero byte can make this
  // throw.
  EXPECT_THROW(p.parseString("1 + 2\0 garbage"s), Error);
}

// A fraction after a leading point keeps its value however many digits it has.
TEST(Tokenizer, LongLeadingPointFractionDoesNotOverflow) {
  Parser p;
  p.setInput(".1234567890123456789");
  Token t = p.token();
  ASSERT_EQ(t.kind, Token::TConst);
  ASSERT_EQ(t.value.kind, Const::CFloat);
  EXPECT_DOUBLE_EQ(t.value.f, 0.1234567890123456789);
  p.setInput(".99999999999999999999999999");
  // 26 nines are more than a 64-bit integer can hold, and the nearest double to this fraction is
  // 1.0.
  EXPECT_DOUBLE_EQ(p.token().value.f, 1.0);
  p.setInput(".0000000000001");
  EXPECT_DOUBLE_EQ(p.token().value.f, 1e-13);
}

TEST(Tokenizer, EndOfInputRepeats) {
  Parser p;
  p.setInput("a");
  EXPECT_EQ(render(p.token()), "TId(a)");
  // The end token can be asked for repeatedly, so a caller may look ahead at the end without a
  // check of its own.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.token().kind, Token::TEof);
}

TEST(Tokenizer, PushedBackTokensComeOutLastFirst) {
  Parser p;
  p.setInput("c");
  // Pushed tokens come before the text that is already set. To put back several tokens, push them
  // in the reverse of the order they were read.
  p.push(Token::makeText(Token::TId, "a"));
  p.push(Token::makeText(Token::TId, "b"));
  EXPECT_EQ(render(p.token()), "TId(b)");
  EXPECT_EQ(render(p.token()), "TId(a)");
  EXPECT_EQ(render(p.token()), "TId(c)");
}

TEST(Tokenizer, LineCountsLineFeedsAndIsRestoredOnUnterminatedText) {
  Parser p;
  EXPECT_EQ(p.line, 1);
  tokens(p, "x // note\ny\n'a\nb'");
  // Two line feeds stand between tokens and one inside the string: 1 + 3 = 4.
  EXPECT_EQ(p.line, 4);
  EXPECT_THROW(tokens(p, "\n/* a\n b"), Error);
  EXPECT_EQ(p.line, 5);  // the line feed before the comment counts, those inside it do not
  EXPECT_THROW(tokens(p, "'x\n\n"), Error);
  EXPECT_EQ(p.line, 5);
  p.parseString("1;\n2");  // no parse resets it
  EXPECT_EQ(p.line, 6);
}

TEST(Tokens, EqualityAndTexts) {
  Token elseId = Token::makeText(Token::TId, "else");
  EXPECT_EQ(elseId, Token::makeText(Token::TId, "else"));
  // The kind takes part in the comparison, so equal texts of different kinds differ; likewise an
  // int 1 and a float 1 below.
  EXPECT_NE(elseId, Token::makeText(Token::TOp, "else"));
  EXPECT_NE(Token::makeConst(Const::makeInt(1)), Token::makeConst(Const::makeFloat(1)));
  EXPECT_EQ(Token::makeConst(Const::makeFloat(1.5)), Token::makeConst(Const::makeFloat(1.5)));
  EXPECT_EQ(Token::make(Token::TComma), Token::make(Token::TComma));

  // tokenString gives a token roughly as a script spells it, while render names its constructor:
  // "1500" against "TConst(CFloat(1500))".
  const std::pair<Token, const char*> texts[] = {
      {Token::make(Token::TEof), "<eof>"},
      {Token::makeConst(Const::makeFloat(1500)), "1500"},
      {Token::makeConst(Const::makeFloat(0.5)), "0.5"},
      {Token::makeConst(Const::makeString("ab")), "ab"},
      {Token::makeText(Token::TMeta, "m"), "@m"},
      {Token::makeText(Token::TPrepro, "x"), "#x"},
      {Token::make(Token::TDoubleDot), ":"},
      {Token::make(Token::TBkClose), "]"},
  };
  for (const auto& [t, text] : texts) EXPECT_EQ(tokenString(t), text);
}

TEST(Errors, RenderAsConstructorAndArgument) {
  EXPECT_EQ(Error::make(Error::EUnexpected, "<eof>").render(), "EUnexpected(<eof>)");
  EXPECT_EQ(Error::invalidChar(36).render(), "EInvalidChar(36)");
  // An error without an argument renders as its bare name, with no parentheses.
  EXPECT_EQ(Error::make(Error::EUnterminatedString).render(), "EUnterminatedString");
  EXPECT_EQ(Error::make(Error::EUnterminatedComment).render(), "EUnterminatedComment");
  EXPECT_EQ(Error::make(Error::EUnknownVariable, "foo").render(), "EUnknownVariable(foo)");
  EXPECT_STREQ(Error::make(Error::ECustom, "m").what(), "ECustom(m)");
}

}  // namespace
