/*
 * A process-wide table maps equal texts to one entry under a mutex; a Name is only a pointer to
 * it, read without locking.
 */
#include "value/Name.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace value {

namespace {

struct NameTable {
  std::mutex mutex;
  std::deque<NameEntry> entries;  // stable addresses
  std::unordered_map<std::string_view, const NameEntry*> byText;
};

NameTable& table() {
  static NameTable* t = new NameTable;  // never destroyed: names outlive static destructors
  return *t;
}

}  // namespace

Name Name::intern(std::string_view text) {
  NameTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.byText.find(text);
  if (it != t.byText.end()) return Name(it->second);
  t.entries.push_back(NameEntry{std::string(text), static_cast<std::uint32_t>(t.entries.size())});
  const NameEntry* e = &t.entries.back();
  // The key must view the entry's own string, since the caller's text may not outlive this call.
  t.byText.emplace(std::string_view(e->text), e);
  return Name(e);
}

const std::string& Name::str() const {
  static const std::string empty;
  return _entry ? _entry->text : empty;
}

}  // namespace value
