/*
 * Wrappers that run a show callback and then hand the call on to the printer port, file or file
 * system behind them. The printer calls here show first, status queries included; of the file
 * calls, only writes, flushes and renames do. An opened file comes back wrapped, so its later
 * writes show too. Results pass through unchanged.
 */
#include "platform/linux/printers/shown_before_blocking.h"

namespace temporia {

namespace {

class ShownFile final : public HostFile {
 public:
  ShownFile(std::unique_ptr<HostFile> file, const ShowPage& show)
      : file_(std::move(file)), show_(show) {}

  std::size_t Read(std::span<std::uint8_t> into) override { return file_->Read(into); }
  void Write(std::span<const std::uint8_t> bytes) override {
    // Shown before the call, so the callback has run even if the write stalls or throws.
    show_();
    file_->Write(bytes);
  }
  void Seek(std::uint64_t offset) override { file_->Seek(offset); }
  void SkipHole() override { file_->SkipHole(); }
  std::uint64_t Size() override { return file_->Size(); }
  void Flush() override {
    show_();
    file_->Flush();
  }
  Result<> Truncate(std::uint64_t size) override { return file_->Truncate(size); }
  Result<> TryLock() override { return file_->TryLock(); }
  FileIdentity Identity() override { return file_->Identity(); }
  std::string FullName() override { return file_->FullName(); }
  std::string LockHolder() override { return file_->LockHolder(); }

 private:
  std::unique_ptr<HostFile> file_;
  // A reference, not a copy: the callback must outlive every file opened with it.
  const ShowPage& show_;
};

}  // namespace

std::uint8_t ShownBeforePrinting::PrintCharacter(std::uint8_t character) {
  show_();
  return port_.PrintCharacter(character);
}

std::uint8_t ShownBeforePrinting::Initialise() {
  show_();
  return port_.Initialise();
}

std::uint8_t ShownBeforePrinting::Status() {
  show_();
  return port_.Status();
}

void ShownBeforePrinting::WriteDevice(std::span<const std::uint8_t> bytes) {
  show_();
  port_.WriteDevice(bytes);
}

void ShownBeforePrinting::EndJob() {
  show_();
  port_.EndJob();
}

Result<std::unique_ptr<HostFile>> ShownBeforeWriting::Open(std::string_view dosPath,
                                                           FileMode mode) {
  // Opening shows nothing. A failure is returned as it came; only a file that did open is wrapped,
  // and the wrapper then owns it.
  auto file = files_.Open(dosPath, mode);
  if (!file) return file;
  return std::unique_ptr<HostFile>(std::make_unique<ShownFile>(std::move(*file), show_));
}

Result<> ShownBeforeWriting::Remove(std::string_view dosPath) {
  return files_.Remove(dosPath);
}

Result<> ShownBeforeWriting::Rename(std::string_view from, std::string_view to) {
  show_();
  return files_.Rename(from, to);
}

}  // namespace temporia
