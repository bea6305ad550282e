// Pages of the virtual printer on paper: PDF documents with the text as real text in DejaVu Sans
// Mono, and PNG pictures. The block and line characters 176-223 are drawn as shapes filling
// their character boxes, so that frames printed line under line join without gaps.
//
// The PDF carries a fixed creation date: the same pages give the same bytes. A file that cannot
// be written is a failed Result (platform/result.h), DiskWriteError, whose reason names the file
// and what the system said ("cannot write out.pdf: No space left on device").
//
// The font is looked up in the system's fonts, which makes fontconfig read the cache of every
// font directory. A process that renders again and again finds the font's file once
// (TextFontFile) and then sets the text from that file alone (UseTextFontFile): the same pages,
// the same bytes, without reading the caches again.
#pragma once

#include <filesystem>
#include <span>

#include "dotmatrix/page.h"
#include "dotmatrix/paper.h"
#include "platform/result.h"

namespace temporia::dotmatrix {

inline constexpr int DefaultPngResolution = 150;

// One sheet of paper for each page, in order; no pages give one blank sheet.
[[nodiscard]] Result<> WritePdf(std::span<const Page> pages, const std::filesystem::path& path,
                                const Paper& paper = LetterPaper);
// The file the system's fonts give for the text's font; empty when there is none.
std::filesystem::path TextFontFile();
// From now on, in this process, the text comes from that file and no other font.
void UseTextFontFile(const std::filesystem::path& file);

[[nodiscard]] Result<> WritePng(const Page& page, const std::filesystem::path& path,
                                int dotsPerInch = DefaultPngResolution);

}  // namespace temporia::dotmatrix
