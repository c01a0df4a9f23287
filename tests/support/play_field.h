#pragma once
// The play field as stage play sets it up for its actors: the engine's
// statics, the world of 640 x 930 around the field's centre, divided four
// times for the overlap test, a fresh pattern runtime, and patterns built
// from YAML text. Shared by the actors' tests and benchmarks.

#include <string>

#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "gx/GxG.h"
#include "value/Yaml.h"

namespace test_support {

inline void preparePlayField() {
  gx::GxG::initStatics();
  gx::GxG::worldBounds->x = -320;
  gx::GxG::worldBounds->y = -465;
  gx::GxG::worldBounds->width = 640;
  gx::GxG::worldBounds->height = 930;
  gx::GxG::worldDivisions = 4;
  bloc::initRuntime();
  bloc::parser::Parser::reset();
}

// The patterns of one YAML document, replacing any built before.
inline void buildPatterns(const std::string& yaml, const std::string& document = "doc0") {
  bloc::parser::Parser::reset();
  bloc::parser::Parser::loadedYamlDataArray.push_back(bloc::parser::LoadedYamlData{document, value::Yaml::parse(yaml)});
  bloc::parser::Parser::parseLoadedBloc();
}

}  // namespace test_support
