#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/events/Event.h"

namespace scene::events {

using Listener = std::function<void(Event&)>;
// Names one registration; returned by addEventListener and given to removeEventListener.
using ListenerId = uint64_t;

// Keeps listeners per event type and calls them in order of priority (higher first), then of
// registration. A listener added during a dispatch is first called by the next dispatch; one removed
// during a dispatch is not called any more.
//
// "enterFrame", "activate" and "deactivate" are broadcast: every dispatcher that listens to them
// receives them, on the display list or not, with itself as target (see broadcast()).
class EventDispatcher {
 public:
  EventDispatcher() = default;
  virtual ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  ListenerId addEventListener(const std::string& type, Listener listener, bool useCapture = false, int priority = 0);
  // Removes the registration; an unknown id does nothing.
  void removeEventListener(const std::string& type, ListenerId id);
  bool hasEventListener(const std::string& type) const;

  // Sends the event to this dispatcher (a display object also sends it along its ancestors).
  // Returns false when a listener prevented its default.
  virtual bool dispatchEvent(Event& event);

  // Sends a new Event of `type` to every dispatcher listening to it, in the order they started
  // listening. Used for "enterFrame", "activate" and "deactivate".
  static void broadcast(const std::string& type);
  static bool isBroadcastType(const std::string& type);

 protected:
  // Calls this dispatcher's listeners of the given phase (capture listeners for CAPTURING_PHASE,
  // the others for AT_TARGET and BUBBLING_PHASE).
  void invokeListeners(Event& event, EventPhase phase);
  // Drops every registration (as removeEventListener would, one by one); the storage stays for
  // the next ones.
  void removeAllEventListeners();
  static void setTarget(Event& e, EventDispatcher* t) { e._target = t; }
  static void setCurrent(Event& e, EventDispatcher* c, EventPhase p) {
    e._currentTarget = c;
    e._phase = p;
  }

 private:
  // Leaves the broadcast list of `type` once this dispatcher has no listener of it left.
  void leaveBroadcast(const std::string& type);
  struct Entry {
    ListenerId id;
    Listener fn;
    bool capture;
    int priority;
    bool removed = false;
  };
  std::map<std::string, std::vector<std::shared_ptr<Entry>>> _listeners;
  static ListenerId _nextId;
};

}  // namespace scene::events
