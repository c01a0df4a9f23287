/*
 * Feeds argument lists to WindowOptions::parseArguments and checks its three results: the
 * attributes it changes in place, the warning lines, and the names of the options it counts as
 * given. A table of cases covers the attributes, with a fresh set of defaults for each case, and
 * two further tests cover the warnings and the given names. Together they fix the syntax: a key
 * and value joined by "=", where known keys starting with "--window-" set attributes and keys
 * outside that prefix become parameters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "hostkit/app/WindowOptions.h"

using hostkit::app::WindowAttributes;
using hostkit::app::WindowOptions;

namespace {

// Background and vsync are set here so that the cases which remove the background or switch vsync
// off have something to change.
WindowAttributes programDefaults() {
  WindowAttributes a;
  a.width = 720;
  a.height = 960;
  a.context.background = 0xEEEEF0;
  a.context.vsync = true;
  return a;
}

// The name labels failures through SCOPED_TRACE, and check gets the attributes as they stand after
// args were applied to the defaults.
struct Case {
  const char* name;
  std::vector<std::string> args;
  std::function<void(const WindowAttributes&)> check;
};

// A reference copy that no test passes to the parser; each parse works on its own result of
// programDefaults.
const WindowAttributes kDefaults = programDefaults();

// For arguments that must have no effect. Fields not compared here, such as vsync and depth, need
// a check in the case itself.
void unchanged(const WindowAttributes& a) {
  EXPECT_EQ(a.width, kDefaults.width);
  EXPECT_EQ(a.height, kDefaults.height);
  EXPECT_EQ(a.x, kDefaults.x);
  EXPECT_EQ(a.fullscreen, kDefaults.fullscreen);
  EXPECT_EQ(a.context.background, kDefaults.context.background);
  EXPECT_EQ(a.context.antialiasing, kDefaults.context.antialiasing);
  EXPECT_EQ(a.context.colorDepth, kDefaults.context.colorDepth);
  EXPECT_TRUE(a.parameters.empty());
}

// The table fixes these rules. The first "=" splits key from value, so "expr=a=b" gives "a=b"
// under "expr", and "=x" has no key. A number must fill the whole value, so "12px" is refused, as
// is 99999999999, which a 32-bit int cannot hold. 0x1000000 is one above the largest colour. A
// refused value leaves the earlier one in place: 640, "oops", 600 ends at 600.
const Case kCases[] = {
    {"no arguments", {}, unchanged},
    {"width", {"--window-width=640"}, [](auto& a) { EXPECT_EQ(a.width, 640); }},
    {"height quoted", {"--window-height=\"930\""}, [](auto& a) { EXPECT_EQ(a.height, 930); }},
    {"single quotes", {"--window-width='500'"}, [](auto& a) { EXPECT_EQ(a.width, 500); }},
    {"fullscreen true", {"--window-fullscreen=true"}, [](auto& a) { EXPECT_TRUE(a.fullscreen); }},
    {"a flag is true exactly when it is \"true\"",
     {"--window-resizable=maybe", "--window-vsync=yes", "--window-borderless=true", "--window-hidden=\"true\""},
     [](auto& a) {
       // "maybe" and "yes" do not leave the flag as it was, they switch it off; vsync starts out
       // true and ends false. Quotes are stripped before the comparison, so "true" in quotes
       // counts as true.
       EXPECT_FALSE(a.resizable);
       EXPECT_FALSE(a.context.vsync);
       EXPECT_TRUE(a.borderless);
       EXPECT_TRUE(a.hidden);
     }},
    {"any value of a flag other than \"true\" switches it off",
     {"--window-borderless=true", "--window-borderless=1", "--window-resizable=TRUE", "--window-vsync=no",
      "--window-depth=0", "--window-stencil="},
     [](auto& a) {
       // Borderless is first set by "true", then cleared by "1", as the later argument wins. The
       // comparison is case-sensitive, so "TRUE" is false, and an empty value is false too.
       EXPECT_FALSE(a.borderless);
       EXPECT_FALSE(a.resizable);
       EXPECT_FALSE(a.context.vsync);
       EXPECT_FALSE(a.context.depth);
       EXPECT_FALSE(a.context.stencil);
     }},
    {"boolean false switches off",
     {"--window-resizable=false", "--window-vsync=false"},
     [](auto& a) {
       EXPECT_FALSE(a.resizable);
       EXPECT_FALSE(a.context.vsync);
     }},
    {"background null removes it",
     {"--window-background=null"},
     [](auto& a) { EXPECT_FALSE(a.context.background.has_value()); }},
    {"background hexadecimal",
     {"--window-background=0x112233"},
     [](auto& a) { EXPECT_EQ(a.context.background, 0x112233); }},
    {"buffers by either name",
     {"--window-depth-buffer=false", "--window-stencil=false"},
     [](auto& a) {
       // Depth is given here with the ending "-buffer" and stencil without it, while the case
       // above uses the short form of depth.
       EXPECT_FALSE(a.context.depth);
       EXPECT_FALSE(a.context.stencil);
     }},
    {"renderer texts",
     {"--window-renderer=opengles", "--window-render-version=2"},
     [](auto& a) {
       // Renderer and version stay text, so the version is compared with "2" and not with a
       // number.
       EXPECT_EQ(a.context.type, "opengles");
       EXPECT_EQ(a.context.version, "2");
     }},
    {"position may be negative",
     {"--window-x=-20", "--window-y=0"},
     [](auto& a) {
       EXPECT_EQ(a.x, -20);
       EXPECT_EQ(a.y, 0);
     }},
    {"other keys become parameters, first one kept",
     {"lang=ja", "mode=\"demo\"", "lang=en"},
     [](auto& a) {
       // Parameters keep the first value, "ja" and not "en", the reverse of window options, where
       // the last valid value wins. Quotes around a value are stripped here as well.
       EXPECT_EQ(a.parameters.size(), 2u);
       EXPECT_EQ(a.parameters.at("lang"), "ja");
       EXPECT_EQ(a.parameters.at("mode"), "demo");
     }},
    {"value may hold '='", {"expr=a=b"}, [](auto& a) { EXPECT_EQ(a.parameters.at("expr"), "a=b"); }},
    {"empty value", {"flag="}, [](auto& a) { EXPECT_EQ(a.parameters.at("flag"), ""); }},
    {"without '=' or starting with '=' ignored", {"--window-width", "640", "=x", "--fullscreen"}, unchanged},
    {"unknown window option ignored", {"--window-colour=red"}, unchanged},
    {"size that is not a positive integer ignored",
     {"--window-width=0", "--window-height=-5", "--window-width=abc", "--window-height=12px",
      "--window-width=", "--window-height=99999999999"},
     unchanged},
    {"other numbers that are not integers ignored",
     {"--window-x=left", "--window-antialiasing=-1", "--window-colorDepth=0", "--window-background=blue",
      "--window-background=0x1000000"},
     unchanged},
    {"last valid value wins",
     {"--window-width=640", "--window-width=oops", "--window-width=600"},
     [](auto& a) { EXPECT_EQ(a.width, 600); }},
};

}  // namespace

TEST(CommandLine, AppliesArgumentsToWindowAttributes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WindowAttributes attributes = programDefaults();
    (void)WindowOptions::parseArguments(attributes, c.args);
    c.check(attributes);
  }
}

// A window option the program cannot use, or a flag it took as false although it is not
// "false", is named, with its value and what the option takes, in one line each; options and
// values it uses as written, and other keys, give none.
TEST(CommandLine, NamesEachWindowOptionNotTakenAsWritten) {
  // The whole list of lines is compared, so their order and the absence of further lines count
  // too.
  struct Refusal {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  // The first case expects no lines: its values are used as written, "lang" is not a window
  // option, and "--window-width" without "=" is passed over silently. In the others a flag is
  // reported as "Took ... as false", as it still changes the attribute, while an unusable value or
  // unknown name is reported as "Ignored".
  const Refusal cases[] = {
      {{"--window-width=640", "--window-fullscreen=false", "--window-x=-20", "--window-background=null", "lang=ja",
        "--window-renderer=opengles", "--window-width"},
       {}},
      {{"--window-fullscreen=maybe", "--window-fullscreen=1", "--window-vsync=yes", "--window-hidden=TRUE"},
       {"Took --window-fullscreen=maybe as false: --window-fullscreen takes true or false",
        "Took --window-fullscreen=1 as false: --window-fullscreen takes true or false",
        "Took --window-vsync=yes as false: --window-vsync takes true or false",
        "Took --window-hidden=TRUE as false: --window-hidden takes true or false"}},
      {{"--window-height=-5"}, {"Ignored --window-height=-5: --window-height takes a whole number from 1"}},
      {{"--window-width=abc", "--window-antialiasing=-1"},
       {"Ignored --window-width=abc: --window-width takes a whole number from 1",
        "Ignored --window-antialiasing=-1: --window-antialiasing takes a whole number from 0"}},
      {{"--window-colour=red"}, {"Ignored --window-colour=red: there is no window option \"colour\""}},
      {{"--window-x=left", "--window-background=0x1000000", "--window-colorDepth=0"},
       {"Ignored --window-x=left: --window-x takes a whole number",
        "Ignored --window-background=0x1000000: --window-background takes a colour from 0 to 0xFFFFFF, or null",
        "Ignored --window-colorDepth=0: --window-colorDepth takes a whole number from 1"}},
      {{"--window-height=99999999999"},
       {"Ignored --window-height=99999999999: --window-height takes a whole number from 1"}},
  };
  for (const Refusal& c : cases) {
    // The first argument labels the case, so a case with an empty args list may not be added.
    SCOPED_TRACE(c.args.front());
    WindowAttributes attributes = programDefaults();
    EXPECT_EQ(WindowOptions::parseArguments(attributes, c.args).warnings, c.lines);
  }
}

// An option counts as given only when its value was taken (a flag's always is): the program lets
// a given option win over the saved settings, and an ignored one must leave them in force.
TEST(CommandLine, CountsAsGivenOnlyTheOptionsWhoseValueWasTaken) {
  WindowAttributes attributes = programDefaults();
  const WindowOptions::Arguments parsed = WindowOptions::parseArguments(
      attributes, {"--window-fullscreen=1", "--window-width=wide", "--window-height=300", "--window-vsync=false",
                   "--window-colour=red", "--window-x=5", "--window-x=left", "lang=ja"});
  // The names come without the "--window-" prefix. "fullscreen" is in the set although "1" was
  // read as false, "width" is not as "wide" was refused, and "x" stays because 5 was taken before
  // "left" was refused.
  EXPECT_EQ(parsed.given, (std::set<std::string>{"fullscreen", "height", "vsync", "x"}));
  // The four are for fullscreen=1, width=wide, colour=red and x=left.
  EXPECT_EQ(parsed.warnings.size(), 4u);
}
