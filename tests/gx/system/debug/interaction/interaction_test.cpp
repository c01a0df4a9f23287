// The "Tools" window: its tool buttons, the active tool and the cursors, the
// pointer and key tracking, and the selection outlines drawn into the camera
// when the engine renders by blitting.
#include "gx/system/debug/interaction/Interaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../debug_support.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/input/GxMouse.h"
#include "gx/system/debug/GxDebugger.h"
#include "gx/system/debug/interaction/tools/Mover.h"
#include "gx/system/debug/interaction/tools/Tool.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/frontEnds/DebuggerFrontEnd.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"
#include "gx/system/scaleModes/BaseScaleMode.h"
#include "gx/system/ui/GxSystemButton.h"

namespace {

using gx::GxG;
using gx::system::debug::GxDebugger;
using gx::system::debug::Tooltip;
using gx::system::debug::interaction::Interaction;
using gx::system::debug::interaction::tools::Tool;

// A tool that logs when it is switched on and off.
class LoggingTool : public Tool {
 public:
  // The log is the test's own vector, taken by reference, so several tools append to one list and
  // the order between them can be read from it.
  LoggingTool(std::vector<std::string>& log, std::string name) : log(log), label(std::move(name)) {}
  // The base class is set up first and the name is assigned after it, so the label wins over
  // whatever name the base left. No button is made here, which keeps countToolsWithUIButton()
  // unchanged when such a tool is added.
  Tool* init(Interaction* brain) override {
    Tool::init(brain);
    _name = label;
    return this;
  }
  // Neither this nor deactivate() calls the base class; each only adds its entry to the log.
  void activate() override { log.push_back(label + ".activate"); }
  void deactivate() override { log.push_back(label + ".deactivate"); }
  std::vector<std::string>& log;
  std::string label;
};

// Builds a debugger with a Tools window on a 640 x 480 stage, where one game pixel is one window
// pixel unless a test changes the scale. The tests drive it through pointer, key and frame events
// and read the window's public state.
class InteractionTest : public debug_test::DebugTest {
 protected:
  // The global sizes, cameras and mouse are put in place before the Interaction is built on top of
  // them. One frame then runs, so every test starts from a window that has been through an update.
  void SetUp() override {
    DebugTest::SetUp();
    GxG::initialWidth = 640;
    GxG::initialHeight = 480;
    GxG::initialZoom = 1;
    gx::GxCamera::defaultZoom = 1;
    GxG::scaleMode->onMeasure(640, 480);
    GxG::cameras->reset();
    mouse = std::make_unique<gx::input::GxMouse>();
    // GxG only borrows the mouse; the fixture owns it and clears this pointer again in TearDown.
    GxG::mouse = mouse.get();
    GxG::debugger->visible = true;
    debugger = std::make_shared<GxDebugger>();
    root->addChild(debugger);
    tools = std::make_shared<Interaction>(debugger);
    debugger->addChild(tools);
    frame();
  }
  // The window is destroyed first, while the mouse, cameras and debugger it works with still
  // exist. After the test that calls destroy() itself this is a second call, so destroy() has to
  // bear being repeated.
  void TearDown() override {
    tools->destroy();
    GxG::debugger->visible = false;
    GxG::mouse = nullptr;
    // This is a reference to the live list, so the loop ends because each remove() shortens the
    // list it is testing.
    auto& list = GxG::cameras->list;
    while (!list.empty()) GxG::cameras->remove(list.front());
    // The cameras are gone from the list by now, so the current camera must not go on pointing at
    // one of them.
    GxG::camera = nullptr;
    DebugTest::TearDown();
  }
  // Tools are indexed in the order they were registered: 0 Pointer, 1 Mover, 2 Eraser, 3
  // Transform. The index is not checked, and the result is owned by the window's list.
  Tool* tool(size_t i) const { return tools->get_tools()[i].get(); }
  // Collects names in child order from each cursor's own visible flag. The container's flag is not
  // looked at, so tests that care whether the cursors show at all check that separately.
  std::vector<std::string> visibleCursors() const {
    std::vector<std::string> out;
    const auto& cursors = tools->get_customCursor();
    for (int i = 0; i < cursors->get_numChildren(); ++i)
      if (cursors->getChildAt(i)->get_visible()) out.push_back(cursors->getChildAt(i)->get_name());
    return out;
  }

  std::unique_ptr<gx::input::GxMouse> mouse;
  std::shared_ptr<GxDebugger> debugger;
  std::shared_ptr<Interaction> tools;
};

TEST_F(InteractionTest, ToolButtonsAreLaidOutInTwoColumns) {
  EXPECT_EQ(tools->get_x(), 2);
  EXPECT_EQ(tools->get_y(), 100);
  EXPECT_EQ(tools->get_windowWidth(), 60);
  EXPECT_EQ(tools->get_windowHeight(), 60);
  std::vector<std::string> names;
  for (const auto& t : tools->get_tools()) names.push_back(t->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"Pointer", "Mover", "Eraser", "Transform"}));
  // Four tools but three buttons, because the Eraser has none.
  EXPECT_EQ(tools->countToolsWithUIButton(), 3);
  struct Case {
    size_t tool;
    double x, y;
  };
  // Columns are 25 pixels apart and rows 20. The Eraser, tool 2, takes no slot, so Transform gets
  // the third one: first column, second row, at (10, 40).
  for (const Case& c : {Case{0, 10, 20}, Case{1, 35, 20}, Case{3, 10, 40}}) {
    SCOPED_TRACE(tool(c.tool)->getName());
    ASSERT_NE(tool(c.tool)->button, nullptr);
    EXPECT_EQ(tool(c.tool)->button->get_x(), c.x);
    EXPECT_EQ(tool(c.tool)->button->get_y(), c.y);
    EXPECT_TRUE(tool(c.tool)->button->get_toggled());  // dimmed until active
    EXPECT_DOUBLE_EQ(tool(c.tool)->button->get_alpha(), 0.3);
  }
  EXPECT_EQ(tool(2)->button, nullptr);

  // Tooltips name the tool and its shortcut.
  std::vector<std::string> tips;
  // The list is shared by all tooltips, so boxes without an owner are skipped; the ones left are
  // those attached to something on screen.
  for (const auto& box : Tooltip::_tooltips)
    if (box->owner != nullptr) tips.push_back(box->textField->get_text());
  EXPECT_EQ(tips, (std::vector<std::string>{"Pointer", "Mover (Shift)", "Transform"}));
}

// A tool may register no cursor, as the Eraser does, or several: Transform adds four more under
// their own names for its actions.
TEST_F(InteractionTest, EachToolRegistersItsCursorsHidden) {
  const auto& cursors = tools->get_customCursor();
  std::vector<std::string> names;
  for (int i = 0; i < cursors->get_numChildren(); ++i) names.push_back(cursors->getChildAt(i)->get_name());
  EXPECT_EQ(names, (std::vector<std::string>{"Pointer", "Mover", "Transform", "transformRotate", "transformScaleX",
                                             "transformScaleY", "transformScaleXY"}));
  EXPECT_TRUE(visibleCursors().empty());
  // The cursors hang on the debugger and not on the Tools window, so they are not tied to the
  // window's position.
  EXPECT_EQ(cursors->get_parent(), debugger.get());
  EXPECT_EQ(tool(0)->cursorInUse, "");
}

TEST_F(InteractionTest, ChoosingToolsSwapsCursorsAndButtons) {
  mouse->set_useSystemCursor(true);
  // A click on the Pointer's button (window at (2, 100), button at (10, 20)).
  move(15, 125);
  // In the window this point is (13, 25), which is 3 pixels right of and 5 below the corner of the
  // button.
  press(15, 125);
  release(15, 125);
  EXPECT_EQ(tools->activeTool, tool(0));
  EXPECT_TRUE(tool(0)->isActive());
  EXPECT_FALSE(tool(0)->button->get_toggled());
  EXPECT_DOUBLE_EQ(tool(0)->button->get_alpha(), 1.0);
  // Over the debugger the system cursor stays.
  EXPECT_TRUE(mouse->get_useSystemCursor());
  EXPECT_TRUE(visibleCursors().empty());

  // The pointer has to leave the debugger first, because a tool's cursor replaces the system
  // cursor only outside it.
  move(300, 300);
  tools->setActiveTool(tool(1));
  // One call updates both buttons: the old tool's goes back to the toggled, dimmed state and the
  // new one's leaves it.
  EXPECT_TRUE(tool(0)->button->get_toggled());
  EXPECT_FALSE(tool(1)->button->get_toggled());
  EXPECT_FALSE(mouse->get_useSystemCursor());
  // The engine's own cursor is hidden as well, otherwise it would show together with the tool's.
  EXPECT_FALSE(mouse->get_visible());
  EXPECT_TRUE(tools->get_customCursor()->get_visible());
  EXPECT_EQ(visibleCursors(), (std::vector<std::string>{"Mover"}));

  // The active tool again: none.
  tools->setActiveTool(tool(1));
  EXPECT_EQ(tools->activeTool, nullptr);
  EXPECT_TRUE(mouse->get_useSystemCursor());
  EXPECT_FALSE(tools->get_customCursor()->get_visible());
  EXPECT_TRUE(tool(1)->button->get_toggled());
}

// Both tools write to one log, so a wrong order between the old tool's deactivate and the new
// one's activate would show in the comparison.
TEST_F(InteractionTest, TheOldToolIsDeactivatedBeforeTheNewOneActivates) {
  std::vector<std::string> log;
  auto a = std::make_shared<LoggingTool>(log, "a");
  auto b = std::make_shared<LoggingTool>(log, "b");
  tools->addTool(a);
  tools->addTool(b);
  EXPECT_EQ(tools->countToolsWithUIButton(), 3);  // no buttons of their own
  tools->setActiveTool(a.get());
  tools->setActiveTool(b.get());
  // Choosing null only switches the current tool off, hence the last entry "b.deactivate" with no
  // activate after it.
  tools->setActiveTool(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a.activate", "a.deactivate", "b.activate", "b.deactivate"}));
  // A tool without a cursor image leaves the system cursor on.
  tools->setActiveTool(a.get());
  EXPECT_TRUE(mouse->get_useSystemCursor());
}

TEST_F(InteractionTest, PressesInsideTheDebuggerAreNotTheGames) {
  press(300, 300);  // outside the debugger
  EXPECT_TRUE(tools->pointerJustPressed);
  EXPECT_TRUE(tools->pointerPressed);
  EXPECT_FALSE(tools->pointerJustReleased);
  release(300, 300);
  press(5, 105);  // on the window's title bar
  EXPECT_FALSE(tools->pointerJustPressed);
  EXPECT_FALSE(tools->pointerPressed);
  // Left over from the release at (300, 300): a press on the debugger is ignored and so does not
  // reset the flag.
  EXPECT_TRUE(tools->pointerJustReleased);
  release(5, 105);  // a release counts anywhere
  EXPECT_FALSE(tools->pointerJustPressed);
  EXPECT_TRUE(tools->pointerJustReleased);
  EXPECT_FALSE(tools->pointerPressed);
}

TEST_F(InteractionTest, KeysAreTrackedByCode) {
  // A code that has never been seen must read as not pressed.
  EXPECT_FALSE(tools->keyPressed(16));
  key(true, 16);
  EXPECT_TRUE(tools->keyPressed(16));
  EXPECT_FALSE(tools->keyPressed(17));
  key(false, 16);
  EXPECT_FALSE(tools->keyPressed(16));
}

TEST_F(InteractionTest, PointerIsMeasuredInTheWorldWithTheCursorOffset) {
  GxG::scaleMode->scale->set(2, 2);
  GxG::camera->scroll->set(100, 10);
  // Worked through: 101 / 2 is 50.5, cut to 50, and 50 / 2 is 25. Adding the scroll of (100, 10)
  // gives the world position (150, 35).
  move(101, 50);
  EXPECT_EQ(tools->get_pointer()._globalScreenX, 50);
  EXPECT_EQ(tools->get_pointer()._globalScreenY, 25);
  EXPECT_EQ(tools->gxPointer->get_x(), 150);
  EXPECT_EQ(tools->gxPointer->get_y(), 35);
  // The cursor image is placed in window pixels, so neither the scale nor the scroll touches it.
  EXPECT_EQ(tools->get_customCursor()->get_x(), 101);

  tools->setActiveTool(tool(0));  // an 11 x 11 cursor: half of it in game pixels
  move(101, 50);
  // Half the cursor is 11 / 2 = 5.5 window pixels, or 2.75 game pixels at scale 2. The fraction is
  // added after the pointer was cut to whole pixels, so it survives in the result.
  EXPECT_DOUBLE_EQ(tools->gxPointer->get_x(), 150 + 2.75);
  EXPECT_DOUBLE_EQ(tools->gxPointer->get_y(), 35 + 2.75);
  // The same 2.75 is added to the cursor image's position, here without any scaling of the 101.
  EXPECT_DOUBLE_EQ(tools->get_customCursor()->get_x(), 101 + 2.75);
}

TEST_F(InteractionTest, OverTheDebuggerOnlyWhileItIsShown) {
  tools->setActiveTool(tool(0));
  move(5, 105);
  EXPECT_TRUE(tools->get_debuggerInteraction());
  // Refreshes the cursors directly, so the check does not depend on a frame having run since the
  // move.
  tools->updateCustomCursors();
  EXPECT_TRUE(mouse->get_useSystemCursor());
  move(300, 300);
  EXPECT_FALSE(tools->get_debuggerInteraction());

  GxG::debugger->visible = false;
  // The same point as in the first move, so only the visible flag can account for the different
  // answer.
  move(5, 105);
  EXPECT_FALSE(tools->get_debuggerInteraction());
}

TEST_F(InteractionTest, ShowingAndHidingTheDebuggerKeepsTheEngineCursor) {
  // A mixed starting state, visible but without the system cursor, so that restoring a fixed
  // default would be noticed at the end.
  mouse->set_visible(true);
  mouse->set_useSystemCursor(false);
  // The handler notes the mouse's state at this moment. It has to happen before a tool is chosen,
  // since the tool then hides the mouse.
  GxG::debugger->visibilityChanged.dispatch();  // shown
  tools->setActiveTool(tool(0));
  EXPECT_FALSE(mouse->get_visible());
  GxG::debugger->visible = false;
  // One signal serves both showing and hiding, so the flag has to be changed before it is
  // dispatched.
  GxG::debugger->visibilityChanged.dispatch();
  EXPECT_TRUE(mouse->get_visible());
  EXPECT_FALSE(mouse->get_useSystemCursor());
  EXPECT_FALSE(tools->get_customCursor()->get_visible());
}

TEST_F(InteractionTest, DestroyTakesEveryListenerOff) {
  // The fixture still holds the object, so its members can be read after destroy().
  tools->destroy();
  EXPECT_EQ(tools->get_customCursor(), nullptr);
  EXPECT_TRUE(tools->get_tools().empty());
  EXPECT_EQ(tools->selectedItems, nullptr);
  EXPECT_EQ(tools->gxPointer, nullptr);
  EXPECT_FALSE(debugger->hasEventListener("mouseOver"));
  EXPECT_FALSE(debugger->hasEventListener("mouseOut"));
  // Pointer, key and engine events reach nothing of the destroyed window.
  move(300, 300);
  press(300, 300);
  key(true, 16);
  frame();
  // A drawing listener left behind would run here against the selectedItems that is now null.
  GxG::signals->postDraw.dispatch();
  GxG::debugger->visibilityChanged.dispatch();
  EXPECT_FALSE(tools->pointerJustPressed);
  EXPECT_FALSE(tools->pointerPressed);
  EXPECT_FALSE(tools->keyPressed(16));
}

}  // namespace
