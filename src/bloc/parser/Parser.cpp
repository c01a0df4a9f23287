/*
 * Loads pattern files and checks the patterns in them, in two steps. startLoadingYaml reads and
 * parses new files on a worker, whose completion appends the documents to loadedYamlDataArray;
 * parseLoadedBloc then registers definitions, parses patterns and empties that array. The worker
 * function keeps to local data, and Parser's static state changes in the calls and completions. A
 * generation number ties each completion to the state it was started under, so reset can be called
 * while loads are running.
 */
#include "bloc/parser/Parser.h"

#include <any>
#include <exception>
#include <stdexcept>

#include "bloc/Utility.h"
#include "bloc/parser/ParserUtility.h"
#include "bloc/parser/PatternDefinition.h"
#include "bloc/parser/Report.h"
#include "bloc/parser/TreeBounds.h"
#include "hostkit/system/BackgroundWorker.h"
#include "hostkit/utils/Assets.h"
#include "value/Yaml.h"

namespace bloc::parser {

std::unordered_map<std::string, std::shared_ptr<NamedPattern>> Parser::patternDictionary;
bool Parser::isLoading = false;
std::set<std::string> Parser::registeredFilePathSet;
std::vector<LoadedYamlData> Parser::loadedYamlDataArray;
int Parser::_runningLoads = 0;
// Goes up with each reset; a completion carrying an older number does nothing.
int Parser::_generation = 0;

namespace {

// Worker thread: reads and parses the files in order.
std::vector<LoadedYamlData> readFiles(const std::vector<std::string>& paths) {
  std::vector<LoadedYamlData> documents;
  for (const std::string& path : paths) {
    std::string text;
    try {
      text = hostkit::utils::Assets::getText(path);
    } catch (const std::exception& e) {
      // One unreadable file ends the whole batch, including documents already read. The exception
      // reaches the completion, where rethrow raises it.
      fail("Cannot load pattern file " + path + ": " + e.what());
    }
    documents.push_back(Parser::readYaml(path, text));
  }
  return documents;
}

// What the file holds that is read otherwise than written: sections that
// are not mappings or not known, names given twice.
void noticeOddSections(const LoadedYamlData& data) {
  // Needs a mapping at the top level, which readYaml has made sure of.
  for (const auto& [key, section] : data.document.asMap().entries()) {
    const std::string name = ParserUtility::text(key);
    if (name != "patterns" && name != "definitions")
      Report::notice("unknown section \"" + name + "\" is not read");
    else if (!section.isMap())
      Report::notice("section \"" + name + "\" is not a mapping and is not read");
  }
  for (const std::string& repeated : data.repeatedNames)
    Report::notice("repeated name in " + repeated + ": the later one is kept");
}

}  // namespace

LoadedYamlData Parser::readYaml(const std::string& path, std::string_view text) {
  LoadedYamlData data{path, value::Value()};
  try {
    data.document = value::Yaml::parse(text, [&](const std::vector<value::Value>& keys) {
      // The keys are the path to the repeated name. Two of them mean a name directly inside a
      // section, such as a pattern written twice; repeats at the top level or deeper inside a body
      // are not recorded.
      if (keys.size() == 2 && keys[0].isString() &&
          (keys[0].asString() == "patterns" || keys[0].asString() == "definitions"))
        data.repeatedNames.push_back(keys[0].asString() + " " + ParserUtility::text(keys[1]));
    });
  } catch (const std::exception& e) {
    fail("Cannot load pattern file " + path + ": " + e.what());
  }
  // parseLoadedBloc calls asMap on the document without a test and depends on this one.
  if (!data.document.isMap()) fail("Cannot load pattern file " + path + ": the top level is not a mapping");
  return data;
}

void Parser::reset() {
  patternDictionary.clear();
  registeredFilePathSet.clear();
  loadedYamlDataArray.clear();
  PatternArgument::reset();
  PatternDefinitionParser::reset();
  // Loads still running belong to what was reset: their completions are dropped.
  ++_generation;
  // Completions of earlier loads return before they count down, so the counter has to be cleared
  // here.
  _runningLoads = 0;
  isLoading = false;
}

void Parser::startLoadingYaml(const std::vector<std::string>& paths, std::function<void()> onComplete) {
  std::vector<std::string> newPaths;
  for (const std::string& path : paths)
    if (registeredFilePathSet.insert(path).second) newPaths.push_back(path);
  if (newPaths.empty()) {
    // Called straight away, without waiting for an earlier call that may still be loading the same
    // paths.
    if (onComplete) onComplete();
    return;
  }

  const int generation = _generation;
  ++_runningLoads;
  isLoading = true;
  // The path list is captured by value because the work can outlast this call.
  hostkit::system::BackgroundWorker::run(
      [newPaths] { return std::any(readFiles(newPaths)); },
      [generation, onComplete = std::move(onComplete)](hostkit::system::WorkerResult result) {
        // A load started under generation 0 finds 1 after a reset and leaves here, before it
        // touches the counter or the array of the new state.
        if (generation != _generation) return;
        --_runningLoads;
        // The flag follows the loads still running, also when this completion fails.
        struct UpdateFlag {
          ~UpdateFlag() { isLoading = _runningLoads > 0; }
        } updateFlag;
        // Raises what the worker threw. The count is already lowered and updateFlag already
        // stands, so a failed load does not leave isLoading set.
        result.rethrow();
        auto& documents = std::any_cast<std::vector<LoadedYamlData>&>(result.value);
        for (LoadedYamlData& document : documents) loadedYamlDataArray.push_back(std::move(document));
        // Runs before updateFlag is destroyed, so isLoading is still true inside the callback. A
        // load started from there raises the counter and keeps the flag set.
        if (onComplete) onComplete();
      });
}

std::vector<std::shared_ptr<const NamedPatternArgument>> Parser::parsePatterns(const value::Value& patterns) {
  std::vector<std::shared_ptr<const NamedPatternArgument>> arguments;
  for (const auto& [key, body] : patterns.asMap().entries()) {
    std::string name = ParserUtility::text(key);
    Report::Scope scope(nullptr, &name);
    try {
      // A pattern beyond the tree bounds is left out and the loop goes on with the next one.
      arguments.push_back(NamedPatternArgument::create(body, name));
    } catch (const TreeTooLarge& e) {
      Report::drop(DroppedItem::PATTERN, e.what());
    }
  }
  return arguments;
}

void Parser::parseLoadedBloc() {
  if (loadedYamlDataArray.empty()) return;
  // A copy, so the loop does not depend on the static array staying unchanged while patterns are
  // parsed.
  const std::vector<LoadedYamlData> documents = loadedYamlDataArray;
  for (const LoadedYamlData& data : documents) {
    Report::Scope fileScope(&data.path, nullptr);
    const value::Map& top = data.document.asMap();
    noticeOddSections(data);
    value::Value definitions = top.get(value::Value("definitions"));
    // Has to precede the patterns of the same file, which may call these definitions wherever the
    // section stands. Files go in order: definitions of a later file are not registered yet when
    // an earlier file's patterns are parsed.
    if (definitions.isMap()) PatternDefinitionParser::registerNonParsedDefinitions(definitions);
    value::Value patterns = top.get(value::Value("patterns"));
    if (!patterns.isMap()) continue;
    for (const auto& argument : parsePatterns(patterns)) {
      Report::Scope patternScope(nullptr, &argument->patternName());
      try {
        // A trial build whose result is discarded; it brings out failures that show only in
        // createElement, such as an endless body without a wait. The null pattern is reported when
        // the body had content, but not when it was written empty.
        if (argument->createPattern() == Utility::NULL_PATTERN && !argument->isEmpty())
          Report::drop(DroppedItem::PATTERN, "no element is left");
      } catch (const std::runtime_error& e) {
        Report::drop(DroppedItem::PATTERN, e.what());
      } catch (const TreeTooLarge& e) {
        Report::drop(DroppedItem::PATTERN, e.what());
      }
    }
  }
  // A second call returns at once until further files have been loaded.
  loadedYamlDataArray.clear();
}

}  // namespace bloc::parser
