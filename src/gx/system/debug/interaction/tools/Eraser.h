#pragma once
// The erasing tool, without a button: activating it kills every selected
// object that is not a group, and with Shift held also takes each out of the
// current state and every group below it; then the selection is emptied and
// the tool switches itself off.

#include "gx/group/GxTypedGroup.h"
#include "gx/system/debug/interaction/tools/Tool.h"

namespace gx {
class GxObject;
}

namespace gx::system::debug::interaction::tools {

class Eraser : public Tool {
 public:
  Tool* init(Interaction* brain) override;
  void activate() override;
  void doDeletion(bool remove);
  void findAndDelete(group::GxTypedGroup<GxObject>* items, bool remove = false);
  // Removes every occurrence of item from the group and, depth first, from the
  // groups below it (their slots become null).
  void removeFromMemory(GxBasic* item, group::GxGroupBase* group);
};

}  // namespace gx::system::debug::interaction::tools
