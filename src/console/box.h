// A box on the screen, named by its frame: the columns of its left and right edges and the rows
// of its top and bottom. What is drawn inside it, the rows and columns within the frame, comes
// from the box, so a screen names the places it writes to instead of counting from an edge.
#pragma once

namespace temporia {

struct Box {
  int left, top, right, bottom;  // the frame

  // The box between left and right whose inside is rows rows, the middle one on middleRow.
  static constexpr Box AroundRow(int left, int right, int middleRow, int rows) {
    return {left, middleRow - rows / 2 - 1, right, middleRow + rows / 2 + 1};
  }
  // The smallest box holding both.
  constexpr Box Spanning(const Box& other) const {
    return {Least(left, other.left), Least(top, other.top), Most(right, other.right),
            Most(bottom, other.bottom)};
  }

  constexpr int InsideLeft() const { return left + 1; }
  constexpr int InsideTop() const { return top + 1; }
  constexpr int InsideBottom() const { return bottom - 1; }
  // The columns from edge to edge.
  constexpr int Width() const { return right - left + 1; }
  // The row of the inside, counted from 1 below the top edge.
  constexpr int Row(int n) const { return top + n; }

 private:
  static constexpr int Least(int a, int b) { return a < b ? a : b; }
  static constexpr int Most(int a, int b) { return a > b ? a : b; }
};

}  // namespace temporia
