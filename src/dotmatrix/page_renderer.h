// Pages of the virtual printer on paper: PDF documents with the text as real text in DejaVu Sans
// Mono, and PNG pictures. The block and line characters 176-223 are drawn as shapes filling
// their character boxes, so that frames printed line under line join without gaps.
//
// The PDF carries a fixed creation date: the same pages give the same bytes. Failures to write
// throw std::runtime_error naming the file and what the system said.
#pragma once

#include <filesystem>
#include <span>

#include "dotmatrix/page.h"
#include "dotmatrix/paper.h"

namespace temporia::dotmatrix {

inline constexpr int DefaultPngResolution = 150;

// One sheet of paper for each page, in order; no pages give one blank sheet.
void WritePdf(std::span<const Page> pages, const std::filesystem::path& path,
              const Paper& paper = LetterPaper);
void WritePng(const Page& page, const std::filesystem::path& path,
              int dotsPerInch = DefaultPngResolution);

}  // namespace temporia::dotmatrix
