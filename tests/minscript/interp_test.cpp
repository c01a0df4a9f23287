/*
 * Runs script text through the parser and interpreter and checks the outcome as one line of text.
 * Most tests are tables of a script and its expected outcome; a shared helper turns the value,
 * typed error or thrown text into a string, so success and failure are compared the same way.
 * Tables that need no shared state give each script a new interpreter, while tests about state
 * that lasts pass one interpreter through several evaluations, where the order of the lines
 * matters. The later tests hand in host objects and check lifetimes, step limits and the release
 * of values that refer to themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "HostFixtures.h"
#include "minscript/Interp.h"
#include "minscript/Parser.h"

using namespace minscript;
using value::Kind;

namespace {

// The result as "<kind> <text form>", or how the evaluation failed:
// "error <rendering>" for a typed error, "throw <text>" for anything thrown.
std::string describe(const Value& v) {
  // Null is written without a kind in front, so an expected result of "null" can't be confused
  // with the text 'null', which would read "String null".
  if (v.isNull()) return "null";
  return std::string(value::kindName(v.kind())) + " " + value::toText(v);
}

// Parsing happens inside the try as well, so a syntax error is reported in the same form as a
// runtime one: the script '\xff' fails on the letter x, code 120, and gives "error
// EInvalidChar(120)". The interpreter belongs to the caller, and its variables carry over to the
// next call.
std::string run(Interp& interp, std::string_view text) {
  Parser parser;
  try {
    return describe(interp.execute(parser.parseString(text)));
  } catch (const Error& e) {
    return "error " + e.render();
  } catch (const value::Thrown& t) {
    return std::string("throw ") + t.what();
  }
}

// Makes a new interpreter for each call, so globals set by one table row, such as x = 5, can't
// change the result of the next. Use the other overload when a later script must see what an
// earlier one left.
std::string run(std::string_view text) {
  Interp interp;
  return run(interp, text);
}

// One table row. The second field is normally the text returned by run, but the trace test stores
// the expected standard output there instead.
struct Case {
  const char* text;
  const char* result;
};

TEST(Interp, ValuesOfExpressions) {
  // Multiplying or subtracting two Ints wraps at 32 bits first: 65536 * 65536 is 4294967296, which
  // wraps to 0, and 2147483647 - -1 wraps to -2147483648. Addition and *= do not wrap, so
  // 2147483647 + 1 gives 2147483648. In the truth rows, true and the number 1 count as true, while
  // 2, -1, 0.5 and 'true' all count as false.
  const Case cases[] = {
      // literals and the whole-number rule
      {"1", "Int 1"},
      {"2.0", "Int 2"},
      {"0.5", "Float 0.5"},
      {"'a'", "String a"},
      {"255.0", "Int 255"},
      {"256.0", "Float 256"},
      {"-1.0", "Int -1"},
      {"-2.0", "Float -2"},
      {"-0.0", "Int 0"},
      {"0.1", "Float 0.1"},
      {"1e21", "Float 1e+21"},
      {"-5", "Int -5"},
      {"x = 5; -x", "Float -5"},
      {"x = 5; -(x - 4)", "Int -1"},
      // arithmetic
      {"7 / 2", "Float 3.5"},
      {"6 / 3", "Int 2"},
      {"1 / 0", "Float Infinity"},
      {"0 / 0", "Float NaN"},
      {"7 % 2", "Int 1"},
      {"-7 % 2", "Int -1"},
      {"7 % 0", "Float NaN"},
      {"7.5 % 2", "Float 1.5"},
      {"1 + 2", "Int 3"},
      {"300 + 1", "Float 301"},
      {"2.5 * 2", "Int 5"},
      {"2147483647 + 1", "Float 2147483648"},
      {"65536 * 65536", "Int 0"},
      {"2147483647 - -1", "Float -2147483648"},
      {"65536.0 * 65536", "Float 4294967296"},
      {"x = 65536; x *= 65536; x", "Float 4294967296"},
      {"null - 1", "Int -1"},
      {"true - 1", "Int 0"},
      // concatenation
      {"'a' + 1", "String a1"},
      {"1 + 'a'", "String 1a"},
      {"true + 1", "String true1"},
      {"null + 1", "String null1"},
      {"'3' + 2", "String 32"},
      {"'x' + 0.5 + [1, 2]", "String x0.5[1,2]"},
      // conversions and bits
      {"'3' * 2", "Int 6"},
      {"' -12abc' * 1", "Float -12"},
      {"'12' & 7", "Int 4"},
      {"1.9 | 0", "Int 1"},
      {"1e10 | 0", "Int -2147483648"},
      {"1 << 33", "Int 2"},
      {"-8 >> 1", "Int -4"},
      {"-1 >>> 28", "Int 15"},
      {"~5", "Int -6"},
      {"6 ^ 3", "Int 5"},
      // equality
      {"1 == 1.0", "Bool true"},
      {"true == 1", "Bool true"},
      {"null == null", "Bool true"},
      {"'1' == 1", "Bool false"},
      {"null == 0", "Bool false"},
      {"1 != '1'", "Bool true"},
      {"0 / 0 == 0 / 0", "Bool false"},
      {"a = [1]; b = a; [a == b, a == [1]]", "Array [true,false]"},
      // ordering
      {"'10' < '9'", "Bool true"},
      {"'ab' < 'abc'", "Bool true"},
      {"'ab' <= 'ab'", "Bool true"},
      {"'ab' < 'ab'", "Bool false"},
      {"'\\xff' > 'a'", "error EInvalidChar(120)"},
      {"1 < '2'", "Bool false"},
      {"'2' > 1", "Bool false"},
      {"null < 1", "Bool false"},
      {"null >= null", "Bool true"},
      {"true > 0", "Bool true"},
      {"1 < 1.5", "Bool true"},
      {"0 / 0 < 1", "Bool false"},
      {"2 >= 2", "Bool true"},
      {"a = [1]; [a <= a, a < a]", "Array [true,false]"},
      // truth
      {"1 && 2", "Bool false"},
      {"0 || 1", "Bool true"},
      {"!1", "Bool false"},
      {"!2", "Bool true"},
      {"!null", "Bool true"},
      {"!'x'", "Bool true"},
      {"!1.0", "Bool false"},
      {"if (1) 10 else 20", "Int 10"},
      {"if (2) 10 else 20", "Int 20"},
      {"if ('yes') 1 else 2", "Int 2"},
      {"if ('true') 1 else 2", "Int 2"},
      {"if (0.5) 1 else 2", "Int 2"},
      {"if (0) 1", "null"},
      {"1 ? 'a' : 'b'", "String a"},
      {"-1 ? 'a' : 'b'", "String b"},
      // members of the language's own values
      {"'abc'.length", "Int 3"},
      {"[1, 2, 3].length", "Int 3"},
      {"'abc'.charAt(1) + 'abc'.substr(1) + 'a,b'.split(',').length", "String bbc2"},
      {"a = [3, 4]; a.push(5); [a.indexOf(4), a.pop(), a.join('-')]", "Array [1,5,3-4]"},
      {"f = [1].push; f(2)", "Int 2"},
      {"m = ['a' => 1]; m.set('b', 2); [m.get('b'), m.exists('c'), m['a']]", "Array [2,false,1]"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
  // script text shows which row failed.
  for (const Case& c : cases) EXPECT_EQ(run(c.text), c.result) << c.text;
}

// A plain assignment makes a global, while var makes a local that ends with its block or loop
// pass. The n < 5 loops depend on this: the condition must see the outer x, still 0, so n reaches
// 5; if the inner x = 10 leaked out of the pass, the loop would stop with n at 1.
TEST(Interp, Statements) {
  // Some rows need tracing. With x unset, [x++, x, ++x, x--, --x] reads null, then 1, 2, 2 and 0.
  // A break inside a switch leaves the surrounding loop, so r stays at 2 when i is 3. Looping over
  // a stored range uses up the range itself, so it.min ends at 3. With f(?a, b), a single argument
  // goes to the required b and leaves a null.
  const Case cases[] = {
      // blocks, locals and globals
      {"{ var a = 1; a; }", "Int 1"},
      {"{ var a = 1; } a", "error EUnknownVariable(a)"},
      {"var a = 1; { var a = 2; } a", "Int 1"},
      {"var a; a", "null"},
      {"true = 0; true", "Int 0"},
      {"null", "null"},
      {"a = b = 3; [a, b]", "Array [3,3]"},
      {"return 5; 6", "Int 5"},
      {"{}", "Object {}"},
      // increments
      {"[x++, x, ++x, x--, --x]", "Array [null,1,2,2,0]"},
      {"s = 'a'; s++; s--; s", "String a1-1"},
      {"a = [1.5]; [a[0]++, a[0]]", "Array [1,2]"},
      {"a = [2147483647]; a[0]++; a[0]", "Int -2147483648"},
      {"o = {n: 1}; [o.n++, ++o.n]", "Array [1,3]"},
      // compound assignment
      {"o = {a: 1}; o.a += 2; o.a", "Int 3"},
      {"a = [1, 2]; a[1] *= 10; a", "Array [1,20]"},
      {"m = ['k' => 'x']; m['k'] += 'y'; m['k']", "String xy"},
      {"x = 7; x %= 4; x <<= 2; x |= 1; x", "Int 13"},
      {"x = 5; x /= 2; x", "Float 2.5"},
      // loops
      {"s = 0; for (i in 0...3) s += i; s", "Int 3"},
      {"for (i in 0...3) {} i", "error EUnknownVariable(i)"},
      {"var i = 'kept'; for (i in 0...3) {} i", "String kept"},
      {"r = []; for (x in 4...1) r.push(x); r", "Array []"},
      {"r = []; for (x in 1.9 ... 3.9) r.push(x); r", "Array [1,2]"},
      {"r = []; it = 0...3; for (x in it) r.push(x); [r, it.min]", "Array [[0,1,2],3]"},
      {"y = 0; for (x in [1, 2, 3]) { if (x == 2) break; y = x; } y", "Int 1"},
      {"y = 0; for (x in [1, 2, 3]) { if (x == 2) continue; y = x; } y", "Int 3"},
      {"a = [1]; n = 0; for (x in a) { n++; if (a.length < 4) a.push(x); } n", "Int 4"},
      {"r = []; for (v in [1 => 'a', 2 => 'b']) r.push(v); r", "Array [a,b]"},
      {"r = []; for (k in ['x' => 1, 'y' => 2].keys()) r.push(k); r", "Array [x,y]"},
      {"n = 0; o = {hasNext: function() return n < 3, next: function() return n++}; r = []; for (x in o) r.push(x); r",
       "Array [0,1,2]"},
      {"o = {iterator: function() return {hasNext: function() return false, next: null}}; for (x in o) 1",
       "error EInvalidIterator({hasNext: #function, next: null})"},
      {"i = 0; while (i < 3) i++", "null"},
      {"i = 0; while (i < 3) i++; i", "Int 3"},
      {"x = 0; while (2) x = 1; x", "Int 0"},
      {"n = 0; while (1) { n++; if (n > 4) break; } n", "Int 5"},
      {"i = 0; do i++ while (false); i", "Int 1"},
      {"i = 0; do { i++; if (i < 5) continue; break; } while (true); i", "Int 5"},
      // a pass ended by `continue`, direct or from deeper inside, drops the
      // pass's own variables as a pass that runs to its end does
      {"var x = 0; n = 0; while (x < 1 && n < 5) { n++; var x = 10; } n", "Int 5"},
      {"var x = 0; n = 0; while (x < 1 && n < 5) { n++; var x = 10; continue; } n", "Int 5"},
      {"var x = 0; n = 0; while (x < 1 && n < 5) { n++; var x = 10; switch (1) { case 1: continue; } } n", "Int 5"},
      {"r = 0; for (i in 0...5) { switch (i) { case 3: break; } r = i; } r", "Int 2"},
      {"[for (i in 0...4) if (i % 2 == 0) i * 10]", "Array [0,20]"},
      {"fs = []; for (i in 0...3) fs.push(function() return i); [fs[0](), fs[1](), fs[2]()]", "Array [0,1,2]"},
      // switch
      {"switch (2) { case 1, 2: 'first'; case 2: 'second'; }", "String first"},
      {"switch (2.0) { case 2: 'two'; }", "String two"},
      {"switch ('2') { case 2: 'two'; default: 'none'; }", "String none"},
      {"switch (5) { case 1: 1; }", "null"},
      {"log = []; function f(x) { log.push(x); return x; } switch (2) { case f(1), f(2): 'a'; case f(3): 'b'; } log",
       "Array [1,2]"},
      // functions and closures
      {"function f(a, ?b) return b; [f(1), f(1, 2), f(1, 2, 3)]", "Array [null,2,2]"},
      {"function f(?a, b) return [a, b]; [f(1), f(1, 2)]", "Array [[null,1],[1,2]]"},
      {"{ var a = 1; var g = function() return a; a = 2; g(); }", "Int 2"},
      {"function fact(n) return n <= 1 ? 1 : n * fact(n - 1); fact(10)", "Float 3628800"},
      {"function outer() { function inner(n) return n == 0 ? 'done' : inner(n - 1); return inner(3); } outer()",
       "String done"},
      {"function outer() { function inner() return 1; return 2; } outer(); inner", "error EUnknownVariable(inner)"},
      {"function counter() { var n = 0; return function() return ++n; } c = counter(); c(); c(); c()", "Int 3"},
      {"function f() { for (i in 0...10) { while (true) return 7; } return 0; } f()", "Int 7"},
      {"function f(x) { if (x > 0) { return 'pos'; } return 'other'; }; [f(1), f(-1)]", "Array [pos,other]"},
      {"function f() { var x = 1; } f()", "null"},
      {"(x -> x * 2)(4)", "Int 8"},
      {"((a, b) -> a + b)(1, 2)", "Int 3"},
      {"var x = 1; function f() return x; x = 2; f()", "Int 2"},
      {"x = 1; function f() return x; x = 2; f()", "Int 2"},
      // exceptions
      {"try throw 'x' catch (e : Dynamic) e + '!'", "String x!"},
      {"try nothing.x catch (e : Dynamic) e", "EnumValue EUnknownVariable(nothing)"},
      {"try throw [1, 2] catch (e : Dynamic) e[1]", "Int 2"},
      {"try { try throw 1 catch (e : Dynamic) throw e + 1; } catch (e : Dynamic) e", "Int 2"},
      {"try 5 catch (e : Dynamic) 6", "Int 5"},
      {"r = 0; for (i in 0...5) { try { if (i == 2) break; } catch (e : Dynamic) {} r = i; } r", "Int 1"},
      {"function f() { try return 1 catch (e : Dynamic) 2; } f()", "Int 1"},
      {"try { var q = 1; throw 0; } catch (e : Dynamic) q", "error EUnknownVariable(q)"},
      {"try (function() break)() catch (e : Dynamic) e", "String Invalid break"},
      {"try throw (try nothing catch (e : Dynamic) e) catch (f : Dynamic) f", "EnumValue EUnknownVariable(nothing)"},
      // literals
      {"[1 => 'a', 2 => 'b']", "IntMap {1 => a, 2 => b}"},
      {"['a' => 1, 'a' => 2]['a']", "Int 2"},
      {"[[1] => 1, {} => 2].keys().hasNext()", "Bool true"},
      {"o = {a: 1, b: 'x'}; o.a + o.b", "String 1x"},
      {"o = {}; o.c = 5; o.c", "Int 5"},
      {"{a: 1}.missing", "null"},
      {"a = []; a[0] = 'x'; a[1] = 'y'; a", "Array [x,y]"},
      {"@m x", "error EUnexpected(@m)"},
      {"(1 : Int) + 1", "Int 2"},
      // new finds only class values held by variables
      {"x = 5; new x()", "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.text), c.result) << c.text;
}

// Two kinds of failure are kept apart: "error" for the interpreter's typed errors and "throw" for
// plain thrown values and messages. A script that catches a typed error and throws it again must
// produce the typed form, as the row with throw e shows. Calls stop loop control: a break inside f
// does not end the loop that calls f, it fails as an invalid break.
TEST(Interp, Failures) {
  // Close neighbours differ on purpose. x += 1 on an unset name fails, although x++ on one is
  // accepted in the statements table. --(a) is refused because the parenthesised form is not a
  // target. Reading a missing field of an object gives null elsewhere, but calling it is an
  // invalid access here.
  const Case cases[] = {
      {"nothing", "error EUnknownVariable(nothing)"},
      {"nothing.x", "error EUnknownVariable(nothing)"},
      {"n = null; n.x", "error EInvalidAccess(x)"},
      {"n = null; n.x = 1", "error EInvalidAccess(x)"},
      {"n = null; n.f()", "error EInvalidAccess(f)"},
      {"n = null; n.x += 1", "error EInvalidAccess(x)"},
      {"n = null; n.x++", "error EInvalidAccess(x)"},
      {"1 = 2", "error EInvalidOp(=)"},
      {"f() = 2", "error EInvalidOp(=)"},
      {"a = 1; b = 2; ++(a + b)", "error EInvalidOp(++)"},
      {"a = 1; --(a)", "error EInvalidOp(--)"},
      {"1 += 2", "error EInvalidOp(+=)"},
      {"x += 1", "error EUnknownVariable(x)"},
      {"1 => 2", "error EInvalidOp(=>)"},
      {"2 ** 3", "error EInvalidOp(**)"},
      {"[1, 2 => 3]", "error EInvalidOp(=>)"},
      {"for (x in 5) 1", "error EInvalidIterator(5)"},
      {"for (x in null) 1", "error EInvalidIterator(null)"},
      {"for (c in 'abc') 1", "error EInvalidIterator(abc)"},
      {"for (x in {}) 1", "error EInvalidIterator({})"},
      {"break", "throw Invalid break"},
      {"continue", "throw Invalid continue"},
      {"function f() break; for (i in 0...3) f()", "throw Invalid break"},
      {"function f(a, ?b) return b; f()", "throw Invalid number of parameters. Got 0, required 1 for function 'f'"},
      {"(function(a, b) return a)(1)", "throw Invalid number of parameters. Got 1, required 2"},
      {"['a' => 1, 2 => 3]", "throw Inconsistent key types"},
      {"[1 => 2, 3]", "throw => expected"},
      {"throw 'boom'", "throw boom"},
      {"throw null", "throw null"},
      {"try nothing catch (e : Dynamic) throw e", "error EUnknownVariable(nothing)"},
      {"new Foo()", "error EUnknownVariable(Foo)"},
      {"new gx.GxSprite()", "error EUnknownVariable(gx.GxSprite)"},
      // calling what is no function, indexing null or past the end
      {"x = 5; x()", "error EInvalidAccess(x)"},
      {"(1)()", "error EInvalidAccess(1)"},
      {"nope = null; nope()", "error EInvalidAccess(nope)"},
      {"o = {}; o.nothing()", "error EInvalidAccess(nothing)"},
      {"'abc'.nothing()", "error EInvalidAccess(nothing)"},
      {"n = null; n[0]", "error EInvalidAccess(0)"},
      {"n = null; n[0] = 1", "error EInvalidAccess(0)"},
      {"[1, 2][2]", "error EInvalidAccess(2)"},
      {"[1, 2][-1]", "error EInvalidAccess(-1)"},
      {"a = [1]; a[3] = 1", "error EInvalidAccess(3)"},
      {"a = [1]; a[5]++", "error EInvalidAccess(5)"},
      {"5[0]", "error EInvalidAccess(0)"},
      {"'abc'[0]", "error EInvalidAccess(0)"},
      {"x = 1; x.y = 2", "error EInvalidAccess(y)"},
      // deep recursion fails as an ordinary error
      {"function f(n) return f(n + 1); f(0)", "throw Stack overflow"},
      {"function f(n) return 1 + f(n + 1); try f(0) catch (e : Dynamic) 'caught ' + e", "String caught Stack overflow"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.text), c.result) << c.text;
}

TEST(Interp, RecursionWellWithinTheLimitWorks) {
  // The result is a Float because 300 lies above 255, the end of the range in which whole results
  // become Int.
  EXPECT_EQ(run("function f(n) return n == 0 ? 0 : 1 + f(n - 1); f(300)"), "Float 300");
  // The same interpreter is used for the overflow and for the call after it. If the nesting depth
  // were not brought back when the failure unwinds, the harmless g(100) would overflow too.
  Interp interp;
  EXPECT_EQ(run(interp, "function f(n) return f(n + 1); f(0)"), "throw Stack overflow");
  EXPECT_EQ(run(interp, "function g(n) return n == 0 ? 'ok' : g(n - 1); g(100)"), "String ok");
}

TEST(Interp, VariablesPersistBetweenEvaluationsAndLocalsDoNot) {
  Interp interp;
  // A new interpreter starts with exactly these four names, so host names such as this, shot and
  // math have to be set by the embedding code.
  EXPECT_EQ(interp.variables.size(), 4u);
  for (const char* name : {"null", "true", "false", "trace"}) EXPECT_TRUE(interp.variables.has(name)) << name;
  EXPECT_EQ(run(interp, "x = 3"), "Int 3");
  EXPECT_EQ(run(interp, "x"), "Int 3");
  // The var is local to this evaluation and yields null, so the next evaluation can't find y. The
  // plain x = 3 above and the function declared at top level below both stay.
  EXPECT_EQ(run(interp, "var y = 3"), "null");
  EXPECT_EQ(run(interp, "y"), "error EUnknownVariable(y)");
  EXPECT_EQ(run(interp, "function twice(v) return v * 2"), "Function #function:twice");
  EXPECT_EQ(run(interp, "twice(21)"), "Int 42");
  interp.variables.set("count", Value(7.5));
  EXPECT_EQ(run(interp, "count * 2"), "Int 15");
  // A variable set to null still exists: reading it gives null and not EUnknownVariable.
  interp.variables.set("count", Value());
  EXPECT_EQ(run(interp, "count"), "null");
  // a failure inside a function leaves nothing behind for the next evaluation
  EXPECT_EQ(run(interp, "function bad(v) { var inner = 1; return nothing; } bad(1)"),
            "error EUnknownVariable(nothing)");
  // Both the function's local and its parameter must be gone although the call was left by an
  // error, so the scope has to be restored on the failing path as well.
  EXPECT_EQ(run(interp, "inner"), "error EUnknownVariable(inner)");
  EXPECT_EQ(run(interp, "v"), "error EUnknownVariable(v)");
}

// Every way of setting `math`, in any interpreter, is counted; setting any
// other name is not.
TEST(Interp, SetsOfMathAreCounted) {
  // Two interpreters are needed because the count is read through a static function and covers
  // both of them.
  Interp interp, other;
  // The count is shared by the whole program, so other tests may already have raised it.
  // Everything below is compared with this starting value, not with zero.
  const std::uint64_t start = Variables::mathSets();
  interp.variables.set("shot", Value(1));
  other.variables.set("x", Value(2));
  EXPECT_EQ(run(interp, "y = 3; shot = 4; this = 5"), "Int 5");
  EXPECT_EQ(Variables::mathSets(), start);
  const struct {
    const char* text;
    const char* result;
  } sets[] = {
      {"math = 2", "Int 2"},
      {"math += 1", "Int 3"},
      {"math++", "Int 3"},
      {"function math() return 1", "Function #function:math"},
  };
  std::uint64_t expected = start;
  for (const auto& set : sets) {
    EXPECT_EQ(run(interp, set.text), set.result) << set.text;
    // Each script must add exactly one, even math += 1, which reads the name and then writes it.
    // The rows build on each other: 2, then 3, then math++ returns the old 3.
    EXPECT_EQ(Variables::mathSets(), ++expected) << set.text;
  }
  // A set made directly by the host, without running a script, counts too, and so does one in the
  // second interpreter.
  other.variables.set("math", Value(1));
  EXPECT_EQ(Variables::mathSets(), ++expected);
}

TEST(Interp, ArgumentsAreEvaluatedBeforeTheCallee) {
  Interp interp;
  EXPECT_EQ(run(interp, "called = false; function g() { called = true; return 1; } nothing.f(g())"),
            "error EUnknownVariable(nothing)");
  // g ran although the call failed on the unknown name, which proves the arguments were evaluated
  // before the object was looked up.
  EXPECT_EQ(run(interp, "called"), "Bool true");
  // A plain assignment evaluates its right side first, so f(2) is logged before f(1). The names f,
  // a and log stay in the interpreter and are used by the checks below.
  EXPECT_EQ(run(interp, "log = []; function f(x) { log.push(x); return x; } a = [0, 0]; a[f(1)] = f(2); log"),
            "Array [2,1]");
  // Compound assignment goes the other way, index first and then the right side. The index appears
  // once in the log, so it is not evaluated a second time for the write.
  EXPECT_EQ(run(interp, "log = []; a[f(1)] += f(2); log"), "Array [1,2]");
  // The log is not reset here, so an unchanged [1,2] shows that neither f(3) nor f(4) was called.
  EXPECT_EQ(run(interp, "false && f(3); true || f(4); log"), "Array [1,2]");
}

TEST(Interp, TraceWritesOneLine) {
  const Case cases[] = {
      {"trace()", "minscript:0: null\n"},
      {"trace(1, 'a')", "minscript:0: 1,a\n"},
      {"trace([1, 2], null, 0.5)", "minscript:0: [1,2],null,0.5\n"},
  };
  for (const Case& c : cases) {
    // Capturing has to start before the script runs. GetCapturedStdout ends it and returns the
    // text, so each row sees just its own output.
    testing::internal::CaptureStdout();
    std::string result = run(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.result) << c.text;
    EXPECT_EQ(result, "null");
  }
}

// The objects patterns reach: `this` and `shot` read through getters, `math`
// calls static functions; none of them can be written through.
TEST(Interp, HostObjectsAreReadByNameAndReadOnly) {
  Interp interp;
  // The test keeps its own handle to this object so that it can change x from the host side after
  // the table has run.
  auto probe = value::make<fixtures::Probe>();
  interp.variables.set("this", Value::host(probe));
  interp.variables.set("shot", Value::host(value::make<fixtures::Probe>()));
  interp.variables.set("math", Value::classValue(value::make<fixtures::TestMath>()));
  // The fixtures make the numbers fixed: randomSigned(20) is -0.5 * 20 = -10, so 180 gives Int 170
  // and 360 gives Float 350; direction_to_target is 90 + 45, and adding 15 makes 150. Reading an
  // unknown member gives null, but writing or calling one fails. The row with var this hides the
  // host object for that evaluation alone, so the next row sees the Probe again.
  const Case cases[] = {
      {"180 + math.randomSigned(20)", "Int 170"},
      {"360 + math.randomSigned(20)", "Float 350"},
      {"this.direction_to_target + 15", "Int 150"},
      {"shot.speed * 0.5 - 2", "Float -0.5"},
      {"this.x + this.y", "Int 6"},
      {"math.twice(math.PI) > 6", "Bool true"},
      {"math.count(1, 2, 3)", "Int 3"},
      {"math.randomSigned()", "Float -0.5"},
      {"this.unknown", "null"},
      {"math.unknown", "null"},
      {"this.x = 5", "error EInvalidAccess(x)"},
      {"this.unknown = 5", "error EInvalidAccess(unknown)"},
      {"this.x += 1", "error EInvalidAccess(x)"},
      {"shot.speed++", "error EInvalidAccess(speed)"},
      {"math.PI = 3", "error EInvalidAccess(PI)"},
      {"math.nothing()", "error EInvalidAccess(nothing)"},
      {"this.x()", "error EInvalidAccess(x)"},
      {"this", "Host Probe"},
      {"var this = 1; this", "Int 1"},
      {"for (p in this) 1", "error EInvalidIterator(Probe)"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(interp, c.text), c.result) << c.text;
  probe->x = 100;
  // The script sees the new value at once, so the property is read from the live object at each
  // access and not copied when the variable was set.
  EXPECT_EQ(run(interp, "this.x"), "Int 100");
  Interp bare;
  EXPECT_EQ(run(bare, "this.x"), "error EUnknownVariable(this)");
  EXPECT_EQ(run(bare, "shot.x"), "error EUnknownVariable(shot)");
}

// A minimal host object with two readable fields; other names read as null.
struct Pair final : value::HostObject {
  Value a, b;
  Value getProperty(std::string_view name) override { return name == "a" ? a : name == "b" ? b : Value(); }
};

// Makes a new Pair for each call. Missing arguments leave their fields null and extra ones are
// ignored, so no argument count is an error here.
struct PairClass final : value::ClassInfo {
  PairClass() : ClassInfo("Pair") {}
  Value createInstance(std::span<const Value> args) const override {
    auto p = value::make<Pair>();
    if (args.size() > 0) p->a = args[0];
    if (args.size() > 1) p->b = args[1];
    return Value::host(p);
  }
};

TEST(Interp, NewMakesInstancesOfClassValuesOnly) {
  Interp interp;
  interp.variables.set("Pair", Value::classValue(value::make<PairClass>()));
  EXPECT_EQ(run(interp, "p = new Pair(1, 'x'); p.a + p.b"), "String 1x");
  // The failing argument decides the error, although the class itself is known.
  EXPECT_EQ(run(interp, "new Pair(nothing)"), "error EUnknownVariable(nothing)");
  EXPECT_EQ(run(interp, "new Missing()"), "error EUnknownVariable(Missing)");
}

TEST(Interp, TypedErrorsCaughtByScriptsAreErrorValues) {
  Interp interp;
  Parser parser;
  // Runs the interpreter directly because the checks below need the value itself, not its text.
  Value caught = interp.execute(parser.parseString("try null.field catch (e : Dynamic) e"));
  // ASSERT stops the test here if the kind is wrong, since the lines below read the value as an
  // enum value.
  ASSERT_EQ(caught.kind(), Kind::EnumValue);
  // Compares addresses: the caught value must point to the one shared error enum, not to an equal
  // copy of it.
  EXPECT_EQ(&*caught.asEnumValue().type, &errorEnum());
  EXPECT_EQ(caught.asEnumValue().constructorName(), "EInvalidAccess");
  // An error rebuilt in C++ with the same constructor and argument equals the one the script
  // caught, so the two are compared by content.
  EXPECT_TRUE(value::equals(caught, errorToValue(Error::make(Error::EInvalidAccess, "field"))));
  EXPECT_EQ(value::toText(errorToValue(Error::invalidChar(36))), "EInvalidChar(36)");
  EXPECT_EQ(value::toText(errorToValue(Error::make(Error::EUnterminatedString))), "EUnterminatedString");
}

// Functions that hold themselves through their captured locals, or that outlive
// their interpreter, are released without leaks and without running.
TEST(Interp, FunctionsOutlivingTheirInterpreter) {
  // Declared outside the block so that the function value outlives the interpreter that made it.
  Value kept;
  {
    Interp interp;
    Parser parser;
    interp.execute(parser.parseString(
        "function outer() { function inner(n) return n == 0 ? 0 : inner(n - 1); return inner; } f = outer()"));
    // g is a local that the function captures, so the function holds itself. Storing it in the
    // global h keeps that cycle alive after the evaluation has ended.
    interp.execute(parser.parseString("var g; g = function() return g; h = g"));
    kept = interp.execute(parser.parseString("f"));
    // While the interpreter lives, the host can call the function: inner counts down from 3 and
    // returns 0.
    EXPECT_EQ(describe(kept.asFunction().call(Value(), std::vector<Value>{Value(3)})), "Int 0");
  }
  // The interpreter is gone now, so the same call must end in a Thrown and must not reach into the
  // destroyed object.
  EXPECT_THROW(kept.asFunction().call(Value(), std::vector<Value>{Value(3)}), value::Thrown);
}

// A value made in a script that dies with the script's values counts itself.
struct Probe final : value::HostObject {
  explicit Probe(int& freed) : freed(freed) {}
  ~Probe() override { ++freed; }
  // Refers to a counter owned by the test, which has to outlive every Probe, because the
  // destructor writes to it.
  int& freed;
};

TEST(Interp, HostileScriptsEndInErrorsNotCrashes) {
  // The f(n) row nests just 40 deep but doubles its calls at each level, so the step limit ends it
  // and not the nesting limit. For the ranges, next returns min and then adds one: from 2147483647
  // it wraps to -2147483648. In the last row the array holds itself ten times, so without a bound
  // its text would grow tenfold per level.
  const Case cases[] = {
      // an endless loop ends at the step limit, named in the error
      {"while (true) {}", "throw Too many steps: an evaluation may take 1000000"},
      {"var i = 0; do i++ while (i > 0); i", "throw Too many steps: an evaluation may take 1000000"},
      {"for (i in 0...2147483647) {}", "throw Too many steps: an evaluation may take 1000000"},
      {"function f(n) if (n < 40) { f(n + 1); f(n + 1); } f(0)",
       "throw Too many steps: an evaluation may take 1000000"},
      {"try while (true) {} catch (e : Dynamic) 'caught'", "String caught"},
      // the range's own iterator wraps instead of overflowing
      {"var r = 2147483647...2147483647; r.hasNext()", "Bool false"},
      {"var r = 2147483646...2147483647; r.next(); r.next()", "Int 2147483647"},
      {"var r = 2147483647...2147483647; r.next(); r.min", "Int -2147483648"},
      // a deeply nested value is freed without recursing once per level
      {"var a = []; for (i in 0...300000) a = [a]; 1", "Int 1"},
      // the text form of a container that holds itself stays bounded
      {"var a = []; for (i in 0...10) a.push(a); ('' + a).length <= 1100000", "Bool true"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.text), c.result) << c.text;
}

// Each raise-and-catch unwinds the C++ stack and costs about a hundred calls;
// were it counted as nothing, a script raising and catching deep in a
// recursion or in every pass of a loop would run for seconds before the limit
// stopped it. A `continue` or `break` met directly in the body is not raised.
TEST(Interp, RaisingAndCatchingCountsAgainstTheStepLimit) {
  struct Counted {
    const char* text;  // counts its passes in n until the step limit ends it
    // Steps charged for one pass: 1 for the pass itself, plus the catch cost when the pass raises
    // something that is caught.
    double stepsPerPass;
  };
  const double perCatch = Interp::kStepsPerCatch;
  // A continue inside a switch is charged like a caught throw, while one met in a plain if costs
  // nothing extra. The range in the last row runs to 2000000, beyond the step limit, so that the
  // limit ends the loop and not the range.
  const Counted cases[] = {
      {"while (true) try throw 1 catch (e : Dynamic) n++;", 1 + perCatch},
      {"while (true) { n++; switch (1) { case 1: continue; } }", 1 + perCatch},
      {"while (true) { n++; if (n > 0) { continue; } }", 1},
      {"for (i in 0...2000000) { n++; if (n < 0) break; }", 1},
  };
  for (const Counted& c : cases) {
    // The outer try catches the step limit error and returns n, the number of passes made so far.
    const std::string result = run(std::string("var n = 0; try { ") + c.text + " } catch (e : Dynamic) n");
    // The count is far above 255, so it must come back as a Float. The check that the text starts
    // with "Float " protects the next line, which cuts off those six characters and parses the
    // rest as a number.
    ASSERT_EQ(result.rfind("Float ", 0), 0u) << c.text << " -> " << result;
    const double passes = std::stod(result.substr(6));
    // With 1 step per pass both bounds equal kMaxSteps, so the count has to be exact. When the
    // division leaves a remainder, the bounds are one apart and allow for the pass that was cut
    // off.
    EXPECT_GE(passes, std::floor(Interp::kMaxSteps / c.stepsPerPass)) << c.text;
    EXPECT_LE(passes, std::ceil(Interp::kMaxSteps / c.stepsPerPass)) << c.text;
  }

  // Recursing through handlers ends at the limit, not only at the nesting limit.
  EXPECT_EQ(run("function f(n) { try f(n + 1) catch (e : Dynamic) f(n + 1); } f(0)"),
            "throw Too many steps: an evaluation may take 1000000");
}

TEST(Interp, ScriptCyclesAreFreedWithTheInterpreter) {
  // Declared before kept, so it is destroyed after it and a Probe released late still finds its
  // counter.
  int freed = 0;
  Value kept;
  {
    Interp interp;
    interp.variables.set("probe", Value::host(value::make<Probe>(freed)));
    interp.variables.set("probe2", Value::host(value::make<Probe>(freed)));
    interp.variables.set("probe3", Value::host(value::make<Probe>(freed)));
    // Builds cycles of two sorts: an array that contains itself, and an object that refers to
    // itself both directly and through a list. Reference counts alone would never bring these to
    // zero.
    EXPECT_EQ(run(interp, "var a = [probe]; a.push(a); var o = {p: probe2}; o.self = o; o.list = [o, a]; 1"), "Int 1");
    // A cycle left in a local by an evaluation that failed part way.
    EXPECT_EQ(run(interp, "var c = {p: probe3}; c.b = [c]; nothing"), "error EUnknownVariable(nothing)");
    // A container the host still holds keeps what it reaches.
    kept = interp.execute(Parser().parseString("var b = [probe]; b.push(b); b"));
  }
  EXPECT_EQ(freed, 2);  // probe2 and probe3; probe is still held through `kept`
  ASSERT_EQ(kept.asArray().size(), 2u);
  // The second item is the array itself, checked by address, so the kept container came through
  // the interpreter's end with its cycle intact.
  EXPECT_EQ(kept.asArray().items[1].heap(), kept.heap());
  // With the interpreter gone, the cycle is broken by hand. The handle in kept still holds the
  // array while its items go, and dropping the first item releases the last Probe.
  kept.asArray().items.clear();
  EXPECT_EQ(freed, 3);
}

}  // namespace
