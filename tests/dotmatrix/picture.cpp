/*
 * Reads a rendered sheet back as grey pixels and answers questions about its ink. Render writes
 * the page as a PNG and the constructor reduces that to one byte per pixel, after which the file
 * is no longer needed. The queries turn printer units into pixels through Column and Row, and
 * those that take an area clip it to the sheet with PixelsOf. Ink is judged by a threshold in
 * Dark, while Blank and SameAs compare exact grey values. The resolution passed in must be the one
 * the PNG was written at, or positions land on the wrong pixels.
 */
#include "dotmatrix/picture.h"

#include <cairo.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "dotmatrix/page_renderer.h"

namespace temporia::dotmatrix::testing {

namespace {
constexpr std::uint8_t DarkBelow = 128;
}  // namespace

Picture::Picture(const std::filesystem::path& png, int dotsPerInch) : dotsPerInch_(dotsPerInch) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  // On failure cairo returns a surface in an error state, not null, so the status has to be asked
  // for and the surface can still be destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    throw std::runtime_error("cannot read " + png.string());
  }
  width_ = cairo_image_surface_get_width(surface);
  height_ = cairo_image_surface_get_height(surface);
  // Rows may be padded, so they are stepped by stride and not by four times the width.
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  grey_.resize(static_cast<std::size_t>(width_) * height_);
  for (int row = 0; row < height_; ++row)
    for (int column = 0; column < width_; ++column) {
      // Each pixel is a 32-bit word in the machine's byte order, so shifting finds the colours on
      // any machine; the top byte is ignored.
      const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + row * stride + 4 * column);
      const int sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
      grey_[row * width_ + column] = static_cast<std::uint8_t>(sum / 3);
    }
  cairo_surface_destroy(surface);
}

// floor keeps positions left of the sheet negative: half a pixel outside gives -1, where a plain
// cast would give column 0.
int Picture::Column(double x) const {
  return static_cast<int>(std::floor((LineStartX + x) * dotsPerInch_ / UnitsPerInchAcross));
}

int Picture::Row(double y) const {
  return static_cast<int>(std::floor(y * dotsPerInch_ / UnitsPerInchDown));
}

// Places off the sheet count as not dark, so callers may probe a neighbour beyond the edge; the
// bounds must be tested before Grey, which checks none.
bool Picture::Dark(int column, int row) const {
  return column >= 0 && row >= 0 && column < width_ && row < height_ &&
         Grey(column, row) < DarkBelow;
}

Picture::Pixels Picture::PixelsOf(const Area& area) const {
  return {std::max(0, Column(area.X)), std::max(0, Row(area.Y)),
          std::min(width_, Column(area.X + area.Width)),
          std::min(height_, Row(area.Y + area.Height))};
}

// Every column needs ink in at least one of three rows. Ends that fall in the same column leave
// nothing to test and give true.
bool Picture::InkAcross(double y, double fromX, double toX) const {
  const int row = Row(y);
  for (int column = Column(fromX); column < Column(toX); ++column)
    if (!Dark(column, row - 1) && !Dark(column, row) && !Dark(column, row + 1)) return false;
  return true;
}

bool Picture::InkDown(double x, double fromY, double toY) const {
  const int column = Column(x);
  for (int row = Row(fromY); row < Row(toY); ++row)
    if (!Dark(column - 1, row) && !Dark(column, row) && !Dark(column + 1, row)) return false;
  return true;
}

// Even a faint antialiased pixel of grey 254 makes the area not blank.
bool Picture::Blank(const Area& area) const {
  const Pixels p = PixelsOf(area);
  for (int row = p.Top; row < p.Bottom; ++row)
    for (int column = p.Left; column < p.Right; ++column)
      if (Grey(column, row) != 255) return false;
  return true;
}

// The area is clipped to this picture alone, so other must have the same size.
bool Picture::SameAs(const Picture& other, const Area& area) const {
  const Pixels p = PixelsOf(area);
  for (int row = p.Top; row < p.Bottom; ++row)
    for (int column = p.Left; column < p.Right; ++column)
      if (Grey(column, row) != other.Grey(column, row)) return false;
  return true;
}

Area Picture::InkBounds(const Area& search) const {
  const Pixels p = PixelsOf(search);
  // The bounds start inside out, so the first dark pixel sets all four: at column 5, row 7 they
  // become 5, 7, 6, 8, one pixel each way. With no ink they stay reversed and the width and height
  // come out negative or zero.
  Pixels ink{p.Right, p.Bottom, p.Left, p.Top};
  for (int row = p.Top; row < p.Bottom; ++row)
    for (int column = p.Left; column < p.Right; ++column)
      if (Dark(column, row))
        ink = {std::min(ink.Left, column), std::min(ink.Top, row), std::max(ink.Right, column + 1),
               std::max(ink.Bottom, row + 1)};
  const double across = double(UnitsPerInchAcross) / dotsPerInch_;
  const double down = double(UnitsPerInchDown) / dotsPerInch_;
  return {ink.Left * across - LineStartX, ink.Top * down, (ink.Right - ink.Left) * across,
          (ink.Bottom - ink.Top) * down};
}

// Counts regions by flood fill. Pixels join through their four sides only, so strokes touching at
// a corner stay apart, and so do parts that meet only outside the area.
int Picture::Regions(const Area& area, bool dark) const {
  const Pixels p = PixelsOf(area);
  const int w = p.Right - p.Left;
  std::vector<bool> seen(static_cast<std::size_t>(w) * (p.Bottom - p.Top));
  const auto belongs = [&](int column, int row) {
    return column >= p.Left && column < p.Right && row >= p.Top && row < p.Bottom &&
           Dark(column, row) == dark && !seen[(row - p.Top) * w + column - p.Left];
  };
  int regions = 0;
  std::vector<std::pair<int, int>> pending;
  for (int row = p.Top; row < p.Bottom; ++row)
    for (int column = p.Left; column < p.Right; ++column) {
      if (!belongs(column, row)) continue;
      ++regions;
      pending.assign(1, {column, row});
      // A pixel is marked when it is queued, not when it is taken, so it enters pending only once.
      seen[(row - p.Top) * w + column - p.Left] = true;
      while (!pending.empty()) {
        // A copy, since pop_back destroys the element.
        const auto [c, r] = pending.back();
        pending.pop_back();
        for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          if (belongs(c + dc, r + dr)) {
            seen[(r + dr - p.Top) * w + c + dc - p.Left] = true;
            pending.emplace_back(c + dc, r + dr);
          }
      }
    }
  return regions;
}

Picture Render(const Page& page, int dotsPerInch, const std::filesystem::path& directory) {
  // Each call overwrites the same file; earlier pictures keep their own pixels in memory.
  const std::filesystem::path png = directory / "rendered.png";
  WritePng(page, png, dotsPerInch).Take();
  return Picture(png, dotsPerInch);
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "temporia-XXXXXX").string();
  // mkdtemp replaces the six X's in the string itself, which is why pattern is not const and
  // becomes the path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace temporia::dotmatrix::testing
