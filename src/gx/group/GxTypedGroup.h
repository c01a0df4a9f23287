#pragma once
// Ordered containers of engine objects. A group is itself a GxBasic, so groups
// nest: updating, drawing, killing, reviving or destroying a group does the
// same to its members in the order they were added. A group also serves as a
// pool: recycle hands out a member that no longer exists, or builds a new one.
//
// Members are walked by index while the index is below `length`, `length`
// being read again after each member: members appended during a walk are
// visited in it, emptied slots are skipped.
//
// Memory: a group frees the members it owns (added as unique_ptr, or built by
// recycle) when the group itself is deleted, never earlier, so that a walk can
// never reach a freed member. Members added as plain pointers are not owned.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "gx/GxBasic.h"
#include "gx/util/GxSignal.h"

namespace gx::group {

// What every group shares whatever its member class: the member walk used by
// the overlap test and by recursive walks.
class GxGroupBase : public GxBasic {
 public:
  GxGroupBase() { gxType = GxBasicKind::KIND_GROUP; }

  // Number of slots in use, null slots included.
  int length = 0;

  // The member in slot index, null for an empty slot or an index past the end.
  virtual GxBasic* basicAt(int index) const = 0;
  // The members of slots first to first + count - 1 written to out, as
  // basicAt gives them, for walks that must not pay a call per member; slots
  // past the end of the list are not written. Returns how many were written.
  virtual int basicsAt(int first, GxBasic** out, int count) const = 0;
  // remove() for a member known only as a GxBasic: null when it is no member.
  virtual GxBasic* removeBasic(GxBasic* member, bool splice = false) = 0;

  // The group behind a GxBasic: the object itself when it is a group, the inner
  // group of a sprite group, else null.
  static GxGroupBase* resolveGroup(GxBasic* basic);

 protected:
  // Calls f on every member of the walk (existing ones only when existsOnly);
  // with recurse, an inner group's members are visited before the group itself.
  template <class F>
  static void walk(GxGroupBase* group, F& f, bool recurse, bool existsOnly) {
    for (int i = 0; i < group->length; ++i) {
      GxBasic* member = group->basicAt(i);
      if (member == nullptr || (existsOnly && !member->get_exists())) continue;
      if (recurse)
        if (GxGroupBase* inner = resolveGroup(member)) walk(inner, f, true, existsOnly);
      f(member);
    }
  }

  std::vector<std::unique_ptr<GxBasic>> _owned;

  // Asks for the cache lines of an object of class U (a hint: nothing is read).
  template <class U>
  static void prefetchObject(const U* object) {
    const auto first = reinterpret_cast<std::uintptr_t>(object) & ~std::uintptr_t(63);
    const auto end = reinterpret_cast<std::uintptr_t>(object) + sizeof(U);
    if (object != nullptr)
      for (std::uintptr_t line = first; line < end; line += 64) __builtin_prefetch(reinterpret_cast<const void*>(line));
  }
};

// What a sprite group shows of itself to group resolution: its inner group.
class GxSpriteGroupLink {
 public:
  virtual ~GxSpriteGroupLink() = default;
  virtual GxGroupBase* innerGroup() = 0;
};

inline GxGroupBase* GxGroupBase::resolveGroup(GxBasic* basic) {
  if (basic == nullptr) return nullptr;
  if (basic->gxType == GxBasicKind::KIND_GROUP) return static_cast<GxGroupBase*>(basic);
  if (basic->gxType == GxBasicKind::KIND_SPRITE_GROUP)
    if (auto* link = dynamic_cast<GxSpriteGroupLink*>(basic)) return link->innerGroup();
  return nullptr;
}

template <class T>
class GxTypedGroup : public GxGroupBase {
 public:
  using Factory = std::function<std::unique_ptr<T>()>;

  // maxSize: capacity in slots; 0 means unlimited.
  explicit GxTypedGroup(int maxSize = 0) { set_maxSize(maxSize); }

  // The slots in order; entries may be null.
  std::vector<T*> members;
  // Dispatched with the member after each successful add, when set.
  std::unique_ptr<util::GxSignal1<T*>> _memberAdded;
  // Dispatched with the member on remove, clear and when set_maxSize cuts it.
  std::unique_ptr<util::GxSignal1<T*>> _memberRemoved;

  int get_maxSize() const { return _maxSize; }

  GxBasic* basicAt(int index) const override {
    return index >= 0 && index < int(members.size()) ? members[size_t(index)] : nullptr;
  }
  int basicsAt(int first, GxBasic** out, int count) const override {
    if (first < 0) return 0;
    int n = std::max(0, std::min(count, int(members.size()) - first));
    for (int i = 0; i < n; ++i) out[i] = members[size_t(first + i)];
    return n;
  }

  // Adds a member that someone else owns. Returns it (also when it was already
  // a member), or null for null and when the group is full.
  T* add(T* member) {
    if (member == nullptr) return nullptr;
    for (T* m : members)
      if (m == member) return member;
    int slot = getFirstNull();
    ++_layoutVersion;
    if (slot != -1) {
      members[size_t(slot)] = member;
    } else {
      if (_maxSize > 0 && length >= _maxSize) return nullptr;
      members.push_back(member);
      ++length;
    }
    if (_memberAdded) _memberAdded->dispatch(member);
    return member;
  }

  // Adds a member that the group then owns. When the group is full the member
  // is refused, freed, and null is returned.
  template <class U>
  U* add(std::unique_ptr<U> member) {
    if (member == nullptr) return nullptr;
    U* raw = member.get();
    if (add(static_cast<T*>(raw)) == nullptr) return nullptr;
    _owned.push_back(std::move(member));
    return raw;
  }

  // Takes member out: with splice its slot goes too, else the slot becomes null.
  // The member is neither killed nor destroyed, and an owned member's memory
  // stays with the group.
  T* remove(T* member, bool splice = false) {
    for (size_t i = 0; i < members.size(); ++i) {
      if (members[i] != member || member == nullptr) continue;
      ++_layoutVersion;
      if (splice) {
        members.erase(members.begin() + std::ptrdiff_t(i));
        --length;
      } else {
        members[i] = nullptr;
      }
      if (_memberRemoved) _memberRemoved->dispatch(member);
      return member;
    }
    return nullptr;
  }

  GxBasic* removeBasic(GxBasic* member, bool splice = false) override {
    for (T* m : members)
      if (m != nullptr && static_cast<GxBasic*>(m) == member) return remove(m, splice);
    return nullptr;
  }

  // Empties the member list without destroying the members.
  void clear() {
    ++_layoutVersion;
    length = 0;
    if (_memberRemoved)
      for (T* m : members)
        if (m != nullptr) _memberRemoved->dispatch(m);
    members.clear();
  }

  // A member to reuse (see the class comment): with a maxSize, a new member
  // until the group is full and then the slots in rotation; without, the first
  // member that does not exist, else a new one from factory. Null when nothing
  // is available and there is no factory.
  T* recycle(const Factory& factory = nullptr, bool force = false, bool revive = true) {
    return recycleImpl<T>(false, factory, force, revive);
  }

  // As recycle, limited to members of class U (or, with force, exactly U); a
  // new member is built by factory or else as U().
  template <class U>
  U* recycle(const std::function<std::unique_ptr<U>()>& factory = nullptr, bool force = false, bool revive = true) {
    return recycleImpl<U>(true, factory, force, revive);
  }

  // The first member that does not exist, or null.
  T* getFirstAvailable(bool force = false) { return firstAvailable<T>(false, force); }
  // The first member of class U (or exactly U with force) that does not exist.
  template <class U>
  U* getFirstAvailable(bool force = false) {
    return firstAvailable<U>(true, force);
  }

  // The first empty slot below length, or -1.
  int getFirstNull() const {
    for (int i = 0; i < length; ++i)
      if (basicAt(i) == nullptr) return i;
    return -1;
  }

  T* getFirstAlive() {
    for (int i = 0; i < length; ++i) {
      T* m = at(i);
      if (m != nullptr && m->get_exists() && m->get_alive()) return m;
    }
    return nullptr;
  }

  // Members that exist and are alive; -1 when the group has no member at all.
  int countLiving() {
    int count = -1;
    for (int i = 0; i < length; ++i) {
      T* m = at(i);
      if (m == nullptr) continue;
      if (count < 0) count = 0;
      if (m->get_exists() && m->get_alive()) ++count;
    }
    return count;
  }

  // Calls fn on each member; with recurse an inner group's members come first
  // (those of class T; fn sees only objects of its member class).
  template <class F>
  void forEach(F&& fn, bool recurse = false) {
    eachMember(fn, recurse, false);
  }
  // As forEach, for members that exist (a non-existing inner group is skipped).
  template <class F>
  void forEachExists(F&& fn, bool recurse = false) {
    eachMember(fn, recurse, true);
  }

  void update(double elapsed) override {
    for (int i = 0; i < length; ++i) {
      T* m = at(i);
      if (m != nullptr && m->get_exists() && m->get_active()) m->update(elapsed);
    }
  }

  void draw() override {
    if constexpr (requires(const T* m) { m->prefetchDrawn(); }) {
      // Members whose drawing reads lines of their own and of the objects they point to (a
      // sprite's animation and pooled points): those lines are asked for a few members ahead, so
      // that the walk does not wait for each of them in turn. The first line (whether the member
      // exists and shows) comes first; the rest only for a member that is drawn.
      constexpr int kFlagsAhead = 8, kOwnAhead = 5, kPointedAhead = 2;
      auto drawn = [](const T* m) { return m != nullptr && m->get_exists() && m->get_visible(); };
      for (int i = 0; i < length; ++i) {
        const int size = int(members.size());
        if (i + kFlagsAhead < size) __builtin_prefetch(members[size_t(i + kFlagsAhead)]);
        if (i + kOwnAhead < size)
          if (const T* ahead = members[size_t(i + kOwnAhead)]; drawn(ahead)) prefetchObject(ahead);
        if (i + kPointedAhead < size)
          if (const T* ahead = members[size_t(i + kPointedAhead)]; drawn(ahead)) ahead->prefetchDrawn();
        T* m = at(i);
        if (drawn(m)) m->draw();
      }
    } else {
      for (int i = 0; i < length; ++i) {
        T* m = at(i);
        if (m != nullptr && m->get_exists() && m->get_visible()) m->draw();
      }
    }
  }

  void kill() override {
    for (int i = 0; i < length; ++i) {
      T* m = at(i);
      if (m != nullptr && m->get_exists()) m->kill();
    }
    GxBasic::kill();
  }

  void revive() override {
    for (int i = 0; i < length; ++i) {
      T* m = at(i);
      if (m != nullptr && !m->get_exists()) m->revive();
    }
    GxBasic::revive();
  }

  // Destroys the group, its signals and every member, and drops the member
  // list; memory is freed when the group is deleted.
  void destroy() override {
    GxBasic::destroy();
    if (_memberAdded) _memberAdded->destroy();
    if (_memberRemoved) _memberRemoved->destroy();
    for (int i = 0; i < length; ++i) {
      T* m = at(i);
      if (m != nullptr) m->destroy();
    }
    ++_layoutVersion;
    members.clear();
  }

  // Sets the capacity (its absolute value); members beyond it are announced,
  // destroyed and cut off.
  int set_maxSize(int size) {
    _maxSize = size == -2147483647 - 1 ? 2147483647 : std::abs(size);
    if (_marker >= _maxSize) _marker = 0;
    if (_maxSize == 0 || _maxSize >= length) return _maxSize;
    int oldLength = length;
    for (int i = _maxSize; i < oldLength; ++i) {
      T* m = at(i);
      if (m == nullptr) continue;
      if (_memberRemoved) _memberRemoved->dispatch(m);
      m->destroy();
    }
    ++_layoutVersion;
    if (members.size() > size_t(_maxSize)) members.resize(size_t(_maxSize));
    length = int(members.size());
    return _maxSize;
  }

 protected:
  // Counts the changes of the slot list (a member added, taken out or cut
  // off, the list emptied), for those who keep something per slot.
  unsigned _layoutVersion = 0;

 private:
  T* at(int index) const { return index >= 0 && index < int(members.size()) ? members[size_t(index)] : nullptr; }

  template <class U>
  static bool matches(T* m, bool hasClass, bool force) {
    if (!hasClass) return true;
    if (dynamic_cast<U*>(m) == nullptr) return false;
    return !force || typeid(*m) == typeid(U);
  }

  template <class U>
  U* firstAvailable(bool hasClass, bool force) {
    for (int i = 0; i < length; ++i) {
      T* m = at(i);
      if (m != nullptr && !m->get_exists() && matches<U>(m, hasClass, force)) return static_cast<U*>(m);
    }
    return nullptr;
  }

  template <class U>
  U* recycleImpl(bool hasClass, const std::function<std::unique_ptr<U>()>& factory, bool force, bool revive) {
    if (_maxSize > 0 && length >= _maxSize) {
      T* m = at(_marker);
      if (++_marker >= _maxSize) _marker = 0;
      // An emptied slot is refilled with a new member rather than revived.
      if (m != nullptr) {
        if (revive) m->revive();
        return hasClass ? dynamic_cast<U*>(m) : static_cast<U*>(m);
      }
    } else if (_maxSize == 0) {
      if (U* m = firstAvailable<U>(hasClass, force)) {
        if (revive) m->revive();
        return m;
      }
    }
    std::unique_ptr<U> made;
    if (factory) {
      made = factory();
    } else if constexpr (std::is_default_constructible_v<U>) {
      if (hasClass) made = std::make_unique<U>();
    }
    if (made == nullptr) return nullptr;
    return add(std::move(made));
  }

  template <class F>
  void eachMember(F& fn, bool recurse, bool existsOnly) {
    if (!recurse) {
      for (int i = 0; i < length; ++i) {
        T* m = at(i);
        if (m != nullptr && (!existsOnly || m->get_exists())) fn(m);
      }
      return;
    }
    auto typed = [&fn](GxBasic* b) {
      if (T* m = dynamic_cast<T*>(b)) fn(m);
    };
    walk(this, typed, true, existsOnly);
  }

  // Next slot handed out when a full group with a maxSize recycles.
  int _marker = 0;
  int _maxSize = 0;
};

using GxGroup = GxTypedGroup<GxBasic>;

}  // namespace gx::group
