// The program's modules and the entry points each shows: the audio device backend (SDL), the PDF
// pages of the virtual printer (cairo and its fonts) and the print system's queues (libcups).
// Their libraries stay out of the program's start; platform/linux/modules/module.h loads a module
// the first time it is needed, and the printing ones are loaded only in a helper process
// (platform/linux/modules/module_child.h). Program and modules are built together, so the entries
// take and give the program's own types, failures as Results (platform/result.h). The printing
// modules show them as a table under one plain name: a function of C linkage, found by its plain
// name, cannot give a C++ value back.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "dotmatrix/page.h"
#include "dotmatrix/page_files.h"
#include "dotmatrix/paper.h"
#include "platform/result.h"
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

struct PdfEntries {
  // Saves the sheet as dotmatrix::SavePage does, files.nextNumber and all, and gives its path.
  // The text is set from fontFile; when that is empty, from the font the system's fonts give,
  // whose file then goes into fontFile.
  Result<std::filesystem::path> (*saveSheet)(const dotmatrix::Page& page,
                                             dotmatrix::PageFiles& files,
                                             std::filesystem::path& fontFile);
  // The pages as one PDF document on paper, written to path, the font as for a sheet.
  Result<> (*writeDocument)(std::span<const dotmatrix::Page> pages,
                            const std::filesystem::path& path, const dotmatrix::Paper& paper,
                            std::filesystem::path& fontFile);
};

struct CupsEntries {
  // The state of the queue of that name, or of the default queue for an empty name. No print
  // server, no default queue and no such queue are a queue that is not ready, with the reason.
  CupsQueueState (*queueState)(const std::string& queue);
  // Hands the PDF file to the queue as one job of that title and returns once the print system
  // has taken it; DeviceWriteFault, with the print system's reason, when it refuses the job or
  // has aborted it.
  Result<> (*printPdf)(const std::string& queue, const std::filesystem::path& file,
                       const std::string& title);
};

}  // namespace temporia

extern "C" {
// A speaker on the machine's audio device, which opens with the first tone (or stays silent when
// it cannot); the caller owns it.
temporia::Speaker* TemporiaOpenAudioDevice(const temporia::MonotonicNow& now);
extern const temporia::PdfEntries TemporiaPdf;
extern const temporia::CupsEntries TemporiaCups;
}

namespace temporia {

inline constexpr char AudioModuleFile[] = "temporia-audio.so";
inline constexpr char AudioEntryName[] = "TemporiaOpenAudioDevice";
using AudioEntry = decltype(&TemporiaOpenAudioDevice);

inline constexpr char PdfModuleFile[] = "temporia-pdf.so";
inline constexpr char PdfEntriesName[] = "TemporiaPdf";

inline constexpr char CupsModuleFile[] = "temporia-cups.so";
inline constexpr char CupsEntriesName[] = "TemporiaCups";

}  // namespace temporia
