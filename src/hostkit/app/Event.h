#pragma once
// A list of listeners called in turn when the event is dispatched.
//
// Listeners run in priority order (higher first); equal priorities run in the order they were
// added. A listener added with `once` is removed before it runs. Listeners may add or remove
// listeners (of this event too) while it is being dispatched: a listener added during a
// dispatch first runs at the next dispatch, and a listener removed during a dispatch no longer
// runs in it. `cancel()` from inside a listener stops the current dispatch.
// Single-threaded: use an event only from the thread that owns it (normally the main thread).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace hostkit::app {

template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  using Id = std::uint64_t;

  // Adds a listener and returns its id for `remove`.
  Id add(Listener listener, bool once = false, int priority = 0) {
    auto entry = std::make_shared<Entry>(Entry{++_lastId, std::move(listener), once, priority});
    auto at = std::upper_bound(_entries.begin(), _entries.end(), priority,
                               [](int p, const std::shared_ptr<Entry>& e) { return p > e->priority; });
    _entries.insert(at, std::move(entry));
    return _lastId;
  }

  // Removes the listener with this id; false when there is none.
  bool remove(Id id) {
    auto it =
        std::find_if(_entries.begin(), _entries.end(), [id](const std::shared_ptr<Entry>& e) { return e->id == id; });
    if (it == _entries.end()) return false;
    (*it)->removed = true;
    _entries.erase(it);
    return true;
  }

  void removeAll() {
    for (auto& e : _entries) e->removed = true;
    _entries.clear();
  }

  bool has(Id id) const {
    return std::any_of(_entries.begin(), _entries.end(), [id](const std::shared_ptr<Entry>& e) { return e->id == id; });
  }
  bool empty() const { return _entries.empty(); }
  std::size_t size() const { return _entries.size(); }

  // Stops the dispatch in progress after the current listener.
  void cancel() { _canceled = true; }

  void dispatch(Args... args) {
    auto snapshot = _entries;
    bool outerCanceled = _canceled;
    _canceled = false;
    for (auto& entry : snapshot) {
      if (entry->removed) continue;
      if (entry->once) remove(entry->id);
      entry->listener(args...);
      if (_canceled) break;
    }
    _canceled = outerCanceled;
  }

 private:
  struct Entry {
    Id id;
    Listener listener;
    bool once;
    int priority;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> _entries;
  Id _lastId = 0;
  bool _canceled = false;
};

}  // namespace hostkit::app
