// Helpers for the pattern parser's tests: build elements and whole documents
// from YAML texts, collect what the parser drops, and run built patterns.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bloc/element/Action.h"
#include "bloc/element/Branch.h"
#include "bloc/element/Control.h"
#include "bloc/element/Operand.h"
#include "bloc/element/Shot.h"
#include "bloc/element/Variable.h"
#include "bloc/parser/ElementArgument.h"
#include "bloc/parser/Parser.h"
#include "bloc/parser/Report.h"
#include "bloc/testing/TestActor.h"
#include "value/Yaml.h"

namespace parsertest {

using namespace bloc;
using namespace bloc::element;
using namespace bloc::parser;

// Collects every drop the parser reports while it lives, and apart from them
// its notices.
class Drops {
 public:
  Drops() {
    Report::setListener(
        [this](const DroppedItem& item) { (item.kind == DroppedItem::NOTICE ? notices : items).push_back(item); });
  }
  ~Drops() { Report::setListener({}); }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.message);
    return out;
  }
  std::vector<DroppedItem> items;
  std::vector<DroppedItem> notices;
};

inline value::Value yaml(const std::string& text) { return value::Yaml::parse(text); }

// The element argument of one item written in YAML.
inline ElementArgumentPtr argumentOf(const std::string& item) { return ElementArgumentBuilder::build(yaml(item)); }

// Resets the parser and builds the documents as if they had been loaded, in
// order, under the paths "doc0", "doc1", ...
inline void buildDocuments(const std::vector<std::string>& texts) {
  Parser::reset();
  for (std::size_t i = 0; i < texts.size(); ++i)
    Parser::loadedYamlDataArray.push_back(LoadedYamlData{"doc" + std::to_string(i), yaml(texts[i])});
  Parser::parseLoadedBloc();
}

inline std::shared_ptr<NamedPattern> patternNamed(const std::string& name) {
  auto it = Parser::patternDictionary.find(name);
  return it == Parser::patternDictionary.end() ? nullptr : it->second;
}

// Runs the pattern on one actor at (0, 0) for the frames and gives its log,
// "frame: text" per line, of every actor of the world.
inline std::vector<std::string> run(const PatternPtr& pattern, int frames) {
  bloc::testing::TestWorld world;
  world.spawn().start(pattern);
  for (int f = 0; f < frames; ++f) world.runFrame();
  std::vector<std::string> lines;
  for (const auto& entry : world.log)
    lines.push_back(std::to_string(entry.frame) + ": " +
                    (entry.actor == 0 ? "" : '#' + std::to_string(entry.actor) + " ") + entry.text);
  return lines;
}

// The class of an element, for tables.
inline std::string kindOf(const Element& e) {
#define PARSERTEST_KIND(T) \
  if (dynamic_cast<const T*>(&e)) return #T;
  if (&e == bloc::Utility::NULL_ELEMENT.get()) return "null element";
  if (&e == bloc::Utility::NULL_PATTERN.get()) return "null pattern";
  PARSERTEST_KIND(NamedPattern)
  PARSERTEST_KIND(AnonymousPattern)
  PARSERTEST_KIND(Wait)
  PARSERTEST_KIND(Sequence)
  PARSERTEST_KIND(Parallel)
  PARSERTEST_KIND(ParallelChange)
  PARSERTEST_KIND(Loop)
  PARSERTEST_KIND(Endless)
  PARSERTEST_KIND(Async)
  PARSERTEST_KIND(IfBranch)
  PARSERTEST_KIND(Fire)
  PARSERTEST_KIND(Vanish)
  PARSERTEST_KIND(TriggerEvent)
  PARSERTEST_KIND(SendCommand)
  PARSERTEST_KIND(Variable)
  PARSERTEST_KIND(LocalShot)
  PARSERTEST_KIND(NoWaitVectorElement)
  PARSERTEST_KIND(ContinuousVectorElement)
  PARSERTEST_KIND(NoWaitLengthElement)
  PARSERTEST_KIND(ContinuousLengthElement)
  PARSERTEST_KIND(NoWaitAngleElement)
  PARSERTEST_KIND(ContinuousAngleElement)
  PARSERTEST_KIND(NoWaitAngularVelocityElement)
  PARSERTEST_KIND(ContinuousAngularVelocityElement)
#undef PARSERTEST_KIND
  return "other";
}

// The frame count of an operand element spread over frames, 0 for the others.
inline int framesOf(const Element& e) {
  if (auto* o = dynamic_cast<const OverFrames*>(&e)) return o->frameCount();
  return 0;
}

// The operation of an operand element.
inline Operation operationOf(const Element& e) {
  if (auto* o = dynamic_cast<const OperandElement*>(&e)) return o->operation();
  ADD_FAILURE() << "not an operand element: " << kindOf(e);
  return Operation::set_operation;
}

}  // namespace parsertest
