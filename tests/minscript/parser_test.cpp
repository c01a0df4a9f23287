/*
 * Feeds script texts to the minscript Parser and compares a string rendered from the resulting
 * tree, or from the error it throws, with an expected string. The tables of cases go through one
 * helper, which builds a fresh Parser for each text, so no case depends on the one before it.
 * Tests about state left in a parser, or about a tree outliving it, build their own Parser
 * instead. Expected strings are pieced together from literals and two small macros, so a change in
 * the rendered form breaks cases across the tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "minscript/Ast.h"
#include "minscript/Parser.h"

using namespace minscript;

namespace {

// Switches that the helper copies onto the parser, all off unless a case turns them on.
// Initialisers such as Options{false, true, false} go by position, so reordering the fields would
// silently change which switch they set.
struct Options {
  bool json = false;
  bool types = false;
  bool meta = false;
};

// Turns the outcome of a parse into one string, so that trees and errors can sit in the same kind
// of table. The parser is local, which is why generated names such as __a_0 begin at 0 in each
// case. Exceptions other than Error are not caught here and reach the test framework.
std::string parse(std::string_view text, Options o = {}) {
  Parser p;
  p.allowJSON = o.json;
  p.allowTypes = o.types;
  p.allowMetadata = o.meta;
  try {
    return render(p.parseString(text));
  } catch (const Error& e) {
    // The prefix marks a failure, so a text that wrongly parses cannot match an expected error.
    return "error " + e.render();
  }
}

// One text and what it should give. Most tables put a rendered tree in the second field; the
// malformed-text table puts an error there without its "error " prefix, and the block-comment
// table puts the error with the prefix.
struct Case {
  const char* text;
  const char* tree;
};

// Stringizes the argument as written and joins it to its neighbours by literal concatenation, so
// C(5) is "EConst(CInt(5))". C(-2147483648) is therefore pure text with no C++ arithmetic, and
// spaces or line breaks around an argument vanish.
#define C(x) "EConst(CInt(" #x "))"
#define I(x) "EIdent(" #x ")"

// One statement renders bare, while none or several are wrapped in EBlock. A minus is folded into
// a number that stands alone, so -5 gives CInt(-5), but in -5 * 2 it stays an EUnop around 5.
// Adjacent operator characters are read as one operator: 2*-1 uses the operator *-, whereas the
// space in a - -b leaves two. Braces are an object when empty or when a name and colon follow, and
// otherwise a block.
TEST(Parser, Expressions) {
  // Priorities differ from C: % binds tighter than *, so 2 * 3 % 4 is 2 * (3 % 4); & binds tighter
  // than ==; == and < share a level and group left; ** binds looser than +. Assignments group
  // right. A comprehension such as [for (i in 0...3) i * 2] becomes a block that declares an empty
  // array, pushes in the loop and ends with the array's name. An if without else keeps the push
  // inside its branch, while an if with else is itself the pushed value. A second comprehension in
  // the same text gets __a_1.
  const Case cases[] = {
      // statement loop
      {"", "EBlock([])"},
      {"  // only a comment\n ", "EBlock([])"},
      {"5", C(5)},
      {"1 + 2;", "EBinop(+," C(1) "," C(2) ")"},
      {"1; 2", "EBlock([" C(1) "," C(2) "])"},
      // the game's own texts
      {"180 + math.randomSigned(20)", "EBinop(+," C(180) ",ECall(EField(" I(math) ",randomSigned),[" C(20) "]))"},
      {"-330 + math.randomBetween(-70, 70)",
       "EBinop(+,EUnop(-,true," C(330) "),ECall(EField(" I(math) ",randomBetween),[" C(-70) "," C(70) "]))"},
      {"this.direction_to_target + 15", "EBinop(+,EField(" I(this) ",direction_to_target)," C(15) ")"},
      {"shot.speed * 0.5 - 2", "EBinop(-,EBinop(*,EField(" I(shot) ",speed),EConst(CFloat(0.5)))," C(2) ")"},
      // unary rules
      {"-5", C(-5)},
      {"-2.5", "EConst(CFloat(-2.5))"},
      {"-(5)", "EUnop(-,true,EParent(" C(5) "))"},
      {"-x", "EUnop(-,true," I(x) ")"},
      {"-5 * 2", "EBinop(*,EUnop(-,true," C(5) ")," C(2) ")"},
      {"-'a'", "EUnop(-,true,EConst(CString(a)))"},
      {"-0x80000000", C(-2147483648)},
      {"a - -b", "EBinop(-," I(a) ",EUnop(-,true," I(b) "))"},
      {"!a == b", "EBinop(==,EUnop(!,true," I(a) ")," I(b) ")"},
      {"-a.b(c)", "EUnop(-,true,ECall(EField(" I(a) ",b),[" I(c) "]))"},
      {"~a ? b : c", "ETernary(EUnop(~,true," I(a) ")," I(b) "," I(c) ")"},
      {"a++", "EUnop(++,false," I(a) ")"},
      {"a++ + 1", "EBinop(+,EUnop(++,false," I(a) ")," C(1) ")"},
      {"--a", "EUnop(--,true," I(a) ")"},
      // operator runs stay single operators
      {"2*-1", "EBinop(*-," C(2) "," C(1) ")"},
      {"a !b", "EBinop(!," I(a) "," I(b) ")"},
      // priorities
      {"2 * 3 % 4", "EBinop(*," C(2) ",EBinop(%," C(3) "," C(4) "))"},
      {"2 % 3 * 4", "EBinop(*,EBinop(%," C(2) "," C(3) ")," C(4) ")"},
      {"a & b == c", "EBinop(==,EBinop(&," I(a) "," I(b) ")," I(c) ")"},
      {"a - b - c", "EBinop(-,EBinop(-," I(a) "," I(b) ")," I(c) ")"},
      {"a + b * c", "EBinop(+," I(a) ",EBinop(*," I(b) "," I(c) "))"},
      {"a * b + c", "EBinop(+,EBinop(*," I(a) "," I(b) ")," I(c) ")"},
      {"a = b = c", "EBinop(=," I(a) ",EBinop(=," I(b) "," I(c) "))"},
      {"a += b = c", "EBinop(+=," I(a) ",EBinop(=," I(b) "," I(c) "))"},
      {"a || b && c", "EBinop(||," I(a) ",EBinop(&&," I(b) "," I(c) "))"},
      {"a && b || c", "EBinop(||,EBinop(&&," I(a) "," I(b) ")," I(c) ")"},
      {"a << 1 + 2", "EBinop(<<," I(a) ",EBinop(+," C(1) "," C(2) "))"},
      {"1 + 2...n", "EBinop(...,EBinop(+," C(1) "," C(2) ")," I(n) ")"},
      {"a == b < c", "EBinop(<,EBinop(==," I(a) "," I(b) ")," I(c) ")"},
      {"(a + b) * c", "EBinop(*,EParent(EBinop(+," I(a) "," I(b) "))," I(c) ")"},
      {"a ** b + c", "EBinop(**," I(a) ",EBinop(+," I(b) "," I(c) "))"},
      {"a ** b ** c", "EBinop(**,EBinop(**," I(a) "," I(b) ")," I(c) ")"},
      // ternaries
      {"a ? b : c = d", "ETernary(" I(a) "," I(b) ",EBinop(=," I(c) "," I(d) "))"},
      {"x = a ? b : c", "EBinop(=," I(x) ",ETernary(" I(a) "," I(b) "," I(c) "))"},
      {"x + a ? b : c", "ETernary(EBinop(+," I(x) "," I(a) ")," I(b) "," I(c) ")"},
      {"a ? b : c ? d : e", "ETernary(" I(a) "," I(b) ",ETernary(" I(c) "," I(d) "," I(e) "))"},
      // numbers
      {"1...5", "EBinop(...," C(1) "," C(5) ")"},
      {"0x1F + 2e3", "EBinop(+," C(31) ",EConst(CFloat(2000)))"},
      {"1e-1", "EConst(CFloat(0.1))"},
      // postfix chains
      {"a.b.c", "EField(EField(" I(a) ",b),c)"},
      {"a[1][b]", "EArray(EArray(" I(a) "," C(1) ")," I(b) ")"},
      {"f()", "ECall(" I(f) ",[])"},
      {"f(a, b)(c)", "ECall(ECall(" I(f) ",[" I(a) "," I(b) "]),[" I(c) "])"},
      // literals
      {"'a\\tb'", "EConst(CString(a\tb))"},
      {"{}", "EObject([])"},
      {"{a: 1, b: 2,}", "EObject([{name:a,e:" C(1) "},{name:b,e:" C(2) "}])"},
      {"{a: 1, a: 2}.a", "EField(EObject([{name:a,e:" C(1) "},{name:a,e:" C(2) "}]),a)"},
      {"{a;}", "EBlock([" I(a) "])"},
      {"{ a; b; }", "EBlock([" I(a) "," I(b) "])"},
      {"{ {} }", "EBlock([EObject([])])"},
      {"[1, 2,]", "EArrayDecl([" C(1) "," C(2) "])"},
      {"[1 2]", "EArrayDecl([" C(1) "," C(2) "])"},
      {"[]", "EArrayDecl([])"},
      {"[1 => 2]", "EArrayDecl([EBinop(=>," C(1) "," C(2) ")])"},
      {"[for (i in 0...3) i * 2]",
       "EBlock([EVar(__a_0,null,EArrayDecl([])),EFor(i,EBinop(...," C(0) "," C(
           3) "),"
              "ECall(EField(" I(__a_0) ",push),[EBinop(*," I(i) "," C(2) ")])),EIdent(__a_0)])"},
      {"[for (i in a) if (i > 0) i]; [while (c) { x; }]",
       "EBlock([EBlock([EVar(__a_0,null,EArrayDecl([])),EFor(i," I(a) ",EIf(EBinop(>," I(i) "," C(
           0) "),"
              "ECall(EField(" I(__a_0) ",push),[" I(
                  i) "]),null)),EIdent(__a_0)]),"
                     "EBlock([EVar(__a_1,null,EArrayDecl([])),EWhile(EParent(" I(c) "),EBlock([ECall(EField(" I(
                         __a_1) ",push),[" I(x) "])])),EIdent(__a_1)])])"},
      {"[for (i in a) if (c) i else j]", "EBlock([EVar(__a_0,null,EArrayDecl([])),EFor(i," I(a) ",ECall(EField(" I(
                                             __a_0) ",push),[EIf(" I(c) "," I(i) "," I(j) ")])),EIdent(__a_0)])"},
      // arrow functions
      {"x -> x * 2", "EFunction([{name:x}],EReturn(EBinop(*," I(x) "," C(2) ")),null,null)"},
      {"(x) -> x * 2", "EFunction([{name:x}],EReturn(EBinop(*," I(x) "," C(2) ")),null,null)"},
      {"(x, y) -> x + y", "EFunction([{name:x},{name:y}],EReturn(EBinop(+," I(x) "," I(y) ")),null,null)"},
      {"(x : Int) -> x", "EFunction([{name:x,t:CTPath([Int],null)}],EReturn(" I(x) "),null,null)"},
      {"(x : Int, y : Float) -> x",
       "EFunction([{name:x,t:CTPath([Int],null)},{name:y,t:CTPath([Float],null)}],EReturn(" I(x) "),null,null)"},
      // type checks, read without the types switch
      {"(x : Int)", "ECheckType(" I(x) ",CTPath([Int],null))"},
      {"(x : Array<Map<String, Int>>)",
       "ECheckType(" I(x) ",CTPath([Array],[CTPath([Map],[CTPath([String],null),CTPath([Int],null)])]))"},
      {"(x : a.B)", "ECheckType(" I(x) ",CTPath([a,B],null))"},
  };
  // The left side is a std::string, so this compares characters and not pointers. Streaming the
  // text names the failing case, and the loop goes on to the next one.
  for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.tree) << c.text;
}

// A semicolon before else belongs to the if, but without an else the next statement is a sibling.
// The conditions of while, do and a bracketed switch keep their EParent, while that of if does
// not. A statement that ends in a closing brace needs no semicolon, as in var f = function() {}
// var g.
TEST(Parser, Statements) {
  // A case body renders bare with one statement, as a block with several and as an empty block
  // with none. So "case 1: case 2: y;" gives two separate entries, the first one empty, rather
  // than one entry with both values. A catch on Dynamic is accepted with the types switch off and
  // renders its type as null. The inline keyword leaves no trace in the tree.
  const Case cases[] = {
      {"if (a) b else c", "EIf(" I(a) "," I(b) "," I(c) ")"},
      {"if (a) b; else c", "EIf(" I(a) "," I(b) "," I(c) ")"},
      {"if (a) b; c", "EBlock([EIf(" I(a) "," I(b) ",null)," I(c) "])"},
      {"if (a) { b; } c;", "EBlock([EIf(" I(a) ",EBlock([" I(b) "]),null)," I(c) "])"},
      {"if (c) 1 else 2 + 3", "EIf(" I(c) "," C(1) ",EBinop(+," C(2) "," C(3) "))"},
      {"while (i < 3) i++", "EWhile(EParent(EBinop(<," I(i) "," C(3) ")),EUnop(++,false," I(i) "))"},
      {"do x++ while (i < 3)", "EDoWhile(EParent(EBinop(<," I(i) "," C(3) ")),EUnop(++,false," I(x) "))"},
      {"do { x; } while (c); y", "EBlock([EDoWhile(EParent(" I(c) "),EBlock([" I(x) "]))," I(y) "])"},
      {"for (i in a) s += i", "EFor(i," I(a) ",EBinop(+=," I(s) "," I(i) "))"},
      {"for (i in 0...n) { s; } t", "EBlock([EFor(i,EBinop(...," C(0) "," I(n) "),EBlock([" I(s) "]))," I(t) "])"},
      {"break; continue", "EBlock([EBreak,EContinue])"},
      {"var a", "EVar(a,null,null)"},
      {"var a = 1, b;", "EBlock([EVar(a,null," C(1) "),EVar(b,null,null)])"},
      {"var f = function() {} var g", "EBlock([EVar(f,null,EFunction([],EObject([]),null,null)),EVar(g,null,null)])"},
      {"function f(a, ?b) { return a; }", "EFunction([{name:a},{name:b,opt:true}],EBlock([EReturn(" I(a) ")]),f,null)"},
      {"function (x) { return x; }(1)",
       "ECall(EFunction([{name:x}],EBlock([EReturn(" I(x) ")]),null,null),[" C(1) "])"},
      {"inline function f() return 1", "EFunction([],EReturn(" C(1) "),f,null)"},
      {"function f() return 1", "EFunction([],EReturn(" C(1) "),f,null)"},
      {"return;", "EReturn(null)"},
      {"{ return; }", "EBlock([EReturn(null)])"},
      {"return 5; 6", "EBlock([EReturn(" C(5) ")," C(6) "])"},
      {"new a.b.C(1, 2)", "ENew(a.b.C,[" C(1) "," C(2) "])"},
      {"new A().b", "EField(ENew(A,[]),b)"},
      {"throw 'x'", "EThrow(EConst(CString(x)))"},
      {"try f() catch (e : Dynamic) g()", "ETry(ECall(" I(f) ",[]),e,null,ECall(" I(g) ",[]))"},
      {"try { a; } catch (e : Dynamic) { b; } c",
       "EBlock([ETry(EBlock([" I(a) "]),e,null,EBlock([" I(b) "]))," I(c) "])"},
      {"switch (x) { case 1, 2: a; b; default: c; }",
       "ESwitch(EParent(" I(x) "),[{values:[" C(1) "," C(2) "],expr:EBlock([" I(a) "," I(b) "])}]," I(c) ")"},
      {"switch x { case 1: case 2: y; }",
       "ESwitch(" I(x) ",[{values:[" C(1) "],expr:EBlock([])},{values:[" C(2) "],expr:" I(y) "}],null)"},
      {"switch (x) {}", "ESwitch(EParent(" I(x) "),[],null)"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.tree) << c.text;
}

// The error names the token where parsing had to stop, and <eof> when the text ran out first. That
// token may differ from what the eye sees: a.1 reports 0.1 because .1 is read as a number.
TEST(Parser, MalformedTextsFailAtTheOffendingToken) {
  // Several rows depend on the switches being off: {'a': 1} is read as a block and stops at the
  // colon, @m is refused outright, and a type after var or a catch on String is an error. A
  // block's last statement needs its semicolon, so {a} stops at the closing brace. In EInvalidChar
  // the number is the character's code, 36 for the dollar sign.
  const Case cases[] = {
      {"1 +", "EUnexpected(<eof>)"},
      {";", "EUnexpected(;)"},
      {"1;;", "EUnexpected(;)"},
      {"a b", "EUnexpected(b)"},
      {"{a}", "EUnexpected(})"},
      {"{ a; ", "EUnexpected(<eof>)"},
      {"{'a': 1}", "EUnexpected(:)"},
      {"[1,,2]", "EUnexpected(,)"},
      {"[1, 2", "EUnexpected(<eof>)"},
      {"()", "EUnexpected())"},
      {"() -> 1", "EUnexpected())"},
      {"(1, 2)", "EUnexpected(,)"},
      {"(a b)", "EUnexpected(b)"},
      {"(a : Int b)", "EUnexpected(b)"},
      {"1 -> 2", "EUnexpected(->)"},
      {"(x, 1) -> x", "EUnexpected(1)"},
      {"(x, y) + 1", "EUnexpected(+)"},
      {"(a)++", "EUnexpected(++)"},
      {"f(a,)", "EUnexpected())"},
      {"f(a b)", "EUnexpected(b)"},
      {"a.1", "EUnexpected(0.1)"},
      {"a.", "EUnexpected(<eof>)"},
      {"a[1", "EUnexpected(<eof>)"},
      {"a ? b", "EUnexpected(<eof>)"},
      {"+1", "EUnexpected(+)"},
      {"*", "EUnexpected(*)"},
      {")", "EUnexpected())"},
      {"#foo", "EUnexpected(#foo)"},
      {"@m x", "EUnexpected(@m)"},
      {"{a: 1 b: 2}", "EUnexpected(b)"},
      {"{a: 1, 2: 3}", "EUnexpected(2)"},
      // keyword statements
      {"else", "EUnexpected(else)"},
      {"inline", "EUnexpected(inline)"},
      {"inline var", "EUnexpected(inline)"},
      {"if a", "EUnexpected(a)"},
      {"if (a b", "EUnexpected(b)"},
      {"do x; while (c)", "EUnexpected(;)"},
      {"do x until (c)", "EUnexpected(until)"},
      {"for (i of a) x", "EUnexpected(of)"},
      {"for i in a", "EUnexpected(i)"},
      {"for (1 in a) x", "EUnexpected(1)"},
      {"var 1", "EUnexpected(1)"},
      {"var a : Int = 1", "EUnexpected(:)"},
      {"function (a = 1) {}", "EUnexpected(=)"},
      {"function f(a,) {}", "EUnexpected())"},
      {"function f(1) {}", "EUnexpected(1)"},
      {"function f() : Int {}", "EUnexpected(:)"},
      {"{ return }", "EUnexpected(})"},
      {"return", "EUnexpected(<eof>)"},
      {"new C", "EUnexpected(<eof>)"},
      {"new C;", "EUnexpected(;)"},
      {"new 1()", "EUnexpected(1)"},
      {"switch (x) { case 1: a; default: b; default: c; }", "EUnexpected(default)"},
      {"switch (x) { case 1 a; }", "EUnexpected(a)"},
      {"switch (x) { foo }", "EUnexpected(foo)"},
      {"switch (x) { case 1: a", "EUnexpected(<eof>)"},
      {"try f() catch (e) g()", "EUnexpected())"},
      {"try f() catch (e : String) g()", "EUnexpected(String)"},
      {"try f() g()", "EUnexpected(g)"},
      {"try f() catch e : Dynamic) g()", "EUnexpected(e)"},
      // the tokenizer's errors pass through
      {"$count - 1", "EInvalidChar(36)"},
      {"'abc", "EUnterminatedString"},
  };
  // The table leaves out the prefix, so it is added here.
  for (const Case& c : cases) EXPECT_EQ(parse(c.text), std::string("error ") + c.tree) << c.text;
}

// Like Case, but with its own switches, and with trees and errors mixed in one table.
struct OptionCase {
  Options options;
  const char* text;
  const char* result;  // a tree, or "error " and the error
};

TEST(Parser, SwitchesEnableJsonKeysTypesAndMetadata) {
  // Each value turns on a single switch, so a passing row shows that its feature does not need the
  // other two.
  const Options json{true, false, false}, types{false, true, false}, meta{false, false, true};
  // With JSON keys on, {'a'; } is still a block, since the colon after the string decides.
  // Metadata without brackets has null parameters, while empty brackets give an empty list. Int ->
  // String -> Void is one function type with two arguments, not a nested one, and (Int) keeps a
  // CTParent that (Int, String) does not. In Map<String,Array<Int>>= 1 the run >>= has to be split
  // so that it closes two lists and still starts the initial value.
  const OptionCase cases[] = {
      {json, "{'a': 1}", "EObject([{name:a,e:" C(1) "}])"},
      {json, "{\"a b\": 1, c: 2}", "EObject([{name:a b,e:" C(1) "},{name:c,e:" C(2) "}])"},
      {json, "{'a'; }", "EBlock([EConst(CString(a))])"},
      {json, "{a: 1, 2: 3}", "error EUnexpected(2)"},
      {meta, "@m(1) x", "EMeta(m,[" C(1) "]," I(x) ")"},
      {meta, "@m x", "EMeta(m,null," I(x) ")"},
      {meta, "@:keep() x", "EMeta(:keep,[]," I(x) ")"},
      {meta, "@m(1, 2) x", "EMeta(m,[" C(1) "," C(2) "]," I(x) ")"},
      {meta, "@m(1 2) x", "error EUnexpected(2)"},
      {types, "var a : Int = 1", "EVar(a,CTPath([Int],null)," C(1) ")"},
      {types, "var f : (Int, String) -> Void",
       "EVar(f,CTFun([CTPath([Int],null),CTPath([String],null)],CTPath([Void],null)),null)"},
      {types, "var f : (a : Int, ?b : Int) -> Void",
       "EVar(f,CTFun([CTNamed(a,CTPath([Int],null)),CTNamed(b,CTOpt(CTPath([Int],null)))],CTPath([Void],null)),null)"},
      {types, "var f : (a : Int = 1) -> Void", "error ECustom(Default values not allowed in function types)"},
      {types, "var f : (?a : Int) -> Void", "error EUnexpected(?)"},
      {types, "var f : () -> Void", "EVar(f,CTFun([],CTPath([Void],null)),null)"},
      {types, "var p : (Int)", "EVar(p,CTParent(CTPath([Int],null)),null)"},
      {types, "var f : (Int) -> Void", "EVar(f,CTFun([CTParent(CTPath([Int],null))],CTPath([Void],null)),null)"},
      {types, "var f : Int -> String -> Void",
       "EVar(f,CTFun([CTPath([Int],null),CTPath([String],null)],CTPath([Void],null)),null)"},
      {types, "var o : {a : Int, b : String}",
       "EVar(o,CTAnon([{name:a,t:CTPath([Int],null)},{name:b,t:CTPath([String],null)}]),null)"},
      {types, "var o : {var a : Int; b : String}",
       "EVar(o,CTAnon([{name:a,t:CTPath([Int],null)},{name:b,t:CTPath([String],null)}]),null)"},
      {types, "var o : {@m(1) a : Int}",
       "EVar(o,CTAnon([{name:a,t:CTPath([Int],null),meta:[{name:m,params:[" C(1) "]}]}]),null)"},
      {types, "var o : {a : Int} var b",
       "EBlock([EVar(o,CTAnon([{name:a,t:CTPath([Int],null)}]),null),EVar(b,null,null)])"},
      {types, "var o : {a : Int; }", "error EUnexpected(;)"},
      {types, "var m : Map<String,Array<Int>>= 1",
       "EVar(m,CTPath([Map],[CTPath([String],null),CTPath([Array],[CTPath([Int],null)])])," C(1) ")"},
      {types, "var a : 1", "error EUnexpected(1)"},
      {types, "var a : Map<Int;", "error EUnexpected(;)"},
      {types, "function f(a : Int = 2, ?b) : Int return a",
       "EFunction([{name:a,t:CTPath([Int],null),value:" C(2) "},{name:b,opt:true}],EReturn(" I(
           a) "),f,CTPath([Int],null))"},
      {types, "try f() catch (e : String) g()", "ETry(ECall(" I(f) ",[]),e,CTPath([String],null),ECall(" I(g) ",[]))"},
  };
  for (const OptionCase& c : cases) EXPECT_EQ(parse(c.text, c.options), c.result) << c.text;
}

// Both failures stop in the middle of a construct, so tokens or conditional state left behind
// would show up in the next parse on the same object.
TEST(Parser, StaysUsableAfterAFailedParse) {
  Parser p;
  EXPECT_THROW(p.parseString("(a, [1 +"), Error);
  EXPECT_EQ(render(p.parseString("x")), I(x));
  // The text ends before any #end, so the parse fails with a conditional still open.
  EXPECT_THROW(p.parseString("#if debug 1"), Error);
  // No earlier text here holds a comprehension, so the generated name is the first one, __a_0.
  EXPECT_EQ(render(p.parseString("[for (i in a) i]")),
            "EBlock([EVar(__a_0,null,EArrayDecl([])),EFor(i," I(a) ",ECall(EField(" I(__a_0) ",push),[" I(
                i) "])),EIdent(__a_0)])");
}

TEST(Parser, TreesOutliveTheParserAndInternTheirNames) {
  // Declared outside the inner scope so that it is still held after the parser is destroyed.
  ExprPtr tree;
  {
    Parser p;
    tree = p.parseString("this.x + this.x");
  }
  // Stops the test on a wrong kind, because the lines below follow pointers that another kind of
  // node may not have set.
  ASSERT_EQ(tree->kind, Expr::EBinop);
  EXPECT_EQ(render(tree), "EBinop(+,EField(" I(this) ",x),EField(" I(this) ",x))");
  // every occurrence of a name is the same interned symbol, and the names the
  // interpreter keeps in slots have their fixed ids
  EXPECT_EQ(tree->a->name, tree->b->name);
  EXPECT_EQ(tree->a->a->slot, kThis);
  EXPECT_EQ(fixedSlot(Symbol::intern("math")), kMath);
  // Checks the opposite direction, from slot to symbol, while a name without a fixed slot must
  // give kNoSlot.
  EXPECT_EQ(fixedName(kShot), Symbol::intern("shot"));
  EXPECT_EQ(fixedSlot(Symbol::intern("x")), kNoSlot);
}

}  // namespace

namespace {

// Joins n copies of the text, and gives an empty string when n is zero or less.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Texts nested beyond any real use fail with an error instead of exhausting the
// stack; ordinary depths still parse.
TEST(Parser, ExcessiveNestingFailsCleanly) {
  const std::string tooDeep = "error ECustom(Expression nested too deeply)";
  // The first 16 characters are exactly two "EParent(" pieces, enough to tell a tree from an error
  // at a depth of 100.
  EXPECT_EQ(parse(repeat("(", 100) + "1" + repeat(")", 100)).substr(0, 16), "EParent(EParent(");
  EXPECT_EQ(parse(repeat("(", 50000) + "1" + repeat(")", 50000)), tooDeep);
  // Looks flat, but operators of one level group left, so each further plus puts the tree one
  // level deeper.
  EXPECT_EQ(parse(repeat("1+", 50000) + "1"), tooDeep);
  // The space keeps the minus signs apart, since "--" would be read as a single operator.
  EXPECT_EQ(parse(repeat("- ", 50000) + "x"), tooDeep);
  // Nothing closes the brackets, so the depth error has to come before the end of the text is
  // reached, or this would report <eof>.
  EXPECT_EQ(parse(repeat("[", 50000)), tooDeep);
  // Nested type parameters are limited too, and a type check in brackets is read with the types
  // switch off.
  EXPECT_EQ(parse("(x : " + repeat("A<", 50000) + ")", Options{}), tooDeep);
  EXPECT_EQ(parse("#if " + repeat("! ", 50000) + "a 1 #end"), tooDeep);
  Parser p;
  EXPECT_THROW(p.parseString(repeat("{", 50000)), Error);
  // Would fail if the depth reached by the failed parse still counted.
  EXPECT_EQ(render(p.parseString("a")), "EIdent(a)");
}

// Long texts of constructs that chain rather than nest in the text: each
// gives a tree or an error, without exhausting the stack, up to 1 MiB.
TEST(Parser, LongChainsGiveATreeOrAnError) {
  const std::size_t mib = 1 << 20;
  // Repeats the unit as often as fits, rounding down, so the text stays within 1 MiB. For "a" and
  // ".a" that is (1048576 - 1) / 2 = 524287 copies, or 1048575 bytes. Head and tail together must
  // not exceed 1 MiB, because the unsigned subtraction would wrap.
  auto fill = [&](const std::string& head, const std::string& unit, const std::string& tail) {
    return head + repeat(unit, static_cast<int>((mib - head.size() - tail.size()) / unit.size())) + tail;
  };
  const std::string tooDeep = "error ECustom(Expression nested too deeply)";
  // Owns its strings, unlike Case, because the texts are built at run time.
  struct Long {
    std::string text;
    std::string result;
  };
  // Fields, calls and indexes each wrap what came before them, so a long chain becomes a deep tree
  // and hits the limit. Comments and closed conditionals add nothing to the tree, so the final 1
  // must survive any number of them, while conditionals left open do nest. In the first row 1e1 is
  // a complete number and the next e, code 101, is refused.
  const Long longs[] = {
      {fill("1", "e1", ""), "error EInvalidChar(101)"},
      {fill("a", ".a", ""), tooDeep},
      {fill("a", "()", ""), tooDeep},
      {fill("a", "[0]", ""), tooDeep},
      {fill("", "//\n", "1"), "EConst(CInt(1))"},
      {fill("", "// a comment\r\n", "1"), "EConst(CInt(1))"},
      {fill("", "/**/", "1"), "EConst(CInt(1))"},
      {fill("", "#if x #end ", "1"), "EConst(CInt(1))"},
      {fill("", "#if x #else #end ", "1"), "EConst(CInt(1))"},
      {fill("", "#if x ", ""), tooDeep},
  };
  // Shows just the start of the text, which is close to 1 MiB long.
  for (const Long& l : longs) EXPECT_EQ(parse(l.text), l.result) << l.text.substr(0, 40);
}

TEST(Parser, BlockCommentsEndAtTheFirstClosingMark) {
  const Case cases[] = {
      {"1 /*-*/ + 2", "EBinop(+," C(1) "," C(2) ")"},
      {"1 /*-*/+ 2", "EBinop(+," C(1) "," C(2) ")"},
      {"/**//**/1", C(1)},
      {"/***/1", C(1)},
      {"/* a */ /* b\n */ 1 // c", C(1)},
      {"1 /*/ 2", "error EUnterminatedComment"},
      {"/* never closed", "error EUnterminatedComment"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.tree) << c.text;
  // A zero byte is no character of a text, in a comment too.
  EXPECT_EQ(parse(std::string("1 /* \0 */", 10)), "error EInvalidChar(0)");
  // The explicit length of 8 keeps the zero byte and what follows it; built from the literal
  // alone, the string would end before the zero.
  EXPECT_EQ(parse(std::string("1 // \0 x", 8)), "error EInvalidChar(0)");
}

}  // namespace
