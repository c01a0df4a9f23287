#pragma once
// The engine's input managers in update order (GxG.inputs), at most one per
// manager class. Managers are not owned: whoever made them keeps them.

#include <vector>

#include "gx/input/IGxInputManager.h"

namespace gx::system::frontEnds {

class InputFrontEnd {
 public:
  InputFrontEnd() = default;
  InputFrontEnd(const InputFrontEnd&) = delete;
  InputFrontEnd& operator=(const InputFrontEnd&) = delete;

  std::vector<input::IGxInputManager*> list;
  // Whether onStateSwitch resets the managers.
  bool resetOnStateSwitch = true;

  // Appends the manager unless one of the same class is listed; returns the
  // argument either way.
  template <class T>
  T* add(T* input) {
    addManager(input);
    return input;
  }
  // Puts newInput in oldInput's place (same update position); newInput, or
  // null when oldInput is not listed. The old manager is not destroyed.
  template <class T>
  T* replace(T* oldInput, T* newInput) {
    return replaceManager(oldInput, newInput) ? newInput : nullptr;
  }
  // Resets every manager, in order.
  void reset();
  // reset, when resetOnStateSwitch is set.
  void onStateSwitch();

 private:
  void addManager(input::IGxInputManager* input);
  bool replaceManager(input::IGxInputManager* oldInput, input::IGxInputManager* newInput);
};

}  // namespace gx::system::frontEnds
