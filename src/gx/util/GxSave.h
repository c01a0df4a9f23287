// The engine's handle on one save slot of the save layer's slot store: bind it
// to a name, read and change its data, flush it with a completion report,
// forget it with destroy.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gx/util/GxSaveStatus.h"
#include "value/Value.h"

namespace save {
class SharedObject;
}

namespace gx::util {

class GxSave {
 public:
  GxSave() = default;

  // Binds the handle to the slot of that name; false, leaving the handle
  // unbound, when the name is not allowed.
  bool bind(std::string_view name, std::optional<std::string_view> path = std::nullopt);
  // Writes the slot and waits for the write: true when it was written or had
  // nothing to write; false when unbound or when the write failed (reported
  // as ERROR).
  bool flush(int minFileSize = 0, std::function<void(bool)> onComplete = nullptr);
  // Writes the slot without waiting for the disk, for saves made during play:
  // the data is taken as it is now, the write is the save store's writer
  // thread's. True when there was nothing to write (SUCCESS: onComplete(true,
  // "") at once). Otherwise false: the write is pending, and onComplete gets
  // its outcome later on the main thread, at the start of a frame: true, or
  // false with the reason (also for a failure known at once). False when
  // unbound (failure() says so; onComplete is not called). The handle may be
  // destroyed meanwhile. A value that cannot be encoded raises its error now.
  bool flushInBackground(std::function<void(bool written, const std::string& failure)> onComplete = nullptr);
  // Why the last flush returned false; empty after one that returned true
  // and after one still pending.
  const std::string& failure() const { return _failure; }
  // Forgets slot, name, data and callback; writes nothing.
  // The slot stays open and is still written at exit.
  void destroy();
  bool checkBinding() const { return _sharedObject != nullptr; }
  // Reports a finished flush to the callback; true for SUCCESS.
  bool onDone(GxSaveStatus status);

  // The bound slot's data: the very object the slot holds. Null when unbound.
  value::Value data;
  // The name last bound; empty when unbound.
  std::string name;

 private:
  save::SharedObject* _sharedObject = nullptr;
  std::function<void(bool)> _onComplete;
  std::string _failure;
};

}  // namespace gx::util
