/*
 * Kills the selected objects in one go on activation, optionally taking them out of the game
 * state's group tree, and then hands control back by clearing the active tool.
 */
#include "gx/system/debug/interaction/tools/Eraser.h"

#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxObject.h"
#include "gx/GxState.h"
#include "gx/system/debug/interaction/Interaction.h"

namespace gx::system::debug::interaction::tools {

namespace {
constexpr int kShift = 16;
}

Tool* Eraser::init(Interaction* brain) {
  Tool::init(brain);
  _name = "Eraser";
  return this;
}

void Eraser::activate() {
  doDeletion(_brain->keyPressed(kShift));
  _brain->setActiveTool(nullptr);
}

void Eraser::doDeletion(bool remove) {
  if (!_brain->selectedItems) return;
  findAndDelete(_brain->selectedItems.get(), remove);
  _brain->selectedItems->clear();
}

void Eraser::findAndDelete(group::GxTypedGroup<GxObject>* items, bool remove) {
  const size_t count = items->members.size();
  // The second bound guards against the list shrinking while kill runs; the fixed count leaves out
  // slots added meanwhile.
  for (size_t i = 0; i < count && i < items->members.size(); ++i) {
    GxObject* member = items->members[i];
    if (member == nullptr || group::GxGroupBase::resolveGroup(member) != nullptr) continue;
    member->kill();
    if (remove && GxG::game != nullptr && GxG::game->_state != nullptr) removeFromMemory(member, GxG::game->_state);
  }
}

void Eraser::removeFromMemory(GxBasic* item, group::GxGroupBase* group) {
  for (int i = 0; i < group->length; ++i) {
    GxBasic* member = group->basicAt(i);
    if (member == nullptr) continue;
    // Descends before the comparison and does not stop at a match, so an item held by several
    // groups is taken out of each.
    if (group::GxGroupBase* inner = group::GxGroupBase::resolveGroup(member)) removeFromMemory(item, inner);
    if (member == item) group->removeBasic(member);
  }
}

}  // namespace gx::system::debug::interaction::tools
