// The completion list: filtering and ranking, the scrolling window moved by
// the arrow keys, Enter and Escape, and closing without recursion.
#include "gx/system/debug/completion/CompletionList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../debug_support.h"
#include "scene/events/KeyboardEvent.h"

namespace {

using gx::system::debug::completion::CompletionList;
using Items = std::vector<std::string>;

constexpr int kEnter = 13, kEscape = 27, kUp = 38, kDown = 40;

class CompletionListTest : public debug_test::DebugTest {
 protected:
  // The candidates are copied into the list first, so the pointer given to setItems refers to the
  // list's own member and not to the caller's temporary.
  std::shared_ptr<CompletionList> open(int rows, const Items& candidates) {
    auto list = std::make_shared<CompletionList>(rows);
    list->originalItems = candidates;
    list->setItems(&list->originalItems);
    list->set_visible(true);
    root->addChild(list);
    return list;
  }
  void press(int code) {
    key(true, code);
    key(false, code);
  }
  static Items numbered(int n) {
    Items out;
    for (int i = 0; i < n; ++i) out.push_back("item" + std::to_string(i));
    return out;
  }
  // Reads the rows on screen, not the items behind them, so the result always has one entry per
  // row and unused rows give empty strings.
  static std::vector<std::string> labels(const CompletionList& list) {
    std::vector<std::string> out;
    for (const auto& e : list.entries) out.push_back(e->label->get_text());
    return out;
  }
  // The index is a row within the visible window, not an index into the items; -1 means no row is
  // highlighted.
  static int highlightedRow(const CompletionList& list) {
    for (size_t i = 0; i < list.entries.size(); ++i)
      if (list.entries[i]->get_selected()) return int(i);
    return -1;
  }
};

TEST_F(CompletionListTest, FilterKeepsContainingItemsAndRanksThem) {
  auto list = open(5, {"addChild", "_add", "Add", "remove", "add"});
  struct Case {
    std::optional<std::string> filter;
    Items want;
  };
  // For "add" the ranks decide: add and addChild start with it (2, shorter first), _add matches
  // after its underscore (1), and Add matches only without regard to case (0). For "ADD" all four
  // rank 0, so length orders them, and Add and add, equally long, keep their candidate order. An
  // empty or null filter leaves the candidates unsorted.
  const Case cases[] = {
      {"add", {"add", "addChild", "_add", "Add"}},
      {"ADD", {"Add", "add", "_add", "addChild"}},  // no candidate starts with it: the shorter first
      {"", {"addChild", "_add", "Add", "remove", "add"}},
      {std::nullopt, {"addChild", "_add", "Add", "remove", "add"}},
      {"rem", {"remove"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.value_or("(null)"));
    list->set_filter(c.filter);
    EXPECT_EQ(list->items, c.want);
    EXPECT_EQ(list->get_filter(), c.filter);
  }
}

TEST_F(CompletionListTest, RanksTable) {
  struct Case {
    const char* candidate;
    const char* text;
    int rank;
  };
  // Rank 2 is a case-sensitive prefix, 1 a prefix once leading underscores are skipped, and 0
  // anything else. "_x" against "_x" gives 2, so the direct prefix is tried before underscores are
  // skipped.
  for (const Case& c :
       {Case{"add", "add", 2}, Case{"__add", "add", 1}, Case{"Add", "add", 0}, Case{"_x", "_x", 2}, Case{"", "a", 0}})
    EXPECT_EQ(CompletionList::startsWithExt(c.candidate, c.text), c.rank) << c.candidate << " / " << c.text;
}

TEST_F(CompletionListTest, ArrowKeysScrollOneItemAtATime) {
  auto list = open(5, numbered(10));
  std::vector<std::optional<std::string>> reported;
  list->selectionChanged = [&](const CompletionList::Item& item) { reported.push_back(item); };
  // The selection starts at item 0 with items 0 to 4 showing. Four presses reach the bottom row;
  // the fifth selects item 5 and moves the window down by one, leaving the highlight on row 4.
  for (int i = 0; i < 5; ++i) press(kDown);
  EXPECT_EQ(labels(*list), (std::vector<std::string>{"item1", "item2", "item3", "item4", "item5"}));
  EXPECT_EQ(highlightedRow(*list), 4);
  EXPECT_EQ(reported.back(), "item5");
  // Fifteen presses in all would pass the end of ten items; the selection stops at 9 instead of
  // wrapping, and the window rests on 5 to 9.
  for (int i = 0; i < 10; ++i) press(kDown);
  EXPECT_EQ(list->selectedIndex, 9);
  EXPECT_EQ(list->lowerVisibleIndex, 5);
  EXPECT_EQ(list->upperVisibleIndex, 9);
  for (int i = 0; i < 20; ++i) press(kUp);
  EXPECT_EQ(list->selectedIndex, 0);
  EXPECT_EQ(list->lowerVisibleIndex, 0);
  EXPECT_EQ(list->upperVisibleIndex, 4);
  EXPECT_EQ(highlightedRow(*list), 0);
}

TEST_F(CompletionListTest, FewerItemsThanRowsLeaveEmptyRows) {
  auto list = open(5, numbered(3));
  EXPECT_EQ(labels(*list), (std::vector<std::string>{"item0", "item1", "item2", "", ""}));
  // The selection is bounded by the three items, not the five rows, so the fourth press changes
  // nothing and a blank row is never highlighted.
  for (int i = 0; i < 4; ++i) press(kDown);
  EXPECT_EQ(list->selectedIndex, 2);
  EXPECT_EQ(list->lowerVisibleIndex, 0);
  EXPECT_EQ(highlightedRow(*list), 2);
}

TEST_F(CompletionListTest, ScrollBarHandleShowsTheWindow) {
  auto list = open(5, numbered(10));  // a 100-pixel bar
  // Five of ten items are visible, so the handle takes 5 / 10 of the 100 pixels.
  EXPECT_EQ(list->scrollBar->handle->get_scaleY(), 50);
  EXPECT_EQ(list->scrollBar->handle->get_y(), 0);
  for (int i = 0; i < 9; ++i) press(kDown);
  // The handle's offset follows the first visible item: 5 / 10 * 100 = 50, which puts its lower
  // end exactly at the bottom of the bar.
  EXPECT_EQ(list->lowerVisibleIndex, 5);
  EXPECT_EQ(list->scrollBar->handle->get_y(), 50);
}

TEST_F(CompletionListTest, EnterReportsAndClosesEscapeCloses) {
  auto list = open(3, numbered(4));
  std::vector<CompletionList::Item> completed;
  int closed = 0;
  list->completed = [&](const CompletionList::Item& item) { completed.push_back(item); };
  list->closed = [&] { ++closed; };
  press(kDown);
  press(kEnter);
  EXPECT_EQ(completed, (std::vector<CompletionList::Item>{"item1"}));
  EXPECT_FALSE(list->get_visible());
  EXPECT_EQ(closed, 1);
  press(kEnter);  // hidden: keys do nothing
  EXPECT_EQ(completed.size(), 1u);

  // The same list can be shown again after closing, and it then reacts to keys once more.
  list->set_visible(true);
  press(kEscape);
  EXPECT_FALSE(list->get_visible());
  EXPECT_EQ(closed, 2);

  // Enter with no items reports null.
  auto empty = open(3, {});
  // Closing must also work with no closed callback set. The first list is still alive but hidden,
  // so it ignores this Enter.
  empty->closed = nullptr;
  empty->completed = [&](const CompletionList::Item& item) { completed.push_back(item); };
  press(kEnter);
  EXPECT_EQ(completed.back(), std::nullopt);
  EXPECT_FALSE(empty->get_visible());
}

TEST_F(CompletionListTest, FilteringDownToNothingClosesOnce) {
  for (const Items& candidates : {Items{}, Items{"alpha", "beta"}}) {
    auto list = open(3, candidates);
    int closed = 0;
    list->closed = [&] { ++closed; };
    // With no candidates this call may already close the list, so the list is shown again and the
    // counter zeroed before the step being measured.
    list->set_filter("a");
    list->set_visible(true);
    closed = 0;
    list->set_filter("zz");
    EXPECT_FALSE(list->get_visible());
    // Hiding the list and emptying its items must not trigger each other, or closed would be
    // reported more than once. The filter text survives the closing.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(list->items.empty());
    EXPECT_EQ(list->get_filter(), "zz");
  }
}

TEST_F(CompletionListTest, LongTextIsCutAtTheRowAndStaysCut) {
  // Eighty wide letters overflow the 150-pixel row. The label then keeps that fixed width with
  // auto-sizing off, so a later short text does not shrink it.
  auto list = open(2, {std::string(80, 'W'), "x"});
  auto& row = list->entries[0];
  EXPECT_EQ(row->label->get_width(), 150);
  row->setItem("short");
  EXPECT_EQ(row->label->get_width(), 150);
  EXPECT_EQ(row->label->get_autoSize(), scene::text::TextFieldAutoSize::NONE);
}

TEST_F(CompletionListTest, DestroyedListStopsListeningForKeys) {
  {
    auto list = open(3, numbered(4));
    EXPECT_TRUE(stage->hasEventListener(scene::events::KeyboardEvent::KEY_DOWN));
    // The root still holds the list as a child here, so it is destroy() that removes the listener,
    // not the end of the object's life.
    list->destroy();
    EXPECT_FALSE(stage->hasEventListener(scene::events::KeyboardEvent::KEY_DOWN));
  }
  {
    // Never added to the stage nor destroyed explicitly: the constructor alone starts listening,
    // and releasing the last reference must stop it. A listener left behind would be called on a
    // dead object by the key press below.
    auto list = std::make_shared<CompletionList>(2);
    EXPECT_TRUE(stage->hasEventListener(scene::events::KeyboardEvent::KEY_DOWN));
  }
  EXPECT_FALSE(stage->hasEventListener(scene::events::KeyboardEvent::KEY_DOWN));
  press(kDown);  // nothing left to call
}

}  // namespace
