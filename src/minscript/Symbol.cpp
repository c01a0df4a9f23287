#include "minscript/Symbol.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace minscript {

namespace {

struct Table {
  std::mutex mutex;
  std::deque<SymbolEntry> entries;  // stable addresses
  std::unordered_map<std::string_view, const SymbolEntry*> byText;

  Table() {
    for (const char* name : {"null", "true", "false", "trace", "this", "math", "shot"}) add(name);
  }

  const SymbolEntry* add(std::string_view text) {
    entries.push_back(SymbolEntry{std::string(text), static_cast<uint32_t>(entries.size())});
    const SymbolEntry* e = &entries.back();
    byText.emplace(std::string_view(e->text), e);
    return e;
  }
};

Table& table() {
  static Table t;
  return t;
}

const std::string& emptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

Symbol Symbol::intern(std::string_view text) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.byText.find(text);
  if (it != t.byText.end()) return Symbol(it->second);
  return Symbol(t.add(text));
}

Symbol Symbol::fixed(Fixed which) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return Symbol(&t.entries[which]);
}

const std::string& Symbol::str() const { return entry_ ? entry_->text : emptyText(); }

}  // namespace minscript
