/*
 * Saves each sheet as a PDF by calling the PDF module inside a helper process. Take runs
 * SaveInChild there and reads its answer, a list of strings, back in the calling process. Whatever
 * changes in the helper's memory is lost with it, so the next file number and the font file come
 * back in the answer and are kept for the next sheet.
 */
#include "platform/linux/printers/pdf_sheet_files.h"

#include <cstdint>

#include "platform/dos_errors.h"
#include "platform/linux/modules/module.h"
#include "platform/linux/modules/module_child.h"
#include "platform/linux/modules/module_entries.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

// A sheet takes a fraction of a second; a disk that stalls longer is a fault.
constexpr int SaveLimitMs = 30000;

// Positions in the answer: each return in SaveInChild must list its strings in this order, with ""
// for those it has no value for.
enum Field : std::size_t { Outcome, Detail, NextNumber, FontFile, FieldCount };
constexpr char Saved[] = "saved", NoModule[] = "no module", Failed[] = "failed";

ChildAnswer SaveInChild(const std::filesystem::path& module, const dotmatrix::Page& page,
                        dotmatrix::PageFiles files, std::filesystem::path fontFile) {
  Module pdf(module);
  const Result<const PdfEntries*> entries = pdf.Find<const PdfEntries*>(PdfEntriesName);
  if (!entries) return {NoModule, entries.Error().reason, "", ""};
  const Result<std::filesystem::path> saved = (*entries)->saveSheet(page, files, fontFile);
  if (!saved) return {Failed, saved.Error().reason, "", ""};
  return {Saved, saved->string(), std::to_string(files.nextNumber), fontFile.string()};
}

}  // namespace

void PdfSheetFiles::Take(const dotmatrix::Page& page) {
  if (!noModule_.empty()) return;
  const Result<ChildAnswer> answer = AnswerFromChild(
      [&] { return SaveInChild(module_, page, files_, fontFile_); }, FieldCount, SaveLimitMs);
  if (!answer)
    throw RuntimeError(DeviceWriteFault, "LPT1: the sheet's PDF: " + answer.Error().reason);
  const ChildAnswer& got = *answer;
  // A missing module is not thrown as a fault: its reason is kept, and once that is non-empty Take
  // returns at its first line.
  if (got[Outcome] == NoModule) {
    noModule_ = got[Detail];
    return;
  }
  if (got[Outcome] != Saved) throw RuntimeError(DeviceWriteFault, "LPT1: " + got[Detail]);
  files_.nextNumber = std::stoull(got[NextNumber]);
  fontFile_ = got[FontFile];
  if (saved_) saved_(got[Detail]);
}

}  // namespace temporia
