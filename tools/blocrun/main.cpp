// blocrun: runs a pattern on one actor for a number of frames and prints,
// frame by frame, the actor's position and velocity and what it did (fire,
// event, command, vanish). For checking patterns by eye.
//
//   blocrun NAME [FRAMES]               a built-in pattern: ring, spiral, aim, stop
//   blocrun FILE.yaml... NAME [FRAMES]  a named pattern of pattern files on disk, loaded in
//                                       order (a file may use definitions of earlier ones)
//   blocrun --list

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bloc/Utility.h"
#include "bloc/element/Action.h"
#include "bloc/element/Control.h"
#include "bloc/element/OperandFactory.h"
#include "bloc/element/Shot.h"
#include "bloc/parser/Parser.h"
#include "bloc/testing/TestActor.h"
#include "bloc/testing/Trees.h"
#include "minscript/Parser.h"
#include "value/Dynamic.h"
#include "value/Yaml.h"

#include <fstream>
#include <sstream>

namespace {

using namespace bloc;
using namespace bloc::element;
using E = ElementPtr;

using testing::trees::expr;
using testing::trees::num;
using testing::trees::pattern;
using testing::trees::seq;
using testing::trees::waitFor;
using testing::trees::wrap;
E fire() { return testing::trees::fire(); }
E shotSpeed(double v) {
  return createLengthElement(ElementName::shot_speed_element, Operation::set_operation, num(v), 0);
}
// The caller picks the operation because ring and spiral add to the current direction while aim
// sets it outright.
E shotDirection(Operation op, NumericalExpressionPtr v) {
  return createAngleElement(ElementName::shot_direction_element, op, std::move(v), 0);
}

// Maps names to functions, not to finished patterns, so listing the names builds nothing and a
// pattern is made only once chosen. std::map keeps the names sorted, which gives --list a steady
// order.
std::map<std::string, std::function<PatternPtr()>> builtIns() {
  return {
      {"ring",
       [] {
         // Twelve shots, each followed by a turn of 30, cover 12 * 30 = 360, a full circle with no
         // wait between shots.
         return pattern(
             seq({shotSpeed(3), wrap<Loop>(seq({fire(), shotDirection(Operation::add_operation, num(30))}), num(12))}));
       }},
      {"spiral",
       [] {
         // Twenty shots turn by 17 each, 340 in total, and the wait inside the loop spreads them
         // over time.
         return pattern(
             seq({shotSpeed(2),
                  wrap<Loop>(seq({fire(), shotDirection(Operation::add_operation, num(17)), waitFor(1)}), num(20))}));
       }},
      {"aim",
       [] {
         // The direction is set once, ahead of both shots; the one after the wait has no aiming
         // step of its own.
         return pattern(
             seq({shotSpeed(4),
                  shotDirection(Operation::set_operation, expr("this.direction_to_target + math.randomSigned(5)")),
                  fire(), waitFor(2), fire()}));
       }},
      {"stop",
       [] {
         // Relies on the starting velocity (0, 1) that main gives the actor; without it there
         // would be no speed to bring down to 0.
         return pattern(seq({createLengthElement(ElementName::speed_element, Operation::set_operation, num(0), 4),
                             std::make_shared<TriggerEvent>("stopped", std::vector<std::string>{})}));
       }},
  };
}

// Prints values closer to zero than 1e-9 as 0, so a rounding remainder such as 6e-17, or a
// negative zero, does not clutter the output.
std::string n(double v) { return value::formatFloat(std::abs(v) < 1e-9 ? 0.0 : v); }

}  // namespace

int main(int argc, char** argv) {
  initRuntime();
  auto patterns = builtIns();
  if (argc < 2 || std::string(argv[1]) == "--list") {
    std::printf("usage: blocrun NAME [FRAMES]\npatterns:");
    for (auto& [name, _] : patterns) std::printf(" %s", name.c_str());
    std::printf("\n");
    // Both cases print the same text, but a call without arguments counts as a failure and --list
    // does not.
    return argc < 2 ? 1 : 0;
  }
  // The size test comes first because size() - 5 would wrap around for a shorter string and make
  // substr throw.
  auto isYaml = [](const std::string& s) { return s.size() > 5 && s.substr(s.size() - 5) == ".yaml"; };
  std::vector<std::string> files;
  int arg = 1;
  // Leading arguments that end in .yaml are files, and the first other one is the pattern name.
  for (; arg < argc && isYaml(argv[arg]); ++arg) files.push_back(argv[arg]);
  bool fromFile = !files.empty();
  if (arg >= argc) {
    std::fprintf(stderr, "usage: blocrun FILE.yaml... NAME [FRAMES]\n");
    return 1;
  }
  std::string first = argv[arg];
  // Text that is not a number makes atoi return 0, and the frame loop then prints nothing.
  int frames = argc > arg + 1 ? std::atoi(argv[arg + 1]) : 10;
  try {
    PatternPtr chosen;
    if (fromFile) {
      for (const auto& file : files) {
        std::ifstream in(file);
        if (!in) {
          std::fprintf(stderr, "cannot read %s\n", file.c_str());
          return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        // Files are only queued here, in command-line order. parseLoadedBloc fills
        // patternDictionary from the queue, so the lookup has to come after it.
        parser::Parser::loadedYamlDataArray.push_back(parser::Parser::readYaml(file, text.str()));
      }
      parser::Parser::parseLoadedBloc();
      auto found = parser::Parser::patternDictionary.find(first);
      if (found == parser::Parser::patternDictionary.end()) {
        std::fprintf(stderr, "no pattern named %s in the given files\n", first.c_str());
        return 1;
      }
      chosen = found->second;
    } else {
      auto it = patterns.find(first);
      if (it == patterns.end()) {
        std::fprintf(stderr, "no pattern named %s\n", first.c_str());
        return 1;
      }
      chosen = it->second();
    }
    testing::TestWorld world;
    testing::TestActor& actor = world.spawn();
    actor.velocity.setCartesian(0, 1);
    actor.start(chosen);
    // Index of the first log entry not yet looked at. It lives outside the frame loop so that an
    // entry is printed under the frame that added it and not again later.
    std::size_t shown = 0;
    for (int f = 0; f < frames; ++f) {
      world.runFrame();
      std::printf("frame %d: position (%s, %s) velocity (%s, %s)%s\n", world.frame, n(actor.position.get_x()).c_str(),
                  n(actor.position.get_y()).c_str(), n(actor.velocity.get_x()).c_str(),
                  n(actor.velocity.get_y()).c_str(), actor.hasCompletedPattern ? " finished" : "");
      // Entries of other actors are passed over without printing, but still move the index on.
      for (; shown < world.log.size(); ++shown)
        if (world.log[shown].actor == actor.id()) std::printf("  %s\n", world.log[shown].text.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
