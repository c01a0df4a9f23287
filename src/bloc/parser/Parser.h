#pragma once
// The pattern loader: reads pattern files (YAML documents among the assets) on
// a background worker, keeps the parsed documents until they are asked for,
// then registers their definitions and builds their named patterns on the main
// thread into patternDictionary, where stage play and the title look them up.
//
// A pattern file is one mapping with two keys, both optional:
//   definitions: name -> body   (templates called from element lists)
//   patterns:    name -> body   (named patterns, built in document order)
//
// Everything here runs on the main thread; the worker only reads and parses.
// The pattern runtime must be initialised first (bloc::initRuntime).

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "bloc/element/Element.h"
#include "bloc/parser/PatternArgument.h"
#include "value/Value.h"

namespace bloc::parser {

// A parsed pattern file waiting to be built.
struct LoadedYamlData {
  std::string path;
  value::Value document;  // a mapping
  // Pattern and definition names the file gives more than once.
  std::vector<std::string> repeatedNames = {};
};

class Parser {
 public:
  // The document of a pattern file's text; raises "Cannot load pattern file
  // <path>: ..." for a text that is no YAML mapping.
  static LoadedYamlData readYaml(const std::string& path, std::string_view text);

  // Pattern name -> the named pattern built last for that name.
  static std::unordered_map<std::string, std::shared_ptr<NamedPattern>> patternDictionary;
  // True from the start of a load with new files until the last such load
  // since the latest reset has completed. Overlapping loads are counted and
  // the flag stays set until the last ends, not the first: a screen waiting
  // for the flag must not build patterns whose files are still being read.
  static bool isLoading;
  // Every path handed to startLoadingYaml since the last reset.
  static std::set<std::string> registeredFilePathSet;
  // Documents read and not yet built, in arrival order.
  static std::vector<LoadedYamlData> loadedYamlDataArray;

  // Empties the dictionaries, the registered paths, the waiting documents,
  // the pattern-argument registry and the definitions. Loads still running
  // are dropped: their documents and completion callbacks never arrive.
  static void reset();

  // Starts reading the paths not read since the last reset, on a background
  // worker. `onComplete` (may be empty) runs on the main thread once they are
  // all parsed and waiting, at once when there is nothing new. A file that
  // cannot be read, is not valid YAML or whose top level is not a mapping
  // ends the load with an error naming the file, raised on the main thread
  // when the load completes.
  static void startLoadingYaml(const std::vector<std::string>& paths, std::function<void()> onComplete = {});

  // Builds every waiting document: registers its definitions, then builds its
  // patterns into patternDictionary. A pattern whose tree fails with a message
  // is left out; the others are built.
  static void parseLoadedBloc();

  // One named pattern argument per key of the mapping, in key order.
  static std::vector<std::shared_ptr<const NamedPatternArgument>> parsePatterns(const value::Value& patterns);

 private:
  static int _runningLoads;
  static int _generation;
};

}  // namespace bloc::parser
