/*
 * Runs a popup list of suggestions with a text filter, keyboard selection and a scrolling range of
 * visible rows. set_filter picks and ranks matches from originalItems and passes them to setItems,
 * which resets the selection and the visible range. Key presses come from the stage and count only
 * while the list is visible. updateEntries then brings labels, highlight and scroll bar in line
 * with selectedIndex and lowerVisibleIndex. close hides the list and resets the filter, which can
 * lead back into setItems, so the order of steps matters in those methods.
 */
#include "gx/system/debug/completion/CompletionList.h"

#include <algorithm>

#include "gx/system/debug/DebuggerUtil.h"
#include "scene/Lib.h"
#include "scene/events/KeyboardEvent.h"

namespace gx::system::debug::completion {

using scene::display::Bitmap;
using scene::display::BitmapData;

namespace {

// Bytes outside A to Z pass unchanged, so multi-byte UTF-8 text stays intact and accented letters
// match only in the same case.
std::string lowerAsciiLetters(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A prefix longer than s simply compares unequal, since compare stops at the end of s.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

CompletionListScrollBar::CompletionListScrollBar(int x, int y, int width, int height) : _height(height) {
  set_x(x);
  set_y(y);
  addChild(std::make_shared<Bitmap>(std::make_shared<BitmapData>(width, height, true, 0xFF444444)));
  handle = std::make_shared<Bitmap>(std::make_shared<BitmapData>(width, 1, true, 0xFF222222));
  addChild(handle);
}

void CompletionListScrollBar::updateHandle(int lower, int itemCount, int rowCount) {
  const double h = _height;
  if (itemCount <= 0) {  // nothing to scroll through: the handle fills the bar
    handle->set_scaleY(h);
    handle->set_y(0);
    return;
  }
  // The handle's image is one pixel high, so its scale equals its height. A bar 100 high with 20
  // items and 5 rows gives 100 / 20 * 5 = 25, and lower 10 puts the handle at y 50.
  handle->set_scaleY(std::min(h / itemCount * rowCount, h));
  handle->set_y(h / itemCount * lower);
  handle->set_y(std::min(std::max(handle->get_y(), 0.0), h - handle->get_scaleY()));
}

CompletionListEntry::CompletionListEntry() {
  initBitmapDatas();
  background = std::make_shared<Bitmap>();
  addChild(background);
  background->set_bitmapData(normalBitmapData);
  label = DebuggerUtil::createTextField();
  label->set_x(4);
  addChild(label);
}

void CompletionListEntry::initBitmapDatas() {
  if (!normalBitmapData) normalBitmapData = std::make_shared<BitmapData>(WIDTH, HEIGHT, true, 0xFF5F5F5F);
  if (!highlightBitmapData) highlightBitmapData = std::make_shared<BitmapData>(WIDTH, HEIGHT, true, 0xFF6D6D6D);
}

void CompletionListEntry::setItem(const std::string& text) {
  label->set_text(text);
  if (label->get_width() > WIDTH) {
    // Auto-size off first, or the field would grow back to its text.
    label->set_autoSize(scene::text::TextFieldAutoSize::NONE);
    label->set_width(WIDTH);
  }
}

bool CompletionListEntry::set_selected(bool value) {
  if (value != _selected) {
    background->set_bitmapData(value ? highlightBitmapData : normalBitmapData);
    _selected = value;
  }
  return value;
}

CompletionList::CompletionList(int rows) : _rows(std::max(1, rows)) {
  set_visible(false);
  upperVisibleIndex = _rows - 1;
  actualHeight = _rows * CompletionListEntry::HEIGHT;
  createPopupEntries(_rows);
  createScrollBar();
  updateSelectedItem();
  auto root = scene::Lib::get_current();
  // Without a stage at construction no key listener is added, and no later step adds one.
  if (scene::display::Stage* stage = root ? root->get_stage() : nullptr) {
    _keyStage = stage->weak_from_this();
    _keyListener = stage->addEventListener(scene::events::KeyboardEvent::KEY_DOWN,
                                           [this](scene::events::Event& e) { onKeyDown(e); });
  }
}

CompletionList::~CompletionList() { destroy(); }

void CompletionList::destroy() {
  // The weak pointer is cleared after the first call, so a second one, such as the destructor's,
  // finds no stage and removes nothing.
  if (auto stage = _keyStage.lock()) stage->removeEventListener(scene::events::KeyboardEvent::KEY_DOWN, _keyListener);
  _keyStage.reset();
  _keyListener = 0;
}

void CompletionList::createPopupEntries(int count) {
  for (int i = 0; i < count; ++i) {
    auto entry = std::make_shared<CompletionListEntry>();
    entries.push_back(entry);
    addChild(entry);
    entry->set_y(CompletionListEntry::HEIGHT * i);
  }
}

void CompletionList::createScrollBar() {
  scrollBar = std::make_shared<CompletionListScrollBar>(CompletionListEntry::WIDTH, 0, 5, actualHeight);
  addChild(scrollBar);
}

void CompletionList::setItems(const std::vector<std::string>* list) {
  if (list == nullptr) return;
  std::vector<std::string> copy = *list;  // list may be `items` itself
  // Closing must come before the assignment below: it resets the filter, which can refill items
  // from originalItems through a nested setItems. Assigning afterwards leaves the list empty as
  // requested.
  if (copy.empty()) close();
  items = std::move(copy);
  selectedIndex = lowerVisibleIndex = 0;
  upperVisibleIndex = _rows - 1;
  updateEntries();
}

const CompletionList::Item& CompletionList::set_filter(const Item& text) {
  // An unchanged filter keeps the selection and the scroll position.
  if (text != _filter) {
    std::vector<std::string> filtered = filterItems(text);
    setItems(&filtered);
    // Stored last, because setItems may close the list on an empty result and so reset _filter;
    // stored earlier, the new text would be lost.
    _filter = text;
  }
  return _filter;
}

std::vector<std::string> CompletionList::filterItems(const Item& text) const {
  const std::string t = text.value_or("");
  const std::string lower = lowerAsciiLetters(t);
  std::vector<std::string> out;
  for (const std::string& item : originalItems)
    if (lowerAsciiLetters(item).find(lower) != std::string::npos) out.push_back(item);
  // sortItems returns a reference to out, so without the move the whole vector would be copied.
  return std::move(sortItems(out, t));
}

std::vector<std::string>& CompletionList::sortItems(std::vector<std::string>& list, const std::string& text) {
  if (text.empty()) return list;
  // Higher rank first, then shorter names; equal ones keep their order from originalItems. For
  // "get", getName (2) precedes _getter (1), which precedes widget (0).
  std::stable_sort(list.begin(), list.end(), [&](const std::string& a, const std::string& b) {
    const int ra = startsWithExt(a, text), rb = startsWithExt(b, text);
    if (ra != rb) return ra > rb;
    return a.size() < b.size();
  });
  return list;
}

// Case counts here, unlike in the filter: for "get", GetAll passes the filter but ranks 0.
int CompletionList::startsWithExt(const std::string& candidate, const std::string& text) {
  if (startsWith(candidate, text)) return 2;
  const size_t firstOther = candidate.find_first_not_of('_');
  const std::string stripped = firstOther == std::string::npos ? std::string() : candidate.substr(firstOther);
  if (startsWith(stripped, text)) return 1;
  return 0;
}

// For an empty list the upper limit of -1 wins, and itemAt turns that index into no item.
int CompletionList::bound(int index) const { return std::min(std::max(index, 0), int(items.size()) - 1); }

void CompletionList::updateIndices(int step) {
  selectedIndex = bound(selectedIndex + step);
  // The visible range moves only when the selection leaves it. With 5 rows and 20 items, stepping
  // down from item 4 selects 5 and shifts the range from 0..4 to 1..5.
  if (lowerVisibleIndex <= selectedIndex && selectedIndex <= upperVisibleIndex) return;
  lowerVisibleIndex = bound(lowerVisibleIndex + step);
  upperVisibleIndex = bound(upperVisibleIndex + step);
  const int count = int(items.size());
  // With an empty list all indices come to -1 and the difference of 0 equals the count, so the
  // corrections below are skipped.
  if (upperVisibleIndex - lowerVisibleIndex == count) return;
  if (lowerVisibleIndex == 0)
    upperVisibleIndex = _rows - 1;
  else if (upperVisibleIndex == count - 1)
    lowerVisibleIndex = count - _rows;
}

void CompletionList::onKeyDown(scene::events::Event& event) {
  if (!get_visible()) return;
  auto* key = dynamic_cast<scene::events::KeyboardEvent*>(&event);
  if (key == nullptr) return;
  switch (key->keyCode) {
    case 13:
      // The item is reported before closing, since the filter reset in close can replace items and
      // set selectedIndex back to 0.
      if (completed) completed(itemAt(selectedIndex));
      close();
      break;
    case 27: close(); break;
    case 38:
      updateIndices(-1);
      updateEntries();
      break;
    case 40:
      updateIndices(1);
      updateEntries();
      break;
    default: updateEntries(); break;
  }
}

void CompletionList::updateEntries() {
  updateLabels();
  updateSelectedItem();
  scrollBar->updateHandle(lowerVisibleIndex, int(items.size()), _rows);
}

void CompletionList::updateLabels() {
  // Rows past the last item get an empty text, so labels from a longer list do not linger.
  for (size_t r = 0; r < entries.size(); ++r) entries[r]->setItem(itemAt(lowerVisibleIndex + int(r)).value_or(""));
}

void CompletionList::updateSelectedItem() {
  for (auto& entry : entries) entry->set_selected(false);
  const int row = selectedIndex - lowerVisibleIndex;
  if (row >= 0 && row < int(entries.size())) entries[size_t(row)]->set_selected(true);
  // Called on every refresh, even when the selection is the same, and with no item when the list
  // is empty.
  if (selectionChanged) selectionChanged(itemAt(selectedIndex));
}

CompletionList::Item CompletionList::itemAt(int index) const {
  if (index < 0 || index >= int(items.size())) return std::nullopt;
  return items[size_t(index)];
}

void CompletionList::close() {
  // Resetting the filter may empty the list, which closes it again: once is enough.
  if (_closing) return;
  _closing = true;
  set_visible(false);
  set_filter(std::nullopt);
  _closing = false;
  // Also called when the list was already hidden, for instance after setItems receives an empty
  // list.
  if (closed) closed();
}

}  // namespace gx::system::debug::completion
