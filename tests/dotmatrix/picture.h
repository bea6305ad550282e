// Rendered sheets as the tests look at them: a PNG written by the renderer and read back, with
// positions given in printer units (across from column 0 of the print line, down from the top
// of the sheet) as the printer model places its characters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dotmatrix/page.h"

namespace temporia::dotmatrix::testing {

// A rectangle in printer units.
struct Area {
  double X, Y, Width, Height;
};

class Picture {
 public:
  Picture(const std::filesystem::path& png, int dotsPerInch);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool operator==(const Picture&) const = default;

  // Ink along a line one pixel wide at the given position, with no gap anywhere between the two
  // ends (a pixel of slack either side of the line, for antialiasing).
  bool InkAcross(double y, double fromX, double toX) const;
  bool InkDown(double x, double fromY, double toY) const;
  bool Blank(const Area& area) const;
  // The same pixels in both pictures over the area.
  bool SameAs(const Picture& other, const Area& area) const;
  // The smallest area holding all ink inside the search area, to the pixel.
  Area InkBounds(const Area& search) const;
  // Connected regions of ink (dark) or of paper (light) inside the area.
  int Regions(const Area& area, bool dark) const;

 private:
  struct Pixels {
    int Left, Top, Right, Bottom;  // Right and Bottom excluded
  };
  Pixels PixelsOf(const Area& area) const;
  int Column(double x) const;
  int Row(double y) const;
  bool Dark(int column, int row) const;
  std::uint8_t Grey(int column, int row) const { return grey_[row * width_ + column]; }

  int dotsPerInch_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> grey_;
};

// Renders the page through WritePng into directory and reads the picture back.
Picture Render(const Page& page, int dotsPerInch, const std::filesystem::path& directory);

// A temporary directory for one test, removed with everything in it afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace temporia::dotmatrix::testing
