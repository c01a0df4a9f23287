// Debugger windows: layout, size and position limits, dragging and resizing
// by the pointer, numbering and saved visibility, destroy and close.
#include "gx/system/debug/Window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "debug_support.h"
#include "gx/GxG.h"
#include "gx/system/debug/watch/Tracker.h"
#include "gx/system/ui/GxSystemButton.h"
#include "gx/util/GxSave.h"
#include "save/SharedObject.h"
#include "scene/events/MouseEvent.h"

namespace {

using gx::system::debug::Window;
using scene::geom::Rectangle;

// Re-exports the window's parts and hover flags as public names and inherits its constructors. It
// overrides nothing, so the tests inspect the behaviour of a real Window.
class TestWindow : public Window {
 public:
  using Window::_background;
  using Window::_closeButton;
  using Window::_handle;
  using Window::_header;
  using Window::_overHandle;
  using Window::_overHeader;
  using Window::_shadow;
  using Window::Window;
};

class WindowTest : public debug_test::DebugTest {};

TEST_F(WindowTest, PartsAreLaidOutForTheSize) {
  auto w = std::make_shared<TestWindow>("Win", nullptr, 200, 100, true, std::nullopt, true);
  // The 10 pixel handle sits in the lower right corner: 200 - 10 = 190 and 100 - 10 = 90. The
  // background begins below the 15 pixel title bar and fills the rest, 100 - 15 = 85, and the
  // shadow starts at the window's lower edge. Widths are read as scales because these parts are
  // stretched to the window's size.
  EXPECT_EQ(w->_handle->get_x(), 190);
  EXPECT_EQ(w->_handle->get_y(), 90);
  EXPECT_EQ(w->_closeButton->get_x(), 189);
  EXPECT_EQ(w->_closeButton->get_y(), 3);
  EXPECT_EQ(w->_header->get_scaleX(), 200);
  EXPECT_EQ(w->_background->get_y(), 15);
  EXPECT_EQ(w->_background->get_scaleX(), 200);
  EXPECT_EQ(w->_background->get_scaleY(), 85);
  EXPECT_EQ(w->_shadow->get_y(), 100);
  EXPECT_EQ(w->_shadow->get_scaleX(), 200);
}

TEST_F(WindowTest, SizeIsClampedBetweenTheLimits) {
  struct Case {
    double width, height;
    std::optional<Rectangle> bounds;
    int wantWidth, wantHeight;
  };
  // The last two rows show the two limits working per axis: a width of 700 is cut to the bounds'
  // 640 while 200 stays, and 10.9 x 700.5 is raised to the minimum width of 50 and cut to the
  // height of 480. Negative sizes lose their sign.
  const Case cases[] = {
      {400, 300, std::nullopt, 400, 300},
      {20, 10, std::nullopt, 50, 30},        // the minimum
      {-200, -100, std::nullopt, 200, 100},  // absolute values
      {700, 200, Rectangle{0, 0, 640, 480}, 640, 200},
      {10.9, 700.5, Rectangle{0, 0, 640, 480}, 50, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    auto w = std::make_shared<TestWindow>("Win", nullptr, 100, 100, true, c.bounds, true);
    w->resize(c.width, c.height);
    EXPECT_EQ(w->get_windowWidth(), c.wantWidth);
    EXPECT_EQ(w->get_windowHeight(), c.wantHeight);
  }
}

TEST_F(WindowTest, PositionIsKeptInsideTheBoundsLowerLimitFirst) {
  // The requested width of 700 is cut to the bounds' 640 at construction, so x = 0 is the only
  // horizontal position that fits in the steps below.
  auto w = std::make_shared<TestWindow>("Win", nullptr, 700, 200, true, Rectangle{0, 0, 640, 480}, true);
  EXPECT_EQ(w->maxSize->x, 640);
  EXPECT_EQ(w->maxSize->y, 480);
  struct Case {
    double x, y, wantX, wantY;
  };
  // The largest position is the bounds' far edge less the window's size: 640 - 640 = 0 for x and
  // 480 - 200 = 280 for y. So (100, 400) becomes (0, 280), negative positions rise to 0, and (0,
  // 100) is kept.
  for (const Case& c : {Case{100, 400, 0, 280}, Case{-30, -40, 0, 0}, Case{0, 100, 0, 100}}) {
    w->reposition(c.x, c.y);
    EXPECT_EQ(w->get_x(), c.wantX);
    EXPECT_EQ(w->get_y(), c.wantY);
  }
  // Bounds narrower than the window: the upper limit wins.
  w->updateBounds(Rectangle{10, 0, 100, 480});
  // New bounds do not shrink the window: maxSize.x falls to 100, yet the position is still worked
  // out with the width of 640. The upper limit of 10 + 100 - 640 = -530 lies below the lower limit
  // of 10 and is applied last, so it decides.
  w->bound();
  EXPECT_EQ(w->get_x(), 10 + 100 - 640);
  EXPECT_EQ(w->maxSize->x, 100);
}

TEST_F(WindowTest, TitleBarDragsAndHandleResizesWithoutAJump) {
  auto w = std::make_shared<TestWindow>("Win", nullptr, 200, 100, true, std::nullopt, true);
  w->reposition(50, 60);
  root->addChild(w);
  frame();  // on the stage: the pointer listeners go on

  move(60, 65);  // over the title bar
  EXPECT_TRUE(w->_overHeader);
  EXPECT_FALSE(w->_overHandle);
  // The press lands 10 right and 5 below the window's corner at (50, 60), and the drag keeps that
  // offset. A pointer at (80, 95) therefore puts the corner at (70, 90), and one at x = 400 puts
  // it at 390.
  press(60, 65);
  move(80, 95);
  EXPECT_EQ(w->get_x(), 70);
  EXPECT_EQ(w->get_y(), 90);
  move(400, 300);  // the drag goes on outside the window
  EXPECT_EQ(w->get_x(), 390);
  release(400, 300);
  // After the release the pointer no longer carries the window, so x stays at 390.
  move(500, 300);
  EXPECT_EQ(w->get_x(), 390);

  // The handle's corner is at (590, 390) now; press 3 pixels inside it.
  move(587, 387);
  EXPECT_TRUE(w->_overHandle);
  press(587, 387);
  // Resizing follows the distance moved since the press, not the pointer's raw position: 10 right
  // and 5 down turn 200 x 100 into 210 x 105. Without the kept offset the window would jump by the
  // few pixels between the press and its corner. Only the size changes; x remains 390.
  move(597, 392);
  EXPECT_EQ(w->get_windowWidth(), 210);
  EXPECT_EQ(w->get_windowHeight(), 105);
  release(597, 392);
  EXPECT_EQ(w->get_x(), 390);
}

TEST_F(WindowTest, AHiddenParentIgnoresThePointer) {
  auto holder = std::make_shared<scene::display::Sprite>();
  auto w = std::make_shared<TestWindow>("Win", nullptr, 200, 100, true, std::nullopt, true);
  holder->addChild(w);
  root->addChild(holder);
  // The frame runs while the parent is still visible, so the listeners are in place before it is
  // hidden. The pointer is then ignored because of the hidden parent, not because nobody listens.
  // The window's own visible flag is left alone.
  frame();
  holder->set_visible(false);
  move(10, 5);
  EXPECT_FALSE(w->_overHeader);
  press(10, 5);
  move(40, 40);
  EXPECT_EQ(w->get_x(), 0);
  EXPECT_EQ(w->get_y(), 0);
}

TEST_F(WindowTest, PressingBringsTheWindowToTheTop) {
  auto a = std::make_shared<TestWindow>("A", nullptr, 100, 50, true, std::nullopt, true);
  auto b = std::make_shared<TestWindow>("B", nullptr, 100, 50, true, std::nullopt, true);
  root->addChild(a);
  root->addChild(b);
  // Moves b out of the way, since both windows start at (0, 0) and b, added later, would lie over
  // the title bar that is pressed. The press then lifts a from child index 0 to 1, the topmost of
  // the two.
  b->reposition(300, 300);
  frame();
  move(10, 5);
  press(10, 5);
  EXPECT_EQ(root->getChildIndex(a.get()), 1);
}

TEST_F(WindowTest, WindowKindsShareTheNumbering) {
  // A closable window takes no number, so the watch made after it still gets id 0. The counter is
  // static and shared by plain, watch and tracker windows, which is why these ids need it to stand
  // at 0 when the test begins.
  auto closable = std::make_shared<TestWindow>("C", nullptr, 100, 50, true, std::nullopt, true);
  auto watch = std::make_shared<gx::system::debug::watch::Watch>("W");
  auto tracker = std::make_shared<gx::system::debug::watch::Tracker>("T");
  EXPECT_EQ(watch->get_id(), 0);
  EXPECT_EQ(tracker->get_id(), 1);
  EXPECT_EQ(Window::WINDOW_AMOUNT, 2);
  EXPECT_NE(dynamic_cast<gx::system::debug::watch::Watch*>(tracker.get()), nullptr);
  EXPECT_EQ(dynamic_cast<gx::system::debug::watch::Tracker*>(watch.get()), nullptr);
}

TEST_F(WindowTest, DestroyBeforeTheStageNeverStartsListening) {
  auto w = std::make_shared<TestWindow>("Win", nullptr, 200, 100, true, std::nullopt, true);
  // Destroying comes before the window is on the stage. The frame that would normally attach the
  // pointer listeners must then leave both the stage and the window without them.
  w->destroy();
  root->addChild(w);
  frame();
  EXPECT_FALSE(stage->hasEventListener(scene::events::MouseEvent::MOUSE_MOVE));
  EXPECT_FALSE(w->hasEventListener(scene::events::MouseEvent::MOUSE_DOWN));
  move(10, 5);  // nothing listens; nothing breaks
}

TEST_F(WindowTest, CloseDestroysButStaysInItsParent) {
  auto w = std::make_shared<TestWindow>("Win", nullptr, 200, 100, true, std::nullopt, true);
  root->addChild(w);
  frame();
  // Closing clears the window's own pointer to the button, so the test keeps a reference to check
  // that the button is still a child of the window afterwards.
  auto button = w->_closeButton;
  // A click on the close button.
  move(192, 6);
  press(192, 6);
  release(192, 6);
  EXPECT_EQ(w->_closeButton, nullptr);
  EXPECT_EQ(w->_header, nullptr);
  // Closing ends the listening and drops the parts but does not take the window out of its parent;
  // code that wants it gone from the display list has to remove it.
  EXPECT_EQ(w->get_parent(), root.get());
  EXPECT_EQ(button->get_parent(), w.get());
  EXPECT_FALSE(stage->hasEventListener(scene::events::MouseEvent::MOUSE_MOVE));
  EXPECT_FALSE(stage->hasEventListener(scene::events::MouseEvent::MOUSE_UP));
}

// The saved visibility of windows that cannot be closed, in the engine's "gx" slot.
class WindowSaveTest : public debug_test::DebugTest {
 protected:
  // The process id in the directory name keeps test processes that run side by side from sharing a
  // slot. The directory has to be set before the bind, which opens the slot there.
  void SetUp() override {
    DebugTest::SetUp();
    storage = std::filesystem::temp_directory_path() / ("kestrune_window_" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    save::SharedObject::setStorageDirectory(storage.string() + "/");
    ASSERT_TRUE(gx::GxG::save->bind("gx"));
    gx::GxG::save->data.getObject()->remove("windowSettings");  // an open slot outlives earlier tests
  }
  // The slot is let go before its directory is deleted. Passing an error code makes a failed
  // removal go by without an exception.
  void TearDown() override {
    gx::GxG::save->destroy();
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
    DebugTest::TearDown();
  }
  value::Value settings() const { return gx::GxG::save->data.getObject()->get("windowSettings"); }
  std::filesystem::path storage;
};

TEST_F(WindowSaveTest, MissingSettingsAreWrittenAndCoverTenWindows) {
  auto closable = std::make_shared<TestWindow>("C", nullptr, 100, 50, true, std::nullopt, true);
  EXPECT_TRUE(settings().isNull());  // a closable window neither reads nor writes
  std::vector<std::shared_ptr<TestWindow>> windows;
  // Without the closable argument these windows are numbered and use the saved list. Its ten
  // entries serve ids 0 to 9; the eleventh window has id 10, finds no entry and starts hidden.
  for (int i = 0; i < 11; ++i) windows.push_back(std::make_shared<TestWindow>("W"));
  ASSERT_NE(settings().getArray(), nullptr);
  EXPECT_EQ(settings().getArray()->size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(windows[size_t(i)]->get_visible()) << i;
  EXPECT_FALSE(windows[10]->get_visible());
  EXPECT_EQ(windows[10]->get_id(), 10);
}

TEST_F(WindowSaveTest, SavedSettingsAreReadWhenTheyAreAListOfBooleans) {
  struct Case {
    const char* name;
    value::Value saved;
    bool firstVisible, secondVisible, rewritten;
  };
  // A null entry reads as false and leaves the list valid, but a single number spoils the whole
  // list: both windows then show and the list is written anew, just as for a value that is no
  // list.
  const Case cases[] = {
      {"booleans", value::Value::array({false, true}), false, true, false},
      {"a null entry", value::Value::array({value::Value(), true}), false, true, false},
      {"a number entry", value::Value::array({1, true}), true, true, true},
      {"not a list", value::Value(std::string("yes")), true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarts the numbering so that the two windows read entries 0 and 1 in every case.
    Window::WINDOW_AMOUNT = 0;
    gx::GxG::save->data.getObject()->set("windowSettings", c.saved);
    auto first = std::make_shared<TestWindow>("A");
    auto second = std::make_shared<TestWindow>("B");
    EXPECT_EQ(first->get_visible(), c.firstVisible);
    EXPECT_EQ(second->get_visible(), c.secondVisible);
    // The saved lists hold two entries and a fresh one holds ten, so the length tells whether the
    // setting was replaced.
    EXPECT_EQ(settings().getArray()->size() == 10, c.rewritten);
  }
}

}  // namespace
