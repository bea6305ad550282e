/*
 * Sends collected printer pages to a print queue and reports whether that queue is ready. Each
 * query or job runs in a helper process that loads the modules, and its outcome returns as a few
 * strings, which the parent turns into a status byte, a note or an exception. A module that cannot
 * be loaded sets a flag in the queue object, after which no further helper is started. The font
 * path found by one job is kept for the next.
 */
#include "platform/linux/printers/cups_queue.h"

#include <sys/mman.h>

#include <algorithm>
#include <utility>

#include "platform/dos_errors.h"
#include "platform/linux/modules/module.h"
#include "platform/linux/modules/module_child.h"
#include "platform/linux/modules/module_entries.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

constexpr std::string_view SettingName = "cups";
// A print server on this machine or the next answers in moments; one that does not answer in
// these times is not responding, or has not taken the job.
constexpr int StateLimitMs = 10000;
constexpr int PrintLimitMs = 60000;

// What a queue that is not there, stopped or closed answers: an I/O error and a time-out.
constexpr std::uint8_t NotResponding = PrinterIoError | PrinterTimeOut;

// The last enumerator of each list counts the fields before it, 2 here and 3 below, and is the
// number AnswerFromChild insists on; a new field goes before it and into every return of the
// matching child function.
enum StateField : std::size_t { Outcome, Detail, StateFields };
enum PrintField : std::size_t { PrintOutcome, PrintDetail, FontFile, PrintFields };
constexpr char Ready[] = "ready", NotReady[] = "not ready", NoModule[] = "no module",
               Printed[] = "printed", Refused[] = "refused";

ChildAnswer StateInChild(const CupsJobModules& modules, const std::string& queue) {
  Module cups(modules.cups);
  const Result<const CupsEntries*> entries = cups.Find<const CupsEntries*>(CupsEntriesName);
  if (!entries) return {NoModule, entries.Error().reason};
  const CupsQueueState state = (*entries)->queueState(queue);
  return {state.ready ? Ready : NotReady, state.reason};
}

// The document lives in memory only, and goes with the helper process.
std::filesystem::path MemoryFile() {
  // The path names a descriptor of the process that opens it, so it is good just inside this
  // helper, while the descriptor stays open.
  const int fd = ::memfd_create("temporia-printout", MFD_CLOEXEC);
  if (fd < 0) return {};
  return "/proc/self/fd/" + std::to_string(fd);
}

ChildAnswer PrintInChild(const CupsJobModules& modules, const std::string& queue,
                         const std::vector<dotmatrix::Page>& sheets, const std::string& title,
                         const dotmatrix::Paper& systemPaper, std::filesystem::path fontFile) {
  Module cups(modules.cups), pdf(modules.pdf);
  const Result<const CupsEntries*> print = cups.Find<const CupsEntries*>(CupsEntriesName);
  const Result<const PdfEntries*> write = pdf.Find<const PdfEntries*>(PdfEntriesName);
  // Without either the job is not made; the PDF module is the one named when both are missing.
  if (!write) return {NoModule, write.Error().reason, ""};
  if (!print) return {NoModule, print.Error().reason, ""};
  const CupsQueueState queueState = (*print)->queueState(queue);
  // The queue's own paper comes first; the system's paper stands in when the media name gives
  // none.
  const dotmatrix::Paper paper = dotmatrix::PaperOfMedia(queueState.paper).value_or(systemPaper);
  const std::filesystem::path document = MemoryFile();
  if (document.empty()) return {Refused, "no memory for the document", ""};
  // fontFile is this process's copy, so a font chosen here reaches the parent as the last field of
  // the answer.
  if (const Result<> written = (*write)->writeDocument(sheets, document, paper, fontFile); !written)
    return {Refused, written.Error().reason, ""};
  // For the default queue the name is empty, so the job goes to the name the print system
  // reported, if it gave one.
  if (const Result<> printed =
          (*print)->printPdf(queueState.name.empty() ? queue : queueState.name, document, title);
      !printed)
    return {Refused, printed.Error().reason, ""};
  return {Printed, "", fontFile.string()};
}

}  // namespace

// "cups" gives an empty name, the default queue, and so does "cups:"; "cups:laser" gives "laser";
// "cupsx" gives nullopt, as no colon follows the prefix.
std::optional<std::string> CupsQueueOfSetting(std::string_view setting) {
  if (setting == SettingName) return std::string();
  if (setting.starts_with(SettingName) && setting.size() > SettingName.size() &&
      setting[SettingName.size()] == ':')
    return std::string(setting.substr(SettingName.size() + 1));
  return std::nullopt;
}

std::uint8_t CupsQueue::Status() {
  if (unavailable_) return PrinterReady;
  const Result<ChildAnswer> answer =
      AnswerFromChild([this] { return StateInChild(modules_, queue_); }, StateFields, StateLimitMs);
  if (!answer) {
    Note("the printer " + Setting() +
         " is not responding: the print system's client: " + answer.Error().reason);
    return NotResponding;
  }
  const ChildAnswer& got = *answer;
  // A missing module counts as ready, here and in later calls, with a note in place of an error
  // status.
  if (got[Outcome] == NoModule) {
    NoteMissingModule(got[Detail]);
    return PrinterReady;
  }
  if (got[Outcome] == Ready) return PrinterReady;
  Note("the printer " + Setting() + " is not responding: " + got[Detail]);
  return NotResponding;
}

void CupsQueue::EndPrintout() {
  // Both members are emptied before anything can fail, so a job that throws below leaves no sheets
  // to be printed again with the next one.
  const std::vector<dotmatrix::Page> sheets = std::exchange(sheets_, {});
  const std::string title = std::exchange(title_, {});
  if (sheets.empty() || unavailable_) return;
  // The fork carries the sheets, title and paper over in its copy of memory, so just the answer
  // has to be packed.
  const Result<ChildAnswer> answer = AnswerFromChild(
      [&] { return PrintInChild(modules_, queue_, sheets, title, systemPaper_, fontFile_); },
      PrintFields, PrintLimitMs);
  const std::string where = "LPT1: " + Setting() + ": ";
  if (!answer)
    throw RuntimeError(DeviceWriteFault,
                       where + answer.Error().reason + "; the printout is in LPT1.PRN");
  const ChildAnswer& got = *answer;
  if (got[PrintOutcome] == NoModule) return NoteMissingModule(got[PrintDetail]);
  if (got[PrintOutcome] != Printed)
    throw RuntimeError(DeviceWriteFault, where + "the job was not taken: " + got[PrintDetail] +
                                             "; the printout is in LPT1.PRN");
  // Reached after a successful job alone; handing this path to the next helper spares it the font
  // lookup.
  fontFile_ = got[FontFile];
}

std::string CupsQueue::Setting() const {
  return queue_.empty() ? std::string(SettingName) : std::string(SettingName) + ":" + queue_;
}

void CupsQueue::Note(const std::string& note) {
  // Repeated status queries can meet the same trouble many times, so an identical note is kept
  // once.
  if (std::find(notes_.begin(), notes_.end(), note) == notes_.end()) notes_.push_back(note);
}

void CupsQueue::NoteMissingModule(const std::string& why) {
  // From here on Status answers ready at once, and EndPrintout drops its sheets without starting a
  // helper.
  unavailable_ = true;
  Note("the printout is in LPT1.PRN, but it could not go to " + Setting() + ": " + why);
}

}  // namespace temporia
