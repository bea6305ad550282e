#include "dotmatrix/page_renderer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "codepage/code_page_437.h"
#include "codepage/utf8.h"
#include "dotmatrix/block_shapes.h"
#include "platform/dos_errors.h"

namespace temporia::dotmatrix {

namespace {

// Where the 9-pin matrix puts a character in its line: capitals seven dots (7/72 in) tall on a
// baseline eight dots down, descenders in the dots below. An em of 29 units gives the capitals
// of DejaVu Sans Mono that height.
constexpr double Baseline = 24;
constexpr double TextEm = 29;
// Super- and subscript print in the upper or lower two thirds of the line.
constexpr double ScriptScale = 2.0 / 3;

constexpr char FontFamily[] = "DejaVu Sans Mono";
constexpr char Creator[] = "TEMPORIA";
// The same pages must give the same bytes, so the document is dated at the PC's clock epoch.
constexpr char CreationDate[] = "1980-01-01T00:00:00Z";
constexpr double PointsPerInch = 72;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

Failure CannotWrite(const std::filesystem::path& path, std::string_view why) {
  return {DiskWriteError, "cannot write " + path.string() + ": " + std::string(why)};
}

Result<> Checked(cairo_status_t status, const std::filesystem::path& path) {
  if (status != CAIRO_STATUS_SUCCESS) return CannotWrite(path, cairo_status_to_string(status));
  return Done{};
}

// The file cairo writes a document into. Opened and written here rather than by cairo, whose own
// files lose what the system said ("error while writing to output stream" for a missing
// directory, a full disk or a denied permission alike).
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path)
      : path_(path), file_(std::fopen(path.c_str(), "wb")), error_(file_ == nullptr ? errno : 0) {}
  ~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  Result<> Opened() const {
    if (file_ == nullptr) return CannotWrite(path_, std::strerror(error_));
    return Done{};
  }

  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto& output = *static_cast<OutputFile*>(closure);
    if (std::fwrite(data, 1, length, output.file_) == length) return CAIRO_STATUS_SUCCESS;
    if (output.error_ == 0) output.error_ = errno;
    return CAIRO_STATUS_WRITE_ERROR;
  }

  // Once cairo is done with the file, whose status it gives: the system's reason for a write that
  // failed, on the way or when the last bytes left the buffer, comes before cairo's own.
  Result<> Close(cairo_status_t status) {
    if (std::fclose(std::exchange(file_, nullptr)) != 0 && error_ == 0) error_ = errno;
    if (error_ != 0) return CannotWrite(path_, std::strerror(error_));
    return Checked(status, path_);
  }

 private:
  std::filesystem::path path_;
  std::FILE* file_;
  int error_;
};

// The glyph's shapes scale with the box, so the text does not depend on the output resolution:
// no hinting of outlines or advances.
void SelectFont(cairo_t* cr) {
  cairo_select_font_face(cr, FontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// The font's advance for an em of 1, so that a character can be stretched to its pitch.
double AdvancePerEm(cairo_t* cr) {
  constexpr double em = 1000;
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, em, em);
  cairo_set_font_matrix(cr, &matrix);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "0", &extents);
  return extents.x_advance / em;
}

Box CharacterBox(const Glyph& glyph, int dx, int dy) {
  const double height =
      glyph.level == Script::None ? CharacterHeight : CharacterHeight * ScriptScale;
  const double top = glyph.y + dy + (glyph.level == Script::Sub ? CharacterHeight - height : 0);
  return {static_cast<double>(glyph.x + dx), top, static_cast<double>(glyph.width), height};
}

void DrawText(cairo_t* cr, std::uint8_t code, const Box& box, double advancePerEm) {
  const double scale = box.height / CharacterHeight;
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, box.width / advancePerEm, TextEm * scale);
  cairo_set_font_matrix(cr, &matrix);
  cairo_move_to(cr, box.x, box.y + Baseline * scale);
  std::string text;
  AppendUtf8(text, Cp437Character(code));
  cairo_show_text(cr, text.c_str());
}

// Each pass of the head leaves the whole character again, shifted as the printer shifts it.
void DrawGlyph(cairo_t* cr, const Glyph& glyph, double advancePerEm) {
  const int strikes = glyph.doubleStrike ? 2 : 1;
  const int passes = glyph.emphasized ? 2 : 1;
  for (int strike = 0; strike < strikes; ++strike)
    for (int pass = 0; pass < passes; ++pass) {
      const Box box = CharacterBox(glyph, pass * EmphasisShift, strike * DoubleStrikeShift);
      if (IsShape(glyph.code))
        DrawShape(cr, glyph.code, box);
      else
        DrawText(cr, glyph.code, box, advancePerEm);
    }
}

// Draws in printer units onto a surface of pixelsPerInch (points for PDF), the print line centred
// on a sheet sheetWidth units wide.
void DrawPage(cairo_t* cr, const Page& page, double pixelsPerInch, double sheetWidth = PaperWidth) {
  cairo_save(cr);
  cairo_scale(cr, pixelsPerInch / UnitsPerInchAcross, pixelsPerInch / UnitsPerInchDown);
  cairo_translate(cr, (sheetWidth - LineWidth) / 2, 0);
  cairo_set_source_rgb(cr, 0, 0, 0);
  SelectFont(cr);
  const double advancePerEm = AdvancePerEm(cr);
  for (const Glyph& glyph : page.glyphs) DrawGlyph(cr, glyph, advancePerEm);
  cairo_restore(cr);
}

double SheetSize(int units, int unitsPerInch, double pixelsPerInch) {
  return units * pixelsPerInch / unitsPerInch;
}

}  // namespace

std::filesystem::path TextFontFile() {
  FcConfig* system = FcInitLoadConfigAndFonts();
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(FontFamily));
  FcConfigSubstitute(system, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(system, wanted, &result);
  FcChar8* file = nullptr;
  std::filesystem::path path;
  if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
    path = reinterpret_cast<const char*>(file);
  if (found != nullptr) FcPatternDestroy(found);
  FcPatternDestroy(wanted);
  FcConfigDestroy(system);
  return path;
}

void UseTextFontFile(const std::filesystem::path& file) {
  FcConfig* only = FcConfigCreate();
  FcConfigAppFontAddFile(only, reinterpret_cast<const FcChar8*>(file.c_str()));
  FcConfigSetCurrent(only);
  FcConfigDestroy(only);
}

Result<> WritePdf(std::span<const Page> pages, const std::filesystem::path& path,
                  const Paper& paper) {
  OutputFile output(path);
  if (Result<> opened = output.Opened(); !opened) return opened;
  Surface surface(cairo_pdf_surface_create_for_stream(&OutputFile::Write, &output,
                                                      paper.widthPoints, paper.heightPoints),
                  cairo_surface_destroy);
  if (Result<> made = Checked(cairo_surface_status(surface.get()), path); !made) return made;
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, Creator);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, CreationDate);
  Context cr(cairo_create(surface.get()), cairo_destroy);
  for (const Page& page : pages) {
    DrawPage(cr.get(), page, PointsPerInch, paper.widthPoints * UnitsPerInchAcross / PointsPerInch);
    cairo_show_page(cr.get());
  }
  cairo_surface_finish(surface.get());
  return output.Close(cairo_surface_status(surface.get()));
}

Result<> WritePng(const Page& page, const std::filesystem::path& path, int dotsPerInch) {
  const int width = std::lround(SheetSize(PaperWidth, UnitsPerInchAcross, dotsPerInch));
  const int height = std::lround(SheetSize(PaperHeight, UnitsPerInchDown, dotsPerInch));
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                  cairo_surface_destroy);
  if (Result<> made = Checked(cairo_surface_status(surface.get()), path); !made) return made;
  Context cr(cairo_create(surface.get()), cairo_destroy);
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  DrawPage(cr.get(), page, dotsPerInch);
  cairo_surface_flush(surface.get());
  OutputFile output(path);
  if (Result<> opened = output.Opened(); !opened) return opened;
  return output.Close(
      cairo_surface_write_to_png_stream(surface.get(), &OutputFile::Write, &output));
}

}  // namespace temporia::dotmatrix
