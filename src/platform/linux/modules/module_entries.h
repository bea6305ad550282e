// The program's modules and the entry points each shows: the audio device backend (SDL), the PDF
// pages of the virtual printer (cairo and its fonts) and the print system's queues (libcups).
// Their libraries stay out of the program's start; platform/linux/modules/module.h loads a module
// the first time it is needed, and the printing ones are loaded only in a helper process
// (platform/linux/modules/module_child.h). Program and modules are built together, so the entries
// take the program's own types.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "dotmatrix/page.h"
#include "dotmatrix/page_files.h"
#include "dotmatrix/paper.h"
#include "platform/speaker.h"
#include "sound/tone_timeline.h"

namespace temporia {

// A print queue as the print system reports it.
struct CupsQueueState {
  std::string name;    // the queue's own name, the default queue's included
  bool ready = false;  // there, not stopped, and taking jobs
  std::string reason;  // why it is not ready, in the print system's words
  std::string paper;   // its paper by the print system's media name, when it has one
};

}  // namespace temporia

extern "C" {
// A speaker on the machine's audio device, which opens with the first tone (or stays silent when
// it cannot); the caller owns it.
temporia::Speaker* TemporiaOpenAudioDevice(const temporia::MonotonicNow& now);
// Saves the sheet as dotmatrix::SavePage does, files.nextNumber and all, its path into saved;
// false, with the reason in error, when it cannot. The text is set from fontFile; when that is
// empty, from the font the system's fonts give, whose file then goes into fontFile.
bool TemporiaSavePdfSheet(const temporia::dotmatrix::Page& page,
                          temporia::dotmatrix::PageFiles& files, std::filesystem::path& fontFile,
                          std::filesystem::path& saved, std::string& error);
// The pages as one PDF document on paper, written to path, the font as for a sheet.
bool TemporiaWritePdf(std::span<const temporia::dotmatrix::Page> pages,
                      const std::filesystem::path& path, const temporia::dotmatrix::Paper& paper,
                      std::filesystem::path& fontFile, std::string& error);

// The state of the queue of that name, or of the default queue for an empty name; true when it
// is ready.
bool TemporiaCupsQueueState(const std::string& queue, temporia::CupsQueueState& state);
// Hands the PDF file to the queue as one job of that title and returns once the print system
// has taken it; false, with the reason in reason, when it refuses the job or has aborted it.
bool TemporiaCupsPrintPdf(const std::string& queue, const std::filesystem::path& file,
                          const std::string& title, std::string& reason);
}

namespace temporia {

inline constexpr char AudioModuleFile[] = "temporia-audio.so";
inline constexpr char AudioEntryName[] = "TemporiaOpenAudioDevice";
using AudioEntry = decltype(&TemporiaOpenAudioDevice);

inline constexpr char PdfModuleFile[] = "temporia-pdf.so";
inline constexpr char PdfEntryName[] = "TemporiaSavePdfSheet";
using PdfEntry = decltype(&TemporiaSavePdfSheet);
inline constexpr char PdfDocumentEntryName[] = "TemporiaWritePdf";
using PdfDocumentEntry = decltype(&TemporiaWritePdf);

inline constexpr char CupsModuleFile[] = "temporia-cups.so";
inline constexpr char CupsStateEntryName[] = "TemporiaCupsQueueState";
using CupsStateEntry = decltype(&TemporiaCupsQueueState);
inline constexpr char CupsPrintEntryName[] = "TemporiaCupsPrintPdf";
using CupsPrintEntry = decltype(&TemporiaCupsPrintPdf);

}  // namespace temporia
