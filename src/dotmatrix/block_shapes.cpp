#include "dotmatrix/block_shapes.h"

#include <algorithm>
#include <array>

namespace temporia::dotmatrix {

namespace {

constexpr std::uint8_t FirstShade = 176;
constexpr std::uint8_t FirstLine = 179;
constexpr std::uint8_t FirstBlock = 219;
constexpr std::uint8_t LastBlock = 223;

// The ink of the light, medium and dark shades 176-178.
constexpr std::array<double, 3> ShadeDensity = {0.25, 0.5, 0.75};

enum Stroke : std::uint8_t { None, Single, Double };

struct Arms {
  Stroke up, down, left, right;
};

// 179-218: the strokes leaving the centre of the box in each direction.
constexpr std::array<Arms, FirstBlock - FirstLine> LineArms = {{
    {Single, Single, None, None},      // 179 │
    {Single, Single, Single, None},    // 180 ┤
    {Single, Single, Double, None},    // 181 ╡
    {Double, Double, Single, None},    // 182 ╢
    {None, Double, Single, None},      // 183 ╖
    {None, Single, Double, None},      // 184 ╕
    {Double, Double, Double, None},    // 185 ╣
    {Double, Double, None, None},      // 186 ║
    {None, Double, Double, None},      // 187 ╗
    {Double, None, Double, None},      // 188 ╝
    {Double, None, Single, None},      // 189 ╜
    {Single, None, Double, None},      // 190 ╛
    {None, Single, Single, None},      // 191 ┐
    {Single, None, None, Single},      // 192 └
    {Single, None, Single, Single},    // 193 ┴
    {None, Single, Single, Single},    // 194 ┬
    {Single, Single, None, Single},    // 195 ├
    {None, None, Single, Single},      // 196 ─
    {Single, Single, Single, Single},  // 197 ┼
    {Single, Single, None, Double},    // 198 ╞
    {Double, Double, None, Single},    // 199 ╟
    {Double, None, None, Double},      // 200 ╚
    {None, Double, None, Double},      // 201 ╔
    {Double, None, Double, Double},    // 202 ╩
    {None, Double, Double, Double},    // 203 ╦
    {Double, Double, None, Double},    // 204 ╠
    {None, None, Double, Double},      // 205 ═
    {Double, Double, Double, Double},  // 206 ╬
    {Single, None, Double, Double},    // 207 ╧
    {Double, None, Single, Single},    // 208 ╨
    {None, Single, Double, Double},    // 209 ╤
    {None, Double, Single, Single},    // 210 ╥
    {Double, None, None, Single},      // 211 ╙
    {Single, None, None, Double},      // 212 ╘
    {None, Single, None, Double},      // 213 ╒
    {None, Double, None, Single},      // 214 ╓
    {Double, Double, Single, Single},  // 215 ╫
    {Single, Single, Double, Double},  // 216 ╪
    {Single, None, Single, None},      // 217 ┘
    {None, Single, None, Single},      // 218 ┌
}};

// 219-223 as fractions of the box: left, top, right, bottom.
constexpr std::array<std::array<double, 4>, LastBlock - FirstBlock + 1> Blocks = {{
    {0, 0, 1, 1},    // 219 █
    {0, 0.5, 1, 1},  // 220 ▄
    {0, 0, 0.5, 1},  // 221 ▌
    {0.5, 0, 1, 1},  // 222 ▐
    {0, 0, 1, 0.5},  // 223 ▀
}};

// A dot is larger than the step between two dots, so the ink of a character reaches a little
// past the right and lower edges of its box into the next one; neighbouring blocks and strokes
// drawn that way leave no hairline between them.
constexpr double Bleed = 1;

// One dot of the head: a horizontal stroke is a row of dots 1/72 in high, a vertical one a
// column of dots as wide. The two lines of a double stroke lie about two dots either side of
// the centre, far enough apart to show the paper between them.
struct Pen {
  double horizontalThickness;
  double verticalThickness;
  double horizontalGap;  // from the centre to each line of a double horizontal stroke
  double verticalGap;
};

Pen PenFor(const Box& box) {
  return {box.height / 12, box.width / 7, box.height / 8, box.width / 5};
}

// An arm seen from the centre of the box: its own stroke, the stroke opposite it, and the
// perpendicular strokes before it (up or left) and after it (down or right).
struct ArmFrame {
  Stroke own, opposite, before, after;
  double gap;               // from the centre to each line of this arm when double
  double perpendicularGap;  // the same for the perpendicular arms
  double perpendicularThickness;
};

enum class Direction { Up, Down, Left, Right };

ArmFrame FrameOf(const Arms& arms, Direction direction, const Pen& pen) {
  const bool horizontal = direction == Direction::Left || direction == Direction::Right;
  const bool forward = direction == Direction::Right || direction == Direction::Down;
  const Stroke backward = horizontal ? arms.left : arms.up;
  const Stroke onward = horizontal ? arms.right : arms.down;
  return {forward ? onward : backward,
          forward ? backward : onward,
          horizontal ? arms.up : arms.left,
          horizontal ? arms.down : arms.right,
          horizontal ? pen.horizontalGap : pen.verticalGap,
          horizontal ? pen.verticalGap : pen.horizontalGap,
          horizontal ? pen.verticalThickness : pen.horizontalThickness};
}

double Offset(Stroke s, double gap) {
  return s == Double ? gap : 0;
}

// Where the line of a single arm starts, measured from the centre towards the edge: straight
// on through a crossing, at the near line of a tee, at the far line of a corner.
double SingleLineStart(const ArmFrame& f) {
  if (f.opposite != None || (f.before == None && f.after == None)) return 0;
  const double width =
      std::max(Offset(f.before, f.perpendicularGap), Offset(f.after, f.perpendicularGap));
  return f.before != None && f.after != None ? width : -width;
}

// The same for the line of a double arm on one side (-1 before, +1 after): it stops at the
// perpendicular arm on its own side, or else reaches the far line of the other one.
double DoubleLineStart(const ArmFrame& f, int side) {
  const Stroke own = side < 0 ? f.before : f.after;
  const Stroke other = side < 0 ? f.after : f.before;
  return own != None ? Offset(own, f.perpendicularGap) : -Offset(other, f.perpendicularGap);
}

// One line of an arm, from start (measured from the centre) to the edge, across off the centre.
void DrawArmLine(cairo_t* cr, const Box& box, const Pen& pen, Direction direction, double start,
                 double across) {
  const double cx = box.x + box.width / 2;
  const double cy = box.y + box.height / 2;
  const double h = pen.horizontalThickness;
  const double v = pen.verticalThickness;
  switch (direction) {
    case Direction::Right:
      cairo_rectangle(cr, cx + start, cy + across - h / 2, box.x + box.width + Bleed - cx - start,
                      h);
      break;
    case Direction::Left:
      cairo_rectangle(cr, box.x, cy + across - h / 2, cx - start - box.x, h);
      break;
    case Direction::Down:
      cairo_rectangle(cr, cx + across - v / 2, cy + start, v,
                      box.y + box.height + Bleed - cy - start);
      break;
    case Direction::Up:
      cairo_rectangle(cr, cx + across - v / 2, box.y, v, cy - start - box.y);
      break;
  }
}

void DrawArm(cairo_t* cr, const Box& box, const Arms& arms, Direction direction) {
  const Pen pen = PenFor(box);
  const ArmFrame frame = FrameOf(arms, direction, pen);
  // Each line runs on into the perpendicular line it meets, so that corners come out square.
  const double overlap = frame.perpendicularThickness / 2;
  if (frame.own == Double) {
    DrawArmLine(cr, box, pen, direction, DoubleLineStart(frame, -1) - overlap, -frame.gap);
    DrawArmLine(cr, box, pen, direction, DoubleLineStart(frame, 1) - overlap, frame.gap);
  } else {
    DrawArmLine(cr, box, pen, direction, SingleLineStart(frame) - overlap, 0);
  }
}

void DrawLines(cairo_t* cr, const Box& box, const Arms& arms) {
  if (arms.up != None) DrawArm(cr, box, arms, Direction::Up);
  if (arms.down != None) DrawArm(cr, box, arms, Direction::Down);
  if (arms.left != None) DrawArm(cr, box, arms, Direction::Left);
  if (arms.right != None) DrawArm(cr, box, arms, Direction::Right);
  cairo_fill(cr);
}

void DrawBlock(cairo_t* cr, const Box& box, const std::array<double, 4>& part) {
  const double rightBleed = part[2] == 1 ? Bleed : 0;
  const double bottomBleed = part[3] == 1 ? Bleed : 0;
  cairo_rectangle(cr, box.x + part[0] * box.width, box.y + part[1] * box.height,
                  (part[2] - part[0]) * box.width + rightBleed,
                  (part[3] - part[1]) * box.height + bottomBleed);
  cairo_fill(cr);
}

void DrawShade(cairo_t* cr, const Box& box, double density) {
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, density);
  cairo_restore(cr);
}

}  // namespace

bool IsShape(std::uint8_t code) {
  return code >= FirstShade && code <= LastBlock;
}

void DrawShape(cairo_t* cr, std::uint8_t code, const Box& box) {
  if (code < FirstLine)
    DrawShade(cr, box, ShadeDensity[code - FirstShade]);
  else if (code < FirstBlock)
    DrawLines(cr, box, LineArms[code - FirstLine]);
  else
    DrawBlock(cr, box, Blocks[code - FirstBlock]);
}

}  // namespace temporia::dotmatrix
