#include "platform/linux/printers/pdf_sheet_files.h"

#include <cstdint>
#include <optional>

#include "platform/dos_errors.h"
#include "platform/linux/modules/module.h"
#include "platform/linux/modules/module_child.h"
#include "platform/linux/modules/module_entries.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

// A sheet takes a fraction of a second; a disk that stalls longer is a fault.
constexpr int SaveLimitMs = 30000;

enum Field : std::size_t { Outcome, Detail, NextNumber, FontFile, FieldCount };
constexpr char Saved[] = "saved", NoModule[] = "no module", Failed[] = "failed";

ChildAnswer SaveInChild(const std::filesystem::path& module, const dotmatrix::Page& page,
                        dotmatrix::PageFiles files, std::filesystem::path fontFile) {
  Module pdf(module);
  const auto save = pdf.Find<PdfEntry>(PdfEntryName);
  if (save == nullptr) return {NoModule, pdf.Failure(), "", ""};
  std::filesystem::path saved;
  std::string error;
  if (!save(page, files, fontFile, saved, error)) return {Failed, error, "", ""};
  return {Saved, saved.string(), std::to_string(files.nextNumber), fontFile.string()};
}

}  // namespace

void PdfSheetFiles::Take(const dotmatrix::Page& page) {
  if (!failure_.empty()) return;
  std::string trouble;
  const std::optional<ChildAnswer> answer = AnswerFromChild(
      [&] { return SaveInChild(module_, page, files_, fontFile_); }, SaveLimitMs, trouble);
  if (!answer || answer->size() != FieldCount)
    throw RuntimeError(DeviceWriteFault, "LPT1: the sheet's PDF: " + trouble);
  const ChildAnswer& got = *answer;
  if (got[Outcome] == NoModule) {
    failure_ = got[Detail];
    return;
  }
  if (got[Outcome] != Saved) throw RuntimeError(DeviceWriteFault, "LPT1: " + got[Detail]);
  files_.nextNumber = std::stoull(got[NextNumber]);
  fontFile_ = got[FontFile];
  if (saved_) saved_(got[Detail]);
}

}  // namespace temporia
