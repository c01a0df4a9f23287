#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "gx/util/GxListener.h"
#include "gx/util/IGxDestroyable.h"

namespace gx::util {

// Marker of every signal; a signal is released with `destroy`.
class IGxSignal : public IGxDestroyable {};

// One entry of a signal's listener list.
template <class... Args>
class GxSignalHandler : public IGxDestroyable {
 public:
  GxSignalHandler(GxListener<Args...> listener, bool dispatchOnce)
      : listener(std::move(listener)), dispatchOnce(dispatchOnce) {}

  void destroy() override { listener = nullptr; }

  GxListener<Args...> listener;
  bool dispatchOnce;
};

// An ordered list of listeners called in one go by `dispatch`.
//
// A listener added during a dispatch is appended and called in that same dispatch, after
// every listener that was present before it: the walk reads the list's length again before
// every step. This differs on purpose from the platform's events and the display kit's
// dispatcher, which call only the listeners present when a dispatch starts.
// Listeners removed during a dispatch are still called in it when their turn has not come
// yet and are gone afterwards. Removals asked for during a dispatch are carried out when the
// outermost running dispatch of this signal ends, so a dispatch started from inside a
// listener neither skips nor repeats listeners of the outer one.
template <class... Args>
class GxBaseSignal : public IGxSignal {
 public:
  using Listener = GxListener<Args...>;
  using Handler = GxSignalHandler<Args...>;

  static constexpr const char* kAddOnceThenAddMessage =
      "You cannot addOnce() then add() the same listener without removing the relationship first.";

  GxBaseSignal() = default;
  GxBaseSignal(const GxBaseSignal&) = delete;
  GxBaseSignal& operator=(const GxBaseSignal&) = delete;

  // Registers the listener once; an absent listener or a second add changes nothing.
  void add(const Listener& listener) {
    if (listener) registerListener(listener, false);
  }

  // Returns the handler of the listener, appending a new one when it is not present.
  // Throws when the listener is present with the other `dispatchOnce` setting.
  Handler* registerListener(const Listener& listener, bool dispatchOnce) {
    if (_destroyed) return nullptr;
    if (Handler* h = getHandler(listener)) {
      if (h->dispatchOnce != dispatchOnce) throw std::runtime_error(kAddOnceThenAddMessage);
      return h;
    }
    _handlers.push_back(std::make_shared<Handler>(listener, dispatchOnce));
    return _handlers.back().get();
  }

  // Takes the listener out: at once when idle, at the end of the dispatch otherwise.
  void remove(const Listener& listener) {
    if (!listener || _destroyed) return;
    for (size_t i = 0; i < _handlers.size(); ++i) {
      if (_handlers[i]->listener == listener) {
        if (_depth > 0) {
          _pendingRemove.push_back(_handlers[i]);
        } else {
          std::shared_ptr<Handler> h = _handlers[i];
          _handlers.erase(_handlers.begin() + static_cast<std::ptrdiff_t>(i));
          h->destroy();
        }
        return;
      }
    }
  }

  // The first handler whose listener equals `listener`, else null.
  Handler* getHandler(const Listener& listener) const {
    for (const auto& h : _handlers) {
      if (h->listener == listener) return h.get();
    }
    return nullptr;
  }

  // Destroys every handler and drops both lists; the signal is not used again
  // (later adds, removes and dispatches do nothing).
  void destroy() override {
    for (size_t i = 0; i < _handlers.size(); ++i) _handlers[i]->destroy();
    _handlers.clear();
    _pendingRemove.clear();
    _destroyed = true;
  }

  // Calls every listener with the arguments, in the order they were added.
  void dispatch(Args... args) {
    if (_destroyed) return;
    DispatchScope scope(*this);
    // Removals wait for the outermost dispatch to end, so every listener keeps its place;
    // the length is read again at every step, so listeners appended meanwhile are called
    // too, and destroy, which empties the list at once, ends the walk.
    for (size_t i = 0; i < _handlers.size(); ++i) {
      std::shared_ptr<Handler> h = _handlers[i];  // kept alive through its own call
      if (!h->listener) continue;
      h->listener(args...);
      if (h->dispatchOnce) {
        Listener l = h->listener;
        remove(l);
      }
    }
  }

  bool isProcessingListeners() const { return _depth > 0; }
  size_t numListeners() const { return _handlers.size(); }
  size_t numPendingRemovals() const { return _pendingRemove.size(); }
  bool isDestroyed() const { return _destroyed; }

 private:
  // Counts nested dispatches; the outermost one carries out the queued removals,
  // also when a listener throws.
  struct DispatchScope {
    explicit DispatchScope(GxBaseSignal& s) : signal(s) { ++signal._depth; }
    ~DispatchScope() {
      if (--signal._depth == 0) signal.flushPendingRemovals();
    }
    GxBaseSignal& signal;
  };

  void flushPendingRemovals() {
    if (_pendingRemove.empty()) return;
    for (size_t i = 0; i < _pendingRemove.size(); ++i) {
      Listener l = _pendingRemove[i]->listener;  // none once removed: a double queue is harmless
      remove(l);
    }
    _pendingRemove.clear();
  }

  std::vector<std::shared_ptr<Handler>> _handlers;
  std::vector<std::shared_ptr<Handler>> _pendingRemove;
  int _depth = 0;
  bool _destroyed = false;
};

// A signal whose listeners take no argument.
class GxSignal0 : public GxBaseSignal<> {};

// A signal whose listeners take one argument.
template <class T1>
class GxSignal1 : public GxBaseSignal<T1> {};

// A signal whose listeners take two arguments.
template <class T1, class T2>
class GxSignal2 : public GxBaseSignal<T1, T2> {};

}  // namespace gx::util
