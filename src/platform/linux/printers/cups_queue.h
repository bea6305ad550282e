// TEMPORIA_LPT1=cups (the system's default printer) or cups:QUEUE: the virtual printer's sheets
// go to a print queue, each printout's sheets as one PDF job of the printout's title, on the
// queue's own paper when it names A4 or Letter, else the system's. The printer's bytes still go to
// LPT1.PRN, so nothing printed is ever only in a queue.
//
// The queue's state is the printer's: no print server, no such queue, a queue that is stopped or
// does not accept jobs is a printer that is not responding, and the print system's reason is
// kept for the user to read once the screen is given back (Notes). A job the print system refuses
// or has aborted at once is a device fault (RuntimeError); the program waits only for the print
// system to take the job, not for the printer to print it.
//
// The print system's client library (the CUPS module) and the PDF module are loaded only in
// helper processes that end with each question (platform/linux/modules/module_child.h). Without
// them the printout is in LPT1.PRN, and the notes say why it went no further.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dotmatrix/page.h"
#include "dotmatrix/paper.h"
#include "platform/linux/printers/virtual_printer.h"

namespace temporia {

// The queue a TEMPORIA_LPT1 setting names: "" for the default queue of "cups", QUEUE for
// "cups:QUEUE"; nothing for a setting of another kind.
std::optional<std::string> CupsQueueOfSetting(std::string_view setting);

// The files of the modules a job needs.
struct CupsJobModules {
  std::filesystem::path cups;
  std::filesystem::path pdf;
};

class CupsQueue : public SheetOutput {
 public:
  CupsQueue(std::string queue, dotmatrix::Paper systemPaper, CupsJobModules modules)
      : queue_(std::move(queue)), systemPaper_(systemPaper), modules_(std::move(modules)) {}

  std::uint8_t Status() override;
  void TitleJob(std::string_view title) override { title_ = title; }
  void Take(const dotmatrix::Page& page) override { sheets_.push_back(page); }
  void EndPrintout() override;
  // Each thing the user should hear of, once.
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  std::string Setting() const;
  void Note(const std::string& note);
  void NoteMissingModule(const std::string& why);

  std::string queue_;
  dotmatrix::Paper systemPaper_;
  CupsJobModules modules_;
  std::string title_;
  std::vector<dotmatrix::Page> sheets_;
  std::filesystem::path fontFile_;
  bool unavailable_ = false;  // a module could not be loaded: printouts stay in LPT1.PRN
  std::vector<std::string> notes_;
};

}  // namespace temporia
