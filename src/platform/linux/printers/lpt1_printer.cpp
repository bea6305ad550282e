#include "platform/linux/printers/lpt1_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/dos_errors.h"
#include "platform/linux/printers/command_keeper.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

constexpr std::string_view DefaultFile = "LPT1.PRN";
constexpr std::string_view DeviceDirectory = "/dev/";

// What a destination that cannot be reached answers: an I/O error and a time-out.
constexpr std::uint8_t NotResponding = PrinterIoError | PrinterTimeOut;

// A busy printer is asked again after a short sleep. The carriage return of a readiness check
// gives up soon, as the BIOS does; the page itself waits as long as a slow printer may need for
// a line before it counts as a fault.
constexpr auto RetryInterval = std::chrono::milliseconds(20);
constexpr int PortStallLimitMs = 1000;
constexpr int DeviceStallLimitMs = 30000;
// How long the end of a printout waits for a print command to hand the job on: a print queue
// takes a page in moments, and the calendar stands still meanwhile.
constexpr int CommandFinishMs = 3000;

constexpr unsigned ParallelPortMajor = 6;
constexpr unsigned UsbMajor = 180;
constexpr unsigned UsbPrinterMinors = 16;
// The USB printer driver's soft reset, which it numbers 7 among its own requests.
constexpr unsigned long UsbSoftReset = _IOC(_IOC_NONE, 'P', 7, 0);

// The USB printer class's port status bits.
constexpr int UsbPaperEmpty = 0x20, UsbSelected = 0x10, UsbNotError = 0x08;

// A command that has stopped reading must not end the program with SIGPIPE: the write is made
// with the signal blocked, and a SIGPIPE it raised is taken back before the signal is let
// through again.
ssize_t WriteWithoutSigpipe(int fd, std::span<const std::uint8_t> bytes) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  const int error = errno;
  if (written < 0 && error == EPIPE) {
    const timespec now{};
    sigtimedwait(&pipeSignal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return written;
}

// Whether the process has ended. It is left unreaped until the command is done with.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

bool WaitForEnd(pid_t pid, int limitMs) {
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (handle >= 0) {
    pollfd ended{handle, POLLIN, 0};
    while (::poll(&ended, 1, limitMs) < 0 && errno == EINTR) {
    }
    ::close(handle);
  }
  return HasEnded(pid);
}

std::string WhyCommandFailed(int status) {
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return "ended with exit status " + std::to_string(WEXITSTATUS(status));
  return {};
}

// Why a command that stopped reading its page did: its failure, once it has ended, for the
// pipe it left says nothing of that. Empty when it ended well or still runs.
std::string WhyCommandStopped(pid_t pid) {
  siginfo_t info{};
  if (!WaitForEnd(pid, CommandFinishMs) ||
      ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return {};
  if (info.si_code == CLD_EXITED) return WhyCommandFailed(W_EXITCODE(info.si_status, 0));
  return "ended by signal " + std::to_string(info.si_status);
}

// A busy printer takes the rest later; one that is off line, out of paper or in error will not
// however long we wait.
bool AcceptsMore(std::uint8_t status) {
  return (status & PrinterSelected) && !(status & (PrinterIoError | PrinterOutOfPaper));
}

}  // namespace

std::uint8_t BiosStatusOfParallelPort(int lpStatus) {
  // The BIOS reports acknowledge and error the other way round from the port's lines.
  return static_cast<std::uint8_t>((lpStatus ^ (LP_PACK | LP_PERRORP)) & 0xF8);
}

std::uint8_t BiosStatusOfUsbPrinter(int portStatus) {
  // A USB printer has no busy line: the driver queues what it is sent.
  std::uint8_t status = PrinterNotBusy;
  if (portStatus & UsbSelected) status |= PrinterSelected;
  if (portStatus & UsbPaperEmpty) status |= PrinterOutOfPaper;
  if (!(portStatus & UsbNotError)) status |= PrinterIoError;
  return status;
}

Lpt1Printer::Lpt1Printer(std::string_view setting, std::function<void()> noteActivity,
                         OwnFileCheck ownFile)
    : noteActivity_(std::move(noteActivity)), ownFile_(std::move(ownFile)) {
  if (!setting.empty() && setting.front() == '|') {
    kind_ = Kind::Command;
    target_ = setting.substr(1);
  } else {
    target_ = setting.empty() ? DefaultFile : setting;
  }
}

// A printout cut short by a fault leaves its command without the rest of the page: it is ended
// at once.
Lpt1Printer::~Lpt1Printer() {
  Close();
  int status = 0;
  if (command_ > 0) EndCommandGroup(status);
}

std::uint8_t Lpt1Printer::PrintCharacter(std::uint8_t character) {
  if (HoldsBack()) {
    held_ += static_cast<char>(character);
    return Status();
  }
  if (!Open()) return NotResponding;
  const Result<Sent, WriteFailure> sent = Send({&character, 1}, PortStallLimitMs);
  if (!sent) {
    trouble_ = NotResponding;
    unreachable_ = sent.Error().reason;
    Close();
    return NotResponding;
  }
  trouble_ = *sent == Sent::All ? 0 : PrinterTimeOut;
  if (*sent == Sent::All) unreachable_.clear();
  return Status();
}

std::uint8_t Lpt1Printer::Initialise() {
  if (!IsCommand() && NamesDevice() && Open() && IsPrinterDevice()) {
    const unsigned long reset = kind_ == Kind::ParallelPort ? LPRESET : UsbSoftReset;
    if (::ioctl(fd_, reset, 0) != 0) trouble_ = NotResponding;
  }
  return Status();
}

std::uint8_t Lpt1Printer::Status() {
  if (IsCommand() && command_ > 0 && HasEnded(command_)) trouble_ = NotResponding;
  if (!IsCommand() && NamesDevice() && !Open()) return NotResponding;
  const std::uint8_t status = IsPrinterDevice() && fd_ >= 0 ? DeviceStatus() : PrinterReady;
  return status | trouble_;
}

void Lpt1Printer::WriteDevice(std::span<const std::uint8_t> bytes) {
  if (HoldsBack()) {
    held_.append(bytes.begin(), bytes.end());
    return;
  }
  if (const Result<> opened = Open(); !opened) {
    if (!IsCommand()) Fail(opened.Error().code, opened.Error().reason);
    const std::string why = command_ > 0 ? WhyCommandStopped(command_) : "";
    Fail(DeviceWriteFault, (why.empty() ? "ended" : why) + " before the end of its page");
  }
  const Result<Sent, WriteFailure> sent = Send(bytes, DeviceStallLimitMs);
  if (sent && *sent == Sent::All) {
    trouble_ = 0;
    unreachable_.clear();
    return;
  }
  trouble_ = NotResponding;
  Close();
  if (sent)
    Fail(DeviceWriteFault, "took nothing for " + std::to_string(DeviceStallLimitMs / 1000) + " s");
  if (IsCommand() && sent.Error().hostError == EPIPE)
    if (const std::string why = WhyCommandStopped(command_); !why.empty())
      Fail(sent.Error().code, why);
  Fail(sent.Error().code, sent.Error().reason);
}

// Every printout opens the destination afresh, so a file that was moved or deleted between two
// printouts is made again and a printer plugged in meanwhile is found.
void Lpt1Printer::EndJob() {
  pageBegun_ = false;
  held_.clear();
  if (IsCommand()) return EndCommand();
  if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0) {
    const int error = errno;
    Fail(WriteErrorNumber(error), std::strerror(error));
  }
}

// The command gets the end of its input and a moment to hand the job on; then whatever is left
// of it is ended. One that failed or had to be ended has lost the page.
void Lpt1Printer::EndCommand() {
  Close();
  trouble_ = 0;  // the next printout has a command of its own
  if (!std::exchange(commandStarted_, false) || command_ <= 0) return;
  const bool finished = WaitForEnd(command_, CommandFinishMs);
  int status = 0;
  EndCommandGroup(status);
  if (!finished)
    Fail(DeviceWriteFault, "still running " + std::to_string(CommandFinishMs / 1000) +
                               " s after the end of its page, and ended");
  if (const std::string why = WhyCommandFailed(status); !why.empty()) Fail(DeviceWriteFault, why);
}

// Its lifeline closed, the keeper ends whatever the command started, wherever that went, and
// then itself.
void Lpt1Printer::EndCommandGroup(int& status) {
  ::close(std::exchange(lifeline_, -1));
  while (::waitpid(command_, &status, 0) < 0 && errno == EINTR) {
  }
  command_ = -1;
}

// A device is asked for its status even before anything is sent, and one that is missing, a
// printer not plugged in, is not responding rather than ready.
bool Lpt1Printer::NamesDevice() const {
  struct stat info {};
  return target_.starts_with(DeviceDirectory) ||
         (::stat(target_.c_str(), &info) == 0 && S_ISCHR(info.st_mode));
}

// A print command that ends in the middle of a page is not started again for the rest of it:
// that would print half a page as a job of its own.
Result<> Lpt1Printer::Open() {
  if (fd_ >= 0) return Done{};
  if (IsCommand() && !std::exchange(commandStarted_, true)) {
    StartCommand();
    return Done{};
  }
  Result<> opened =
      IsCommand() ? Failure{DeviceWriteFault, "ended before the end of its page"} : OpenPath();
  if (!opened) trouble_ = NotResponding;
  return opened;
}

Result<> Lpt1Printer::OpenPath() {
  struct stat info {};
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  RefuseOwnFile(exists ? &info : nullptr);
  int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (!exists || S_ISREG(info.st_mode)) flags |= O_APPEND;
  // A printer that is not plugged in has no device file; one is never made in its place.
  if (!exists && !target_.starts_with(DeviceDirectory)) flags |= O_CREAT;
  fd_ = ::open(target_.c_str(), flags, 0666);
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
    unreachable_ = std::strerror(errno);
    Close();
    return Failure{DeviceWriteFault, unreachable_};
  }
  RefuseOwnFile(&info);  // made or put there since
  const unsigned major = ::major(info.st_rdev), minor = ::minor(info.st_rdev);
  if (S_ISREG(info.st_mode))
    kind_ = Kind::File;
  else if (S_ISCHR(info.st_mode) && major == ParallelPortMajor)
    kind_ = Kind::ParallelPort;
  else if (S_ISCHR(info.st_mode) && major == UsbMajor && minor < UsbPrinterMinors)
    kind_ = Kind::UsbPrinter;
  else
    kind_ = Kind::Stream;
  return Done{};
}

// Appending a printout to the note file would spoil it for every later lookup; the files the
// program reads are no printer either. Nor is a name the program would take for one of them
// later: a printout made there would be read as the file at the next start.
void Lpt1Printer::RefuseOwnFile(const struct stat* info) {
  if (!ownFile_) return;
  std::optional<FileIdentity> identity;
  if (info != nullptr && S_ISREG(info->st_mode))
    identity = FileIdentity{static_cast<std::uint64_t>(info->st_dev),
                            static_cast<std::uint64_t>(info->st_ino)};
  if (const std::optional<std::string> own = ownFile_(target_, identity)) {
    Close();
    Fail(AccessDenied, "is " + *own + ", one of TEMPORIA's own files, not a printer");
  }
}

// The command is the user's own setting, written as at a shell prompt, so the shell runs it.
// It gets the printout on its input and a session of its own, away from the calendar's
// terminal; what it writes is thrown away, for the terminal shows the calendar.
void Lpt1Printer::StartCommand() {
  KeptCommand started;
  if (const int error = StartKeptCommand(target_, started); error != 0)
    Fail(DeviceWriteFault, std::string("cannot be started: ") + std::strerror(error));
  command_ = started.keeper;
  lifeline_ = started.lifeline;
  fd_ = started.input;
  ::fcntl(fd_, F_SETFL, O_NONBLOCK);
}

void Lpt1Printer::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

std::uint8_t Lpt1Printer::DeviceStatus() {
  int raw = 0;
  if (::ioctl(fd_, LPGETSTATUS, &raw) != 0) {
    Close();
    return NotResponding;
  }
  return kind_ == Kind::ParallelPort ? BiosStatusOfParallelPort(raw) : BiosStatusOfUsbPrinter(raw);
}

// The bytes a command held back until its page began go ahead of the page's first.
Result<Lpt1Printer::Sent, Lpt1Printer::WriteFailure> Lpt1Printer::Send(
    std::span<const std::uint8_t> bytes, int stallLimitMs) {
  if (!held_.empty()) {
    const std::string held = std::exchange(held_, {});
    const Result<Sent, WriteFailure> sent =
        SendNow({reinterpret_cast<const std::uint8_t*>(held.data()), held.size()}, stallLimitMs);
    if (!sent || *sent != Sent::All) return sent;
  }
  return SendNow(bytes, stallLimitMs);
}

// A write the destination refuses fails with the DOS error number it stands for and the
// system's word for it; a destination that only stalls has timed out.
Result<Lpt1Printer::Sent, Lpt1Printer::WriteFailure> Lpt1Printer::SendNow(
    std::span<const std::uint8_t> bytes, int stallLimitMs) {
  int stalledMs = 0;
  while (!bytes.empty()) {
    const ssize_t written = WriteWithoutSigpipe(fd_, bytes);
    if (written > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(written));
      stalledMs = 0;
      if (noteActivity_) noteActivity_();
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return Refused(errno);
    if (IsPrinterDevice() && !AcceptsMore(DeviceStatus())) return Refused(EIO);
    if (stalledMs >= stallLimitMs) return Sent::TimedOut;
    std::this_thread::sleep_for(RetryInterval);
    stalledMs += static_cast<int>(RetryInterval.count());
  }
  return Sent::All;
}

Lpt1Printer::WriteFailure Lpt1Printer::Refused(int hostError) {
  return {{WriteErrorNumber(hostError), std::strerror(hostError)}, hostError};
}

// Only a file fills a disk: a device that refuses a write (/dev/full says ENOSPC) has a fault.
int Lpt1Printer::WriteErrorNumber(int hostError) {
  const bool diskFull = hostError == ENOSPC || hostError == EDQUOT || hostError == EFBIG;
  if (kind_ == Kind::File && diskFull) return DiskWriteError;
  if (IsPrinterDevice() && fd_ >= 0 && (DeviceStatus() & PrinterOutOfPaper)) return OutOfPaper;
  return DeviceWriteFault;
}

std::string Lpt1Printer::Unreachable() const {
  return unreachable_.empty() ? "" : Said(unreachable_);
}

std::string Lpt1Printer::Said(std::string_view why) const {
  const std::string destination = IsCommand() ? "|" + target_ : target_;
  return "LPT1: " + destination + ": " + std::string(why);
}

void Lpt1Printer::Fail(int code, std::string_view why) const {
  throw RuntimeError(code, Said(why));
}

}  // namespace temporia
