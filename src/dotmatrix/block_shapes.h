// The shade, line and block characters 176-223 of code page 437 as filled shapes on a cairo
// context. A font draws these a little short of its cell or not at all; the printer's own
// characters run to the edges of their boxes, so a frame printed from them is unbroken.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace temporia::dotmatrix {

struct Box {
  double x;
  double y;
  double width;
  double height;
};

bool IsShape(std::uint8_t code);
// Draws code, one of the shapes, to fill box in the current source colour.
void DrawShape(cairo_t* cr, std::uint8_t code, const Box& box);

}  // namespace temporia::dotmatrix
