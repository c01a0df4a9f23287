// A small explicit table of members by name for a C++ class: one getter and
// an optional setter per member. A class keeps one table (made once, at
// start-up or on first use) and answers HostObject's by-name calls from it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "value/Name.h"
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
    if (stored) _stored.push_back(name);
    std::uint32_t id = Name::intern(name).id();
    auto [it, inserted] = _entries.insert_or_assign(std::move(name), Entry{get, set});
    if (_byId.size() <= id) _byId.resize(id + 1, nullptr);
    _byId[id] = &it->second;
    return *this;
  }
  // A stored, writable data member.
  PropertyTable& field(std::string name, Getter get, Setter set) { return add(std::move(name), get, set, true); }

  bool has(std::string_view name) const { return _entries.find(name) != _entries.end(); }
  // The member's value; null when there is no such member.
  Value get(T& self, std::string_view name) const {
    auto it = _entries.find(name);
    return it == _entries.end() ? Value() : it->second.get(self);
  }
  // False when there is no such member or it cannot be written.
  bool set(T& self, std::string_view name, const Value& v) const {
    auto it = _entries.find(name);
    if (it == _entries.end() || !it->second.set) return false;
    it->second.set(self, v);
    return true;
  }
  // The same by interned name: an index instead of a text lookup.
  Value get(T& self, Name name) const {
    const Entry* e = find(name);
    return e ? e->get(self) : Value();
  }
  bool set(T& self, Name name, const Value& v) const {
    const Entry* e = find(name);
    if (!e || !e->set) return false;
    e->set(self, v);
    return true;
  }
  const std::vector<std::string>& storedFields() const { return _stored; }

 private:
  struct Entry {
    Getter get;
    Setter set;
  };
  const Entry* find(Name name) const { return name && name.id() < _byId.size() ? _byId[name.id()] : nullptr; }

  std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> _entries;
  std::vector<const Entry*> _byId;  // by Name id; _entries nodes never move
  std::vector<std::string> _stored;
};

}  // namespace value
