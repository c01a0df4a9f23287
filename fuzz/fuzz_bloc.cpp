// Pattern files: any text is read as a pattern file (or refused as one), every
// pattern it holds is built or dropped, and the patterns built run a few
// frames on a test actor.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "bloc/testing/TestActor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    bloc::initRuntime();
    return true;
  }();
  (void)ready;
  using bloc::parser::Parser;
  Parser::reset();
  try {
    Parser::loadedYamlDataArray.push_back(
        Parser::readYaml("fuzz", std::string(reinterpret_cast<const char*>(data), size)));
  } catch (const value::Thrown&) {
    return 0;
  }
  try {
    Parser::parseLoadedBloc();
  } catch (const std::exception&) {
    // A malformed "patterns" entry or an expression that does not parse ends
    // the load with its error, as in the game.
  }
  for (const auto& [name, pattern] : Parser::patternDictionary) {
    bloc::testing::TestWorld world;
    world.spawn().start(pattern);
    try {
      for (int frame = 0; frame < 5; ++frame) world.runFrame();
    } catch (const std::exception&) {
      // An expression that fails while the pattern runs is the game's error
      // to show; it must not be anything worse.
    }
  }
  Parser::reset();
  return 0;
}
