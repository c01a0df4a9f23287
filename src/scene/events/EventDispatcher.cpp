/*
 * Stores listeners per event type and runs them from a copied list, so that listeners can change
 * registrations or destroy the dispatcher during a dispatch. A registry shared by all dispatchers
 * records who listens to the broadcast types; adding and removing listeners keeps it in step, and
 * broadcast() walks it. Shared entries carry a removed flag, through which a running dispatch
 * learns of removals.
 */
#include "scene/events/EventDispatcher.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace scene::events {

// One counter serves all dispatchers, so an id is not repeated between them; 0 is not handed out.
ListenerId EventDispatcher::_nextId = 1;

namespace {

// Dispatchers listening to each broadcast type, in the order they started listening.
struct BroadcastRegistry {
  std::map<std::string, std::vector<EventDispatcher*>> byType;
  // Lets broadcast() test a copied pointer without dereferencing it. A dispatcher stays here until
  // destroyed, even after leaving the lists.
  std::unordered_set<EventDispatcher*> alive;
};

// Never destroyed: dispatchers held by other static objects may outlive any static registry,
// and each leaves it as it goes.
BroadcastRegistry& registry() {
  static BroadcastRegistry& r = *new BroadcastRegistry;
  return r;
}

}  // namespace

bool EventDispatcher::isBroadcastType(const std::string& type) {
  return type == Event::ENTER_FRAME || type == Event::ACTIVATE || type == Event::DEACTIVATE;
}

EventDispatcher::~EventDispatcher() {
  auto& r = registry();
  // Dispatchers that never listened to a broadcast type skip the scan of the lists.
  if (r.alive.erase(this)) {
    for (auto& [type, list] : r.byType) list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // A dispatch still running on a copy of these entries then skips the rest of them.
  for (auto& [type, list] : _listeners)
    for (auto& e : list) e->removed = true;
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener listener, bool useCapture,
                                             int priority) {
  auto entry = std::make_shared<Entry>(Entry{_nextId++, std::move(listener), useCapture, priority});
  auto& list = _listeners[type];
  // Keep the list ordered by priority, stable for equal priorities.
  auto pos = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->priority < priority; });
  // With priorities 10 and 0 present, a new 5 goes between them and a new 0 goes last.
  list.insert(pos, entry);
  if (isBroadcastType(type)) {
    auto& r = registry();
    auto& reg = r.byType[type];
    // Registered once however many listeners it has, so a broadcast reaches it once.
    if (std::find(reg.begin(), reg.end(), this) == reg.end()) reg.push_back(this);
    r.alive.insert(this);
  }
  return entry->id;
}

void EventDispatcher::removeEventListener(const std::string& type, ListenerId id) {
  auto it = _listeners.find(type);
  if (it == _listeners.end()) return;
  auto& list = it->second;
  for (auto e = list.begin(); e != list.end(); ++e) {
    if ((*e)->id == id) {
      (*e)->removed = true;
      // Erasing invalidates the iterator, so the loop must end here.
      list.erase(e);
      break;
    }
  }
  if (list.empty()) leaveBroadcast(type);
}

void EventDispatcher::removeAllEventListeners() {
  for (auto& [type, list] : _listeners) {
    if (list.empty()) continue;
    for (auto& e : list) e->removed = true;
    // Only the vectors are emptied; erasing map entries here would break the loop over the map.
    list.clear();
    leaveBroadcast(type);
  }
}

void EventDispatcher::leaveBroadcast(const std::string& type) {
  if (!isBroadcastType(type)) return;
  auto& reg = registry().byType[type];
  reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
  auto it = _listeners.find(type);
  return it != _listeners.end() && !it->second.empty();
}

void EventDispatcher::invokeListeners(Event& event, EventPhase phase) {
  auto it = _listeners.find(event.get_type());
  if (it == _listeners.end()) return;
  bool wantCapture = phase == EventPhase::CAPTURING_PHASE;
  // Copy: listeners may add or remove listeners, or destroy this dispatcher.
  std::vector<std::shared_ptr<Entry>> snapshot = it->second;
  // From here on only locals and the event are used, because a listener may destroy this
  // dispatcher.
  setCurrent(event, this, phase);
  for (auto& e : snapshot) {
    if (e->removed || e->capture != wantCapture) continue;
    e->fn(event);
    if (event.immediatePropagationStopped()) break;
  }
}

// Delivers at the target only, so capture listeners are not called by this version.
bool EventDispatcher::dispatchEvent(Event& event) {
  setTarget(event, this);
  invokeListeners(event, EventPhase::AT_TARGET);
  return !event.isDefaultPrevented();
}

void EventDispatcher::broadcast(const std::string& type) {
  auto& r = registry();
  auto it = r.byType.find(type);
  if (it == r.byType.end()) return;
  std::vector<EventDispatcher*> snapshot = it->second;
  for (EventDispatcher* d : snapshot) {
    // Skip dispatchers destroyed or unregistered by an earlier listener of this broadcast.
    if (!r.alive.count(d)) continue;
    auto& now = r.byType[type];
    if (std::find(now.begin(), now.end(), d) == now.end()) continue;
    // A fresh event for each receiver keeps one listener's stop or prevented default from
    // affecting the next dispatcher.
    Event e(type);
    // The qualified call bypasses overrides, so the event does not travel along a display object's
    // ancestors.
    d->EventDispatcher::dispatchEvent(e);
  }
}

}  // namespace scene::events
