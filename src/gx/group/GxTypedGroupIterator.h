#pragma once
// Walks a group's member list in index order, handing out the slots that hold
// a member (and that the filter accepts, when there is one). The walk covers the
// slots the list had when the iterator was made; slots past the list's current
// end count as empty. Members are handed out whatever their life flags.

#include <functional>
#include <vector>

namespace gx::group {

template <class T>
class GxTypedGroupIterator {
 public:
  using Filter = std::function<bool(T*)>;

  explicit GxTypedGroupIterator(const std::vector<T*>* members, Filter filter = nullptr)
      : _groupMembers(members), _filter(std::move(filter)), _length(members ? int(members->size()) : 0) {}
  explicit GxTypedGroupIterator(const std::vector<T*>& members, Filter filter = nullptr)
      : GxTypedGroupIterator(&members, std::move(filter)) {}

  // Whether a member remains; stops the cursor on it.
  bool hasNext() {
    while (_cursor < _length) {
      T* member = at(_cursor);
      if (member != nullptr && (!_filter || _filter(member))) break;
      ++_cursor;
    }
    return _cursor < _length;
  }

  // The next member, or null when none remains.
  T* next() {
    if (!hasNext()) return nullptr;
    return at(_cursor++);
  }

 private:
  T* at(int index) const {
    return _groupMembers != nullptr && index < int(_groupMembers->size()) ? (*_groupMembers)[size_t(index)] : nullptr;
  }

  const std::vector<T*>* _groupMembers;
  Filter _filter;
  int _cursor = 0;
  int _length;
};

}  // namespace gx::group
