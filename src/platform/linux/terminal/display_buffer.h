// The video page between the program and the terminal: what the program has written, what the
// terminal shows, and the plan of what to send so that the terminal shows the page. It knows no
// terminal library, so its decisions are tested on their own.
//
// A terminal of 25 rows or more shows the page whole. One of 24 rows shows it through a view of
// 24 rows that follows what the user works on: rows 1 to 24, or rows 2 to 25 while something that
// needs row 25 is the newest thing on the screen (a box drawn across the frame's bottom line, the
// cursor on that row). Anything smaller gets the message that it is too small in place of the page.
#pragma once

#include <optional>
#include <vector>

#include "platform/screen.h"

namespace temporia {

inline constexpr int ViewRows = ScreenRows - 1;

enum class CursorShape { Hidden, Normal, Large };

struct CellUpdate {
  int column, row;  // on the terminal, 1-based
  std::uint8_t code, attribute;
};

struct FlushPlan {
  bool changed = false;    // the page or the cursor differ from the last flush
  bool redrawAll = false;  // the terminal is cleared and everything drawn anew
  bool tooSmall = false;   // the message stands in place of the page
  std::vector<CellUpdate> cells;
  int cursorColumn = 1, cursorRow = 1;  // on the terminal
  CursorShape cursorShape = CursorShape::Hidden;
};

class DisplayBuffer {
 public:
  DisplayBuffer();

  VideoPage& Page() { return page_; }
  void PlaceCursor(int column, int row);
  void SetCursorShape(CursorShape shape) { cursorShape_ = shape; }

  // The terminal's size, at the start and after every change of it; the next flush draws all.
  void Resize(int columns, int rows);
  bool Fits() const { return columns_ >= ScreenColumns && rows_ >= ViewRows; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The page row shown on the terminal's first row.
  int ViewTop() const { return viewTop_; }

  // What to send now; from here on the page as it stands counts as shown.
  FlushPlan Flush();

 private:
  bool CursorChanged() const;
  bool RowChanged(int row) const;
  bool RowIsPlain(int row) const;
  int FollowedViewTop() const;
  void AddCells(FlushPlan& plan, bool all) const;

  VideoPage page_;
  VideoPage presented_;
  int cursorColumn_ = 1, cursorRow_ = 1;
  CursorShape cursorShape_ = CursorShape::Normal;
  int presentedColumn_ = 0, presentedRow_ = 0;
  std::optional<CursorShape> presentedShape_;
  int columns_ = ScreenColumns, rows_ = ScreenRows;
  int viewTop_ = 1;
  bool redrawAll_ = true;
};

}  // namespace temporia
