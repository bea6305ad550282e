// The program's modules and the one entry point each shows: the audio device backend (SDL) and
// the PDF pages of the virtual printer (cairo and its fonts). Their libraries stay out of the
// program's start; platform/linux/modules/module.h loads a module the first time it is needed.
// Program and modules are built together, so the entries take the program's own types.
#pragma once

#include <filesystem>
#include <string>

#include "dotmatrix/page.h"
#include "dotmatrix/page_files.h"
#include "platform/speaker.h"
#include "sound/tone_timeline.h"

extern "C" {
// A speaker on the machine's audio device, which opens with the first tone (or stays silent when
// it cannot); the caller owns it.
temporia::Speaker* TemporiaOpenAudioDevice(const temporia::MonotonicNow& now);
// Saves the sheet as dotmatrix::SavePage does, files.NextNumber and all, its path into saved;
// false, with the reason in error, when it cannot.
bool TemporiaSavePdfSheet(const temporia::dotmatrix::Page& page,
                          temporia::dotmatrix::PageFiles& files, std::filesystem::path& saved,
                          std::string& error);
}

namespace temporia {

inline constexpr char AudioModuleFile[] = "temporia-audio.so";
inline constexpr char AudioEntryName[] = "TemporiaOpenAudioDevice";
using AudioEntry = decltype(&TemporiaOpenAudioDevice);

inline constexpr char PdfModuleFile[] = "temporia-pdf.so";
inline constexpr char PdfEntryName[] = "TemporiaSavePdfSheet";
using PdfEntry = decltype(&TemporiaSavePdfSheet);

}  // namespace temporia
