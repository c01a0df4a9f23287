// A small explicit table of members by name for a C++ class: one getter and
// an optional setter per member. A class keeps one table (made once, at
// start-up or on first use) and answers HostObject's by-name calls from it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "value/Value.h"

namespace value {

template <class T>
class PropertyTable {
 public:
  using Getter = Value (*)(T&);
  using Setter = void (*)(T&, const Value&);

  // A member with a getter and, when writable, a setter. `stored` members
  // are listed by storedFields() (what a saved instance writes), in the
  // order they were added.
  PropertyTable& add(std::string name, Getter get, Setter set = nullptr, bool stored = false) {
    if (stored) stored_.push_back(name);
    entries_.insert_or_assign(std::move(name), Entry{get, set});
    return *this;
  }
  // A stored, writable data member.
  PropertyTable& field(std::string name, Getter get, Setter set) { return add(std::move(name), get, set, true); }

  bool has(std::string_view name) const { return entries_.find(name) != entries_.end(); }
  // The member's value; null when there is no such member.
  Value get(T& self, std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? Value() : it->second.get(self);
  }
  // False when there is no such member or it cannot be written.
  bool set(T& self, std::string_view name, const Value& v) const {
    auto it = entries_.find(name);
    if (it == entries_.end() || !it->second.set) return false;
    it->second.set(self, v);
    return true;
  }
  const std::vector<std::string>& storedFields() const { return stored_; }

 private:
  struct Entry {
    Getter get;
    Setter set;
  };
  std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> entries_;
  std::vector<std::string> stored_;
};

}  // namespace value
