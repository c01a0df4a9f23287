#pragma once
// The debugger's pop-up for completing a typed word: a column of rows with a
// thin scroll bar, showing a window of the candidates that contain the typed
// text (the filter), those that start with it first. Up and Down move the
// highlight, Enter reports the highlighted item and closes, Escape closes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/display/BitmapData.h"
#include "scene/display/Sprite.h"
#include "scene/text/TextField.h"

namespace gx::system::debug::completion {

class CompletionListScrollBar : public scene::display::Sprite {
 public:
  CompletionListScrollBar(int x, int y, int width, int height);

  // A handle as tall as the shown share of the items, placed at the first
  // shown item and kept inside the bar.
  void updateHandle(int lower, int itemCount, int rowCount);

  std::shared_ptr<scene::display::Bitmap> handle;

 private:
  int _height;
};

class CompletionListEntry : public scene::display::Sprite {
 public:
  static constexpr int WIDTH = 150;
  static constexpr int HEIGHT = 20;
  static inline scene::display::BitmapDataPtr normalBitmapData;
  static inline scene::display::BitmapDataPtr highlightBitmapData;

  CompletionListEntry();

  // Shows the text, cut at the row's width when it is wider.
  void setItem(const std::string& text);
  bool get_selected() const { return _selected; }
  bool set_selected(bool value);

  std::shared_ptr<scene::display::Bitmap> background;
  std::shared_ptr<scene::text::TextField> label;

 private:
  static void initBitmapDatas();
  bool _selected = false;
};

class CompletionList : public scene::display::Sprite {
 public:
  using Item = std::optional<std::string>;

  // rows: at least 1. Listens for keys on the root's stage until destroyed.
  explicit CompletionList(int rows);
  ~CompletionList() override;

  std::function<void(const Item&)> completed;
  std::function<void(const Item&)> selectionChanged;
  std::function<void()> closed;

  std::vector<std::string> items;
  std::vector<std::shared_ptr<CompletionListEntry>> entries;
  std::vector<std::string> originalItems;
  int selectedIndex = 0;
  int lowerVisibleIndex = 0;
  int upperVisibleIndex = 0;
  std::shared_ptr<CompletionListScrollBar> scrollBar;
  int actualHeight = 0;

  const Item& get_filter() const { return _filter; }
  // A new filter lists the candidates that contain it; filtering down to
  // nothing closes the list.
  const Item& set_filter(const Item& text);
  void setItems(const std::vector<std::string>* list);
  std::vector<std::string> filterItems(const Item& text) const;
  static std::vector<std::string>& sortItems(std::vector<std::string>& list, const std::string& text);
  // 2 when the candidate starts with the text, 1 when it does after its
  // leading underscores, else 0.
  static int startsWithExt(const std::string& candidate, const std::string& text);
  int bound(int index) const;
  void updateIndices(int step);
  void onKeyDown(scene::events::Event& event);
  void updateEntries();
  void updateLabels();
  void updateSelectedItem();
  // Hides the list, resets the filter and tells `closed`.
  void close();
  // Stops listening for keys.
  void destroy();

 private:
  void createPopupEntries(int count);
  void createScrollBar();
  Item itemAt(int index) const;

  Item _filter;
  int _rows;
  bool _closing = false;
  std::weak_ptr<scene::display::DisplayObject> _keyStage;
  scene::events::ListenerId _keyListener = 0;
};

}  // namespace gx::system::debug::completion
