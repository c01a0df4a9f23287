/*
 * Keeps the list of input managers free of null and of second entries of one class, and resets
 * them in list order, on request or at a state switch.
 */
#include "gx/system/frontEnds/InputFrontEnd.h"

#include "gx/util/GxStringUtil.h"

namespace gx::system::frontEnds {

void InputFrontEnd::addManager(input::IGxInputManager* input) {
  if (input == nullptr) return;
  const std::string name = util::GxStringUtil::getClassName(*input, true);
  for (input::IGxInputManager* listed : list)
    if (util::GxStringUtil::getClassName(*listed, true) == name) return;
  list.push_back(input);
}

bool InputFrontEnd::replaceManager(input::IGxInputManager* oldInput, input::IGxInputManager* newInput) {
  for (auto& entry : list) {
    if (entry == oldInput) {
      // Overwriting the entry keeps its position; the class of the new manager is not compared
      // with the others.
      entry = newInput;
      return true;
    }
  }
  return false;
}

void InputFrontEnd::reset() {
  for (size_t i = 0; i < list.size(); ++i) list[i]->reset();
}

void InputFrontEnd::onStateSwitch() {
  if (resetOnStateSwitch) reset();
}

}  // namespace gx::system::frontEnds
