/*
 * Keeps the names of the file and pattern being read in two globals, which nested scopes set and
 * put back, so that a drop raised deep in a parse can name its place without being told it. A drop
 * goes to stderr if the environment asks for it, then to the single listener if one is set.
 */
#include "bloc/parser/Report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bloc::parser {

namespace {

Report::Listener reportListener;
std::string currentFile;
std::string currentPattern;

}  // namespace

bool Report::enabledByEnvironment() {
  const char* v = std::getenv(ENVIRONMENT_VARIABLE);
  return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

void Report::setListener(Listener listener) { reportListener = std::move(listener); }

void Report::drop(DroppedItem::Kind kind, const std::string& message) {
  DroppedItem item{kind, currentFile, currentPattern, message};
  if (enabledByEnvironment()) {
    std::fprintf(stderr, "[bloc] %s: %s: %s%s\n", item.file.empty() ? "(no file)" : item.file.c_str(),
                 item.pattern.empty() ? "(no pattern)" : item.pattern.c_str(),
                 kind == DroppedItem::PATTERN   ? "pattern dropped: "
                 : kind == DroppedItem::ELEMENT ? "element dropped: "
                                                : "notice: ",
                 message.c_str());
  }
  if (reportListener) reportListener(item);
}

// The old names are saved before either changes. A null argument leaves that name as it was, so a
// scope given only a pattern keeps the file of the scope around it.
Report::Scope::Scope(const std::string* file, const std::string* pattern)
    : _file(currentFile), _pattern(currentPattern) {
  if (file) currentFile = *file;
  if (pattern) currentPattern = *pattern;
}

Report::Scope::~Scope() {
  currentFile = std::move(_file);
  currentPattern = std::move(_pattern);
}

}  // namespace bloc::parser
