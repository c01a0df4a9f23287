#include "gx/util/GxName.h"

#include <mutex>
#include <unordered_set>

namespace gx::util {

namespace {

struct InternTable {
  std::mutex mutex;
  std::unordered_set<std::string> names;  // node-based: element addresses are stable
};

InternTable& table() {
  static InternTable* t = new InternTable();  // never freed: names outlive every user
  return *t;
}

const std::string* intern(std::string_view text) {
  InternTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return &*t.names.emplace(text).first;
}

}  // namespace

GxName::GxName() : _text(intern({})) {}

GxName::GxName(std::string_view text) : _text(intern(text)) {}

}  // namespace gx::util
