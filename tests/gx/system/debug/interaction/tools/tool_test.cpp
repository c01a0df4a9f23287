// The Pointer, Mover and Eraser tools on a small running game: a selection
// made by dragging the pointer, selected objects dragged by the Mover, and
// the Eraser's kill and, with Shift, removal from the state.
#include "gx/system/debug/interaction/tools/Tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../../debug_support.h"
#include "gx/GxObject.h"
#include "gx/game_support.h"
#include "gx/group/GxTypedGroup.h"
#include "gx/system/debug/GxDebugger.h"
#include "gx/system/debug/Tooltip.h"
#include "gx/system/debug/interaction/Interaction.h"
#include "gx/system/debug/interaction/tools/Eraser.h"
#include "gx/system/debug/interaction/tools/Mover.h"
#include "gx/system/debug/interaction/tools/Pointer.h"
#include "gx/system/frontEnds/DebuggerFrontEnd.h"
#include "scene/events/KeyboardEvent.h"

namespace {

using gx::GxG;
using gx::GxObject;
using gx::system::debug::interaction::Interaction;
using gx::system::debug::interaction::tools::Eraser;
using gx::system::debug::interaction::tools::Mover;
using gx::system::debug::interaction::tools::Pointer;

// The key code sent for Shift; the tools look it up as a held key.
constexpr int kShift = 16;
// Half the 11-pixel cursor images in game pixels (the window shows the game twice as large).
constexpr double kCursorOffset = 11 / 2.0 * 0.5;

// A 320 x 240 game shown at twice its size, holding a at (10, 10, 20, 20),
// b at (100, 100, 20, 20) and a group that holds c at (200, 50, 10, 10) and a
// again, with the debugger's tools over it.
class ToolWorldTest : public game_test::GameFixture {
 protected:
  // The game is started and run for one frame before anything is added to its state. The object a
  // is put both in the state and in the group, so the tests can tell whether an object reached by
  // two paths is handled once and whether removal gets to nested groups.
  void SetUp() override {
    GameFixture::SetUp();
    debug_test::registerAssetsAndFont();
    start();
    clock = 0;
    next();
    a = state()->add(std::make_unique<GxObject>(10, 10, 20, 20));
    b = state()->add(std::make_unique<GxObject>(100, 100, 20, 20));
    group = state()->add(std::make_unique<gx::group::GxTypedGroup<gx::GxBasic>>());
    c = group->add(std::make_unique<GxObject>(200, 50, 10, 10));
    group->add(a);
    GxG::debugger->visible = true;
    debugger = std::make_shared<gx::system::debug::GxDebugger>();
    scene::Lib::get_current()->addChild(debugger);
    tools = std::make_shared<Interaction>(debugger);
    debugger->addChild(tools);
    next();
  }
  // The tooltip list and container are static and would carry over into the next test, so they are
  // emptied here by hand.
  void TearDown() override {
    tools->destroy();
    GxG::debugger->visible = false;
    gx::system::debug::Tooltip::_tooltips.clear();
    gx::system::debug::Tooltip::_container.reset();
    GameFixture::TearDown();
  }
  // Moves the clock on by 17 ms, about one frame at 60 per second. The time passed on is absolute,
  // so the clock must only grow. Input sent before the call is what the tools see in that frame.
  void next() { frameAt(clock += 17); }
  // Pointer input at a game position (window pixels are twice as large).
  void move(double x, double y) { stage->mouseMove(x * 2, y * 2); }
  // Takes game coordinates like move(); (5, 5) reaches the stage as (10, 10).
  void button(double x, double y, bool down) { stage->mouseButton(x * 2, y * 2, 0, down); }
  void key(bool down, int code) {
    scene::events::KeyboardEvent e(down ? "keyDown" : "keyUp", true, false, 0, code);
    stage->dispatchEvent(e);
  }
  // Returns the first tool of the given type, or null if the window has none.
  template <class T>
  T* toolOf() const {
    for (const auto& t : tools->get_tools())
      if (auto* found = dynamic_cast<T*>(t.get())) return found;
    return nullptr;
  }
  // Empty slots in the member list are skipped, so the result holds just the selected objects in
  // the order they were added.
  std::vector<GxObject*> selection() const {
    std::vector<GxObject*> out;
    for (GxObject* m : tools->selectedItems->members)
      if (m != nullptr) out.push_back(m);
    return out;
  }
  // Looks at direct members only; an object that sits just in the group is not found here.
  bool inState(gx::GxBasic* o) const {
    return std::find(state()->members.begin(), state()->members.end(), o) != state()->members.end();
  }
  bool inGroup(gx::GxBasic* o) const {
    return std::find(group->members.begin(), group->members.end(), o) != group->members.end();
  }

  int clock = 0;
  // Plain pointers for the tests' use; the objects themselves were handed over through unique_ptr
  // when they were added.
  GxObject *a = nullptr, *b = nullptr, *c = nullptr;
  gx::group::GxTypedGroup<gx::GxBasic>* group = nullptr;
  std::shared_ptr<gx::system::debug::GxDebugger> debugger;
  std::shared_ptr<Interaction> tools;
};

TEST_F(ToolWorldTest, PointerDragSelectsWhatTheRectangleTouches) {
  Pointer* pointer = toolOf<Pointer>();
  tools->setActiveTool(pointer);
  move(5, 5);
  button(5, 5, true);
  // The tool reacts to the press during a frame, so one has to pass before the drag starts.
  next();
  EXPECT_TRUE(pointer->_selectionHappening);
  move(60, 70);
  next();
  EXPECT_DOUBLE_EQ(pointer->_selectionArea.x, 5 + kCursorOffset);
  EXPECT_DOUBLE_EQ(pointer->_selectionArea.y, 5 + kCursorOffset);
  // The offset is in both corners and cancels out: 60 - 5 = 55 wide and 70 - 5 = 65 high.
  EXPECT_DOUBLE_EQ(pointer->_selectionArea.width, 55);
  EXPECT_DOUBLE_EQ(pointer->_selectionArea.height, 65);
  button(60, 70, false);
  next();
  EXPECT_FALSE(pointer->_selectionHappening);
  // The area runs from 7.75 to 62.75 across and 7.75 to 72.75 down, which covers a and misses b
  // and c. Although a is in the state and in the group, it is selected once.
  EXPECT_EQ(selection(), (std::vector<GxObject*>{a}));

  // A click replaces the selection; with Shift held it adds to it.
  struct Case {
    double x, y;
    bool shift;
    std::vector<GxObject*> want;
  };
  // The cases build on each other: the Shift click adds c to the b chosen just before, and the
  // click on empty ground then clears both.
  const Case cases[] = {
      {105, 105, false, {b}},
      {201, 51, true, {b, c}},
      {300, 200, false, {}},
  };
  for (const Case& k : cases) {
    if (k.shift) key(true, kShift);
    // The tool adds the cursor offset itself, so it is taken off first. 105 is sent as 102.25, cut
    // to 102 and comes out as 104.75, inside b.
    move(k.x - kCursorOffset, k.y - kCursorOffset);
    button(k.x - kCursorOffset, k.y - kCursorOffset, true);
    next();
    button(k.x - kCursorOffset, k.y - kCursorOffset, false);
    next();
    // Shift stays down through the press and the release frame, so it counts whenever in the click
    // the tool asks for it.
    if (k.shift) key(false, kShift);
    EXPECT_EQ(selection(), k.want) << k.x << ", " << k.y;
  }
}

TEST_F(ToolWorldTest, APressOnTheDebuggerStartsNoSelection) {
  Pointer* pointer = toolOf<Pointer>();
  tools->setActiveTool(pointer);
  // Sent straight to the stage, because the debugger is laid out in window pixels and move() would
  // double them.
  stage->mouseMove(5, 105);  // the Tools window's title bar
  stage->mouseButton(5, 105, 0, true);
  next();
  EXPECT_FALSE(pointer->_selectionHappening);
  stage->mouseButton(5, 105, 0, false);
  next();
  EXPECT_TRUE(selection().empty());
}

TEST_F(ToolWorldTest, MoverDragsTheSelection) {
  tools->selectedItems->add(a);
  tools->selectedItems->add(c);
  Mover* mover = toolOf<Mover>();
  EXPECT_EQ(mover->_lastCursorPosition->get_x(), 0);
  tools->setActiveTool(mover);
  move(40, 40);
  button(40, 40, true);
  // The frame of the press only fixes the starting point. Measured from the initial (0, 0), the
  // objects would jump by the whole cursor position.
  next();
  move(50, 45);
  next();
  // The cursor went from (40, 40) to (50, 45), so both objects shift by (10, 5), though the press
  // was on neither of them. Being in two groups does not move a twice.
  EXPECT_EQ(a->get_x(), 20);
  EXPECT_EQ(a->get_y(), 15);
  EXPECT_EQ(c->get_x(), 210);
  EXPECT_EQ(c->get_y(), 55);
  move(47, 50);
  next();
  // Each frame adds the step since the last one: (47, 50) minus (50, 45) is (-3, 5), taking a from
  // (20, 15) to (17, 20).
  EXPECT_EQ(a->get_x(), 17);
  EXPECT_EQ(a->get_y(), 20);
  button(47, 50, false);
  next();
  move(100, 100);
  next();
  EXPECT_EQ(a->get_x(), 17);
  EXPECT_EQ(b->get_x(), 100);  // never selected
}

TEST_F(ToolWorldTest, EraserKillsAndWithShiftRemovesFromTheState) {
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift" : "no Shift");
    // The first pass leaves a and b dead, so they are revived for the second.
    a->revive();
    // Added only when absent, since a duplicate entry would survive a single removal and upset the
    // checks below.
    if (!inState(a)) state()->add(a);
    if (!inGroup(a)) group->add(a);
    tools->selectedItems->add(a);
    tools->selectedItems->add(b);
    b->revive();
    if (shift) key(true, kShift);
    // The Eraser does its work on being chosen, with no click, so Shift must be down before this
    // call and can be let go right after.
    tools->setActiveTool(toolOf<Eraser>());
    if (shift) key(false, kShift);
    // The objects are read after the removal as well, so taking them out of the state must not
    // free them.
    EXPECT_FALSE(a->get_alive());
    EXPECT_FALSE(a->get_exists());
    EXPECT_FALSE(b->get_exists());
    EXPECT_EQ(inState(a), !shift);
    EXPECT_EQ(inGroup(a), !shift);
    EXPECT_EQ(inState(b), !shift);
    // Removal goes into the group to find a but leaves the group and its other member alone.
    EXPECT_TRUE(inState(group));
    EXPECT_TRUE(c->get_exists());
    EXPECT_TRUE(selection().empty());
    // The Eraser does not stay chosen; it gives up its place once it is done.
    EXPECT_EQ(tools->activeTool, nullptr);
  }
}

}  // namespace
