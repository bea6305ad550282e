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

enum StateField : std::size_t { Outcome, Detail, StateFields };
enum PrintField : std::size_t { PrintOutcome, PrintDetail, FontFile, PrintFields };
constexpr char Ready[] = "ready", NotReady[] = "not ready", NoModule[] = "no module",
               Printed[] = "printed", Refused[] = "refused";

template <typename Entry>
Entry Load(Module& module, const char* name, std::string& failure) {
  const Entry entry = module.Find<Entry>(name);
  if (entry == nullptr) failure = module.Failure();
  return entry;
}

ChildAnswer StateInChild(const CupsJobModules& modules, const std::string& queue) {
  Module cups(modules.cups);
  std::string failure;
  const auto state = Load<CupsStateEntry>(cups, CupsStateEntryName, failure);
  if (state == nullptr) return {NoModule, failure};
  CupsQueueState answer;
  const bool ready = state(queue, answer);
  return {ready ? Ready : NotReady, answer.reason};
}

// The document lives in memory only, and goes with the helper process.
std::filesystem::path MemoryFile() {
  const int fd = ::memfd_create("temporia-printout", MFD_CLOEXEC);
  if (fd < 0) return {};
  return "/proc/self/fd/" + std::to_string(fd);
}

ChildAnswer PrintInChild(const CupsJobModules& modules, const std::string& queue,
                         const std::vector<dotmatrix::Page>& sheets, const std::string& title,
                         const dotmatrix::Paper& systemPaper, std::filesystem::path fontFile) {
  Module cups(modules.cups), pdf(modules.pdf);
  std::string failure;
  const auto state = Load<CupsStateEntry>(cups, CupsStateEntryName, failure);
  const auto print = Load<CupsPrintEntry>(cups, CupsPrintEntryName, failure);
  const auto write = Load<PdfDocumentEntry>(pdf, PdfDocumentEntryName, failure);
  if (state == nullptr || print == nullptr || write == nullptr) return {NoModule, failure, ""};
  CupsQueueState queueState;
  state(queue, queueState);
  const dotmatrix::Paper paper = dotmatrix::PaperOfMedia(queueState.paper).value_or(systemPaper);
  const std::filesystem::path document = MemoryFile();
  std::string reason;
  if (document.empty()) return {Refused, "no memory for the document", ""};
  if (!write(sheets, document, paper, fontFile, reason)) return {Refused, reason, ""};
  if (!print(queueState.name.empty() ? queue : queueState.name, document, title, reason))
    return {Refused, reason, ""};
  return {Printed, "", fontFile.string()};
}

}  // namespace

std::optional<std::string> CupsQueueOfSetting(std::string_view setting) {
  if (setting == SettingName) return std::string();
  if (setting.starts_with(SettingName) && setting.size() > SettingName.size() &&
      setting[SettingName.size()] == ':')
    return std::string(setting.substr(SettingName.size() + 1));
  return std::nullopt;
}

std::uint8_t CupsQueue::Status() {
  if (unavailable_) return PrinterReady;
  std::string trouble;
  const std::optional<ChildAnswer> answer =
      AnswerFromChild([this] { return StateInChild(modules_, queue_); }, StateLimitMs, trouble);
  if (!answer || answer->size() != StateFields) {
    Note("the printer " + Setting() + " is not responding: the print system's client: " + trouble);
    return NotResponding;
  }
  const ChildAnswer& got = *answer;
  if (got[Outcome] == NoModule) {
    NoteMissingModule(got[Detail]);
    return PrinterReady;
  }
  if (got[Outcome] == Ready) return PrinterReady;
  Note("the printer " + Setting() + " is not responding: " + got[Detail]);
  return NotResponding;
}

void CupsQueue::EndPrintout() {
  const std::vector<dotmatrix::Page> sheets = std::exchange(sheets_, {});
  const std::string title = std::exchange(title_, {});
  if (sheets.empty() || unavailable_) return;
  std::string trouble;
  const std::optional<ChildAnswer> answer = AnswerFromChild(
      [&] { return PrintInChild(modules_, queue_, sheets, title, systemPaper_, fontFile_); },
      PrintLimitMs, trouble);
  const std::string where = "LPT1: " + Setting() + ": ";
  if (!answer || answer->size() != PrintFields)
    throw RuntimeError(DeviceWriteFault, where + trouble + "; the printout is in LPT1.PRN");
  const ChildAnswer& got = *answer;
  if (got[PrintOutcome] == NoModule) return NoteMissingModule(got[PrintDetail]);
  if (got[PrintOutcome] != Printed)
    throw RuntimeError(DeviceWriteFault, where + "the job was not taken: " + got[PrintDetail] +
                                             "; the printout is in LPT1.PRN");
  fontFile_ = got[FontFile];
}

std::string CupsQueue::Setting() const {
  return queue_.empty() ? std::string(SettingName) : std::string(SettingName) + ":" + queue_;
}

void CupsQueue::Note(const std::string& note) {
  if (std::find(notes_.begin(), notes_.end(), note) == notes_.end()) notes_.push_back(note);
}

void CupsQueue::NoteMissingModule(const std::string& why) {
  unavailable_ = true;
  Note("the printout is in LPT1.PRN, but it could not go to " + Setting() + ": " + why);
}

}  // namespace temporia
