/*
 * Checks what Flush tells the terminal to draw. A test writes cells straight into Page and sets
 * cursor and size by calls; Flush then returns a plan of what differs from the flush before. On a
 * terminal of 24 rows one of the page's 25 is hidden, and ViewTop, 1 or 2, says which page row
 * comes first. The buffer keeps its state between flushes, so the order of the steps matters.
 */
#include "platform/linux/terminal/display_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace temporia {
namespace {

constexpr std::uint8_t FrameAttribute = 0x70, BoxAttribute = 0x1F;

// Both ends are included and count from 1: columns 58 to 78 by rows 19 to 25 are 21 x 7 = 147
// cells.
void Fill(DisplayBuffer& buffer, int left, int top, int right, int bottom, char code,
          std::uint8_t attribute) {
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      buffer.Page()[CellOffset(column, row)] = static_cast<std::uint8_t>(code);
      buffer.Page()[CellOffset(column, row) + 1] = attribute;
    }
}

DisplayBuffer Flushed(int columns, int rows) {
  DisplayBuffer buffer;
  buffer.Resize(columns, rows);
  Fill(buffer, 1, 1, 80, 25, '\xCD', FrameAttribute);
  // A hidden cursor does not pull the view, and the flush after it leaves later plans with only
  // the changes a test makes itself.
  buffer.SetCursorShape(CursorShape::Hidden);
  buffer.Flush();
  return buffer;
}

TEST(DisplayBuffer, OnlyWhatChangedReachesTheTerminal) {
  DisplayBuffer buffer;
  FlushPlan first = buffer.Flush();
  EXPECT_TRUE(first.redrawAll);
  EXPECT_EQ(first.cells.size(), 80u * 25u);

  FlushPlan idle = buffer.Flush();
  EXPECT_FALSE(idle.changed);
  EXPECT_FALSE(idle.redrawAll);
  EXPECT_TRUE(idle.cells.empty());

  // One cell gets a new code and the other a new attribute; either byte alone is enough to send
  // the cell.
  buffer.Page()[CellOffset(7, 3)] = 'x';
  buffer.Page()[CellOffset(9, 3) + 1] = 0x1E;
  const FlushPlan cells = buffer.Flush();
  EXPECT_TRUE(cells.changed);
  ASSERT_EQ(cells.cells.size(), 2u);
  EXPECT_EQ(cells.cells[0].column, 7);
  EXPECT_EQ(cells.cells[0].row, 3);
  EXPECT_EQ(cells.cells[0].code, 'x');
  EXPECT_EQ(cells.cells[1].attribute, 0x1E);

  buffer.PlaceCursor(12, 20);
  const FlushPlan cursor = buffer.Flush();
  EXPECT_TRUE(cursor.changed);
  EXPECT_TRUE(cursor.cells.empty());
  EXPECT_EQ(cursor.cursorColumn, 12);
  EXPECT_EQ(cursor.cursorRow, 20);
  EXPECT_EQ(cursor.cursorShape, CursorShape::Normal);

  buffer.Resize(100, 40);
  const FlushPlan resized = buffer.Flush();
  EXPECT_TRUE(resized.redrawAll);
  // The page stays 80 by 25 on a larger terminal, so a full redraw is still 2000 cells.
  EXPECT_EQ(resized.cells.size(), 80u * 25u);
}

TEST(DisplayBuffer, SmallerThan80By24IsTooSmall) {
  const struct {
    int columns, rows;
    bool tooSmall;
  } sizes[] = {{80, 25, false}, {80, 24, false}, {132, 50, false},
               {79, 25, true},  {80, 23, true},  {40, 10, true}};
  for (const auto& size : sizes) {
    DisplayBuffer buffer;
    buffer.Resize(size.columns, size.rows);
    const FlushPlan plan = buffer.Flush();
    EXPECT_EQ(plan.tooSmall, size.tooSmall) << size.columns << " x " << size.rows;
    // A first flush otherwise draws cells, so an empty list here comes from the size alone.
    EXPECT_EQ(plan.cells.empty(), size.tooSmall) << size.columns << " x " << size.rows;
  }
}

// What the screens do, one step after another, and the page row that the first of the terminal's
// 24 rows shows afterwards.
TEST(DisplayBuffer, TwentyFourRowsFollowWhatTheUserWorksOn) {
  DisplayBuffer buffer = Flushed(80, 24);
  EXPECT_EQ(buffer.ViewTop(), 1);
  const struct {
    const char* step;
    void (*act)(DisplayBuffer&);
    int viewTop;
  } steps[] = {
      {"the clock ticks", [](DisplayBuffer& b) { Fill(b, 17, 1, 57, 1, '1', FrameAttribute); }, 1},
      {"a box reaches row 25",
       [](DisplayBuffer& b) { Fill(b, 58, 19, 78, 25, '\xCD', BoxAttribute); }, 2},
      {"the clock ticks", [](DisplayBuffer& b) { Fill(b, 17, 1, 57, 1, '2', FrameAttribute); }, 2},
      {"the cursor moves inside the box",
       [](DisplayBuffer& b) {
         // Row 22 is in sight from either top, 1 to 24 or 2 to 25, so the view has no cause to
         // move.
         b.SetCursorShape(CursorShape::Normal);
         b.PlaceCursor(60, 22);
       },
       2},
      {"a pop-up over rows 1 to 24",
       [](DisplayBuffer& b) { Fill(b, 2, 1, 78, 24, 'h', BoxAttribute); }, 1},
      {"the pop-up closes", [](DisplayBuffer& b) { Fill(b, 2, 1, 78, 24, ' ', FrameAttribute); },
       1},
      {"the cursor on row 25", [](DisplayBuffer& b) { b.PlaceCursor(60, 25); }, 2},
      {"the cursor on row 1", [](DisplayBuffer& b) { b.PlaceCursor(60, 1); }, 1},
      {"the box redrawn", [](DisplayBuffer& b) { Fill(b, 58, 19, 78, 25, '#', BoxAttribute); }, 2},
      {"the box cleared and the frame line drawn again",
       [](DisplayBuffer& b) { Fill(b, 58, 4, 78, 25, '\xCD', FrameAttribute); }, 1},
      {"a hidden cursor on row 25",
       [](DisplayBuffer& b) {
         b.SetCursorShape(CursorShape::Hidden);
         b.PlaceCursor(80, 25);
       },
       1},
  };
  for (const auto& step : steps) {
    step.act(buffer);
    // Each step is flushed by itself, or its changes would be judged together with the next one's.
    buffer.Flush();
    EXPECT_EQ(buffer.ViewTop(), step.viewTop) << step.step;
  }
}

TEST(DisplayBuffer, AViewThatMovesRedrawsItsRowsAndPlacesTheCursorOnThem) {
  DisplayBuffer buffer = Flushed(80, 24);
  Fill(buffer, 58, 19, 78, 25, '\xBC', BoxAttribute);
  buffer.SetCursorShape(CursorShape::Normal);
  buffer.PlaceCursor(60, 22);
  const FlushPlan plan = buffer.Flush();
  EXPECT_TRUE(plan.redrawAll);
  ASSERT_EQ(plan.cells.size(), 80u * 24u);
  const CellUpdate& last = plan.cells.back();
  EXPECT_EQ(last.row, 24);
  EXPECT_EQ(last.column, 80);
  // Index 23 * 80 + 57 is the terminal's row 24, column 58: the box's lower left corner, on page
  // row 25.
  const CellUpdate& boxCorner = plan.cells[23 * 80 + 57];
  EXPECT_EQ(boxCorner.code, 0xBC);
  EXPECT_EQ(boxCorner.attribute, BoxAttribute);
  // Rows in a plan are the terminal's: page row 22 with the view at 2 is 22 - 1 = 21.
  EXPECT_EQ(plan.cursorRow, 21);
  EXPECT_EQ(plan.cursorShape, CursorShape::Normal);

  // Row 1 is out of sight: its changes send nothing, a cursor there takes the view back.
  Fill(buffer, 17, 1, 57, 1, '9', FrameAttribute);
  EXPECT_TRUE(buffer.Flush().cells.empty());
  buffer.PlaceCursor(5, 1);
  const FlushPlan back = buffer.Flush();
  EXPECT_TRUE(back.redrawAll);
  EXPECT_EQ(back.cursorRow, 1);
  // Cell 16 is row 1, column 17, where the fill began: what changed out of sight is drawn once the
  // row is back.
  EXPECT_EQ(back.cells[16].code, '9');
}

TEST(DisplayBuffer, TwentyFiveRowsShowThePageWhole) {
  DisplayBuffer buffer = Flushed(80, 25);
  Fill(buffer, 58, 19, 78, 25, '\xCD', BoxAttribute);
  buffer.PlaceCursor(60, 25);
  buffer.SetCursorShape(CursorShape::Normal);
  const FlushPlan plan = buffer.Flush();
  EXPECT_EQ(buffer.ViewTop(), 1);
  EXPECT_FALSE(plan.redrawAll);
  EXPECT_EQ(plan.cursorRow, 25);
  // The page already held the same code here, so all 147 cells are sent for their attribute alone.
  EXPECT_EQ(plan.cells.size(), 21u * 7u);
}

}  // namespace
}  // namespace temporia
