#include "platform/linux/terminal/display_buffer.h"

#include <algorithm>

namespace temporia {

namespace {

constexpr std::uint8_t BlankAttribute = 0x07;
constexpr int FirstRow = 1, LastRow = ScreenRows;

VideoPage BlankPage() {
  VideoPage page{};
  for (std::size_t i = 0; i < page.size(); i += 2) {
    page[i] = ' ';
    page[i + 1] = BlankAttribute;
  }
  return page;
}

}  // namespace

DisplayBuffer::DisplayBuffer() : page_(BlankPage()), presented_(page_) {}

void DisplayBuffer::PlaceCursor(int column, int row) {
  cursorColumn_ = column;
  cursorRow_ = row;
}

void DisplayBuffer::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  redrawAll_ = true;
}

FlushPlan DisplayBuffer::Flush() {
  FlushPlan plan;
  plan.changed = page_ != presented_ || CursorChanged();
  plan.tooSmall = !Fits();
  if (!plan.tooSmall) {
    const int viewTop = rows_ > ViewRows ? FirstRow : FollowedViewTop();
    plan.redrawAll = redrawAll_ || viewTop != viewTop_;
    viewTop_ = viewTop;
    if (plan.changed || plan.redrawAll) AddCells(plan, plan.redrawAll);
    const bool cursorShown = cursorRow_ >= viewTop_ && cursorRow_ - viewTop_ < rows_;
    plan.cursorColumn = cursorColumn_;
    plan.cursorRow = cursorRow_ - viewTop_ + 1;
    plan.cursorShape = cursorShown ? cursorShape_ : CursorShape::Hidden;
  } else {
    plan.redrawAll = redrawAll_;
  }
  redrawAll_ = false;
  presented_ = page_;
  presentedColumn_ = cursorColumn_;
  presentedRow_ = cursorRow_;
  presentedShape_ = cursorShape_;
  return plan;
}

bool DisplayBuffer::CursorChanged() const {
  return cursorColumn_ != presentedColumn_ || cursorRow_ != presentedRow_ ||
         cursorShape_ != presentedShape_;
}

bool DisplayBuffer::RowChanged(int row) const {
  const auto begin = page_.begin() + static_cast<std::ptrdiff_t>(CellOffset(1, row));
  const auto end = begin + 2 * ScreenColumns;
  return !std::equal(begin, end, presented_.begin() + (begin - page_.begin()));
}

// A row in a single colour is a frame line or blank: nothing on it that the user must see.
bool DisplayBuffer::RowIsPlain(int row) const {
  const std::uint8_t attribute = page_[CellOffset(1, row) + 1];
  for (int column = 2; column < ScreenColumns; ++column)
    if (page_[CellOffset(column, row) + 1] != attribute) return false;
  return true;
}

// The cursor on the first or last row takes the view there. Else the newest drawing decides: one
// that reaches row 25 with something on it shows rows 2 to 25, one that clears row 25 again or
// covers row 1 and more shows rows 1 to 24. A change of row 1 alone (the clock ticking) moves
// nothing.
int DisplayBuffer::FollowedViewTop() const {
  const int bottomView = LastRow - ViewRows + 1;
  if (cursorShape_ != CursorShape::Hidden && CursorChanged()) {
    if (cursorRow_ == FirstRow) return FirstRow;
    if (cursorRow_ == LastRow) return bottomView;
  }
  if (RowChanged(LastRow)) return RowIsPlain(LastRow) ? FirstRow : bottomView;
  if (RowChanged(FirstRow) && RowChanged(FirstRow + 1)) return FirstRow;
  return viewTop_;
}

void DisplayBuffer::AddCells(FlushPlan& plan, bool all) const {
  const int lastRow = std::min(LastRow, viewTop_ + rows_ - 1);
  for (int row = viewTop_; row <= lastRow; ++row)
    for (int column = 1; column <= ScreenColumns; ++column) {
      const std::size_t offset = CellOffset(column, row);
      if (all || page_[offset] != presented_[offset] || page_[offset + 1] != presented_[offset + 1])
        plan.cells.push_back({column, row - viewTop_ + 1, page_[offset], page_[offset + 1]});
    }
}

}  // namespace temporia
