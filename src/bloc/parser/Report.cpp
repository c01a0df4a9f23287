#include "bloc/parser/Report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bloc::parser {

namespace {

Report::Listener g_listener;
std::string g_file;
std::string g_pattern;

}  // namespace

bool Report::enabledByEnvironment() {
  const char* v = std::getenv(ENVIRONMENT_VARIABLE);
  return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

void Report::setListener(Listener listener) { g_listener = std::move(listener); }

void Report::drop(DroppedItem::Kind kind, const std::string& message) {
  DroppedItem item{kind, g_file, g_pattern, message};
  if (enabledByEnvironment()) {
    std::fprintf(stderr, "[bloc] %s: %s: %s%s\n", item.file.empty() ? "(no file)" : item.file.c_str(),
                 item.pattern.empty() ? "(no pattern)" : item.pattern.c_str(),
                 kind == DroppedItem::PATTERN   ? "pattern dropped: "
                 : kind == DroppedItem::ELEMENT ? "element dropped: "
                                                : "notice: ",
                 message.c_str());
  }
  if (g_listener) g_listener(item);
}

Report::Scope::Scope(const std::string* file, const std::string* pattern) : _file(g_file), _pattern(g_pattern) {
  if (file) g_file = *file;
  if (pattern) g_pattern = *pattern;
}

Report::Scope::~Scope() {
  g_file = std::move(_file);
  g_pattern = std::move(_pattern);
}

}  // namespace bloc::parser
