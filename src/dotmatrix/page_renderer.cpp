#include "dotmatrix/page_renderer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "codepage/code_page_437.h"
#include "codepage/utf8.h"
#include "dotmatrix/block_shapes.h"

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

void Check(cairo_status_t status, const std::filesystem::path& path) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path.string() + ": " +
                             cairo_status_to_string(status));
}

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

void WritePdf(std::span<const Page> pages, const std::filesystem::path& path, const Paper& paper) {
  Surface surface(cairo_pdf_surface_create(path.c_str(), paper.widthPoints, paper.heightPoints),
                  cairo_surface_destroy);
  Check(cairo_surface_status(surface.get()), path);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, Creator);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, CreationDate);
  Context cr(cairo_create(surface.get()), cairo_destroy);
  for (const Page& page : pages) {
    DrawPage(cr.get(), page, PointsPerInch, paper.widthPoints * UnitsPerInchAcross / PointsPerInch);
    cairo_show_page(cr.get());
  }
  cairo_surface_finish(surface.get());
  Check(cairo_surface_status(surface.get()), path);
}

void WritePng(const Page& page, const std::filesystem::path& path, int dotsPerInch) {
  const int width = std::lround(SheetSize(PaperWidth, UnitsPerInchAcross, dotsPerInch));
  const int height = std::lround(SheetSize(PaperHeight, UnitsPerInchDown, dotsPerInch));
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                  cairo_surface_destroy);
  Check(cairo_surface_status(surface.get()), path);
  Context cr(cairo_create(surface.get()), cairo_destroy);
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  DrawPage(cr.get(), page, dotsPerInch);
  cairo_surface_flush(surface.get());
  Check(cairo_surface_write_to_png(surface.get(), path.c_str()), path);
}

}  // namespace temporia::dotmatrix
