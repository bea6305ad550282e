// A printer or a disk can keep a write waiting (a printer out of paper, a full pipe to a print
// queue, a slow network disk). These wrappers show the page before each of their calls that may,
// so that the user reads what the program says meanwhile ("Waiting for Printer Ready...",
// "Writing NoteFile ... ") rather than the screen before it.
#pragma once

#include <functional>
#include <memory>

#include "platform/host_files.h"
#include "platform/printer.h"

namespace temporia {

using ShowPage = std::function<void()>;

class ShownBeforePrinting final : public PrinterPort {
 public:
  ShownBeforePrinting(PrinterPort& port, ShowPage show) : port_(port), show_(std::move(show)) {}

  std::uint8_t PrintCharacter(std::uint8_t character) override;
  std::uint8_t Initialise() override;
  std::uint8_t Status() override;
  void WriteDevice(std::span<const std::uint8_t> bytes) override;
  void BeginPage() override { port_.BeginPage(); }
  void TitleJob(std::string_view title) override { port_.TitleJob(title); }
  void EndJob() override;

 private:
  PrinterPort& port_;
  ShowPage show_;
};

class ShownBeforeWriting final : public HostFiles {
 public:
  ShownBeforeWriting(HostFiles& files, ShowPage show) : files_(files), show_(std::move(show)) {}

  Result<std::unique_ptr<HostFile>> Open(std::string_view dosPath, FileMode mode) override;
  Result<> Remove(std::string_view dosPath) override;
  Result<> Rename(std::string_view from, std::string_view to) override;
  std::optional<FileIdentity> IdentityOf(std::string_view dosPath) override {
    return files_.IdentityOf(dosPath);
  }

 private:
  HostFiles& files_;
  ShowPage show_;
};

}  // namespace temporia
