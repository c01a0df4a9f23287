// The members of a class by name: a getter and an optional setter per member,
// and members that are objects themselves (so that a dotted path such as
// `scale.x` can walk into them). A class keeps one table, made once, and
// answers by-name reads and writes from it: HostObject's calls for scripts, the
// engine's tweens for animated members. A table may have a parent, the table
// of the base class: members not found here are looked up there.
#pragma once

#include <cstdint>
#include <functional>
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
  using Getter = std::function<Value(T&)>;
  using Setter = std::function<void(T&, const Value&)>;
  // Yields the object a member holds, or null.
  using ObjectGetter = std::function<T*(T&)>;

  struct Member {
    Name name;
    Getter get;           // absent for object members
    Setter set;           // absent: read-only
    ObjectGetter object;  // set for object members

    bool isObject() const { return static_cast<bool>(object); }
  };

  explicit PropertyTable(const PropertyTable* parent = nullptr) : _parent(parent) {}

  const PropertyTable* parent() const { return _parent; }

  // A member with a getter and, when writable, a setter. `stored` members
  // are listed by storedFields() (what a saved instance writes), in the
  // order they were added. A later member of the same name replaces an
  // earlier one.
  PropertyTable& add(std::string_view name, Getter get, Setter set = nullptr, bool stored = false) {
    if (stored) _stored.emplace_back(name);
    put(Member{Name(name), std::move(get), std::move(set), nullptr});
    return *this;
  }
  // A stored, writable data member.
  PropertyTable& field(std::string_view name, Getter get, Setter set) {
    return add(name, std::move(get), std::move(set), true);
  }
  // A member that is an object reached through the same kind of table.
  PropertyTable& object(std::string_view name, ObjectGetter get) {
    put(Member{Name(name), nullptr, nullptr, std::move(get)});
    return *this;
  }

  // The member of that name, here or in a parent table; null when there is none.
  const Member* find(Name name) const {
    for (const PropertyTable* t = this; t != nullptr; t = t->_parent) {
      if (name && name.id() < t->_byId.size() && t->_byId[name.id()] != kNone) return &t->_members[t->_byId[name.id()]];
    }
    return nullptr;
  }
  const Member* find(std::string_view name) const {
    for (const PropertyTable* t = this; t != nullptr; t = t->_parent) {
      auto it = t->_byText.find(name);
      if (it != t->_byText.end()) return &t->_members[it->second];
    }
    return nullptr;
  }

  bool has(std::string_view name) const { return find(name) != nullptr; }
  // The member's value; null when there is no such member or it is an object.
  Value get(T& self, std::string_view name) const { return read(find(name), self); }
  Value get(T& self, Name name) const { return read(find(name), self); }
  // False when there is no such member or it cannot be written.
  bool set(T& self, std::string_view name, const Value& v) const { return write(find(name), self, v); }
  bool set(T& self, Name name, const Value& v) const { return write(find(name), self, v); }

  // Own members, in the order they were first added.
  const std::vector<Member>& ownMembers() const { return _members; }
  const std::vector<std::string>& storedFields() const { return _stored; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  void put(Member m) {
    const std::uint32_t id = m.name.id();
    if (id < _byId.size() && _byId[id] != kNone) {
      _members[_byId[id]] = std::move(m);
      return;
    }
    if (_byId.size() <= id) _byId.resize(id + 1, kNone);
    _byId[id] = static_cast<std::uint32_t>(_members.size());
    _byText.emplace(std::string(m.name.str()), _byId[id]);
    _members.push_back(std::move(m));
  }
  static Value read(const Member* m, T& self) { return m != nullptr && m->get ? m->get(self) : Value(); }
  static bool write(const Member* m, T& self, const Value& v) {
    if (m == nullptr || !m->set) return false;
    m->set(self, v);
    return true;
  }

  const PropertyTable* _parent;
  std::vector<Member> _members;
  // Indexes into _members (not pointers), so that a table can be copied.
  std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>> _byText;
  std::vector<std::uint32_t> _byId;  // by Name id
  std::vector<std::string> _stored;
};

}  // namespace value
