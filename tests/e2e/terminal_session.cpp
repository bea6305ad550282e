/*
 * Runs a program under test on the far side of a pseudo-terminal and keeps a libvterm screen in
 * step with what it writes. Start forks; the child sets up its environment and execs, while the
 * parent keeps the terminal's master side and a descriptor for the child's end. The waits are
 * built on Pump, which reads output, feeds it to the emulator and has FlushOutgoing send back the
 * emulator's answers, through the same queue as the keys. The screen changes only while a call is
 * reading, so a test has to wait or read before it looks at cells.
 */
#include "e2e/terminal_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace temporia::e2e {

namespace {

// The shell's convention: a program ended by SIGKILL, signal 9, is reported as 137.
constexpr int SignalExitBase = 128;
// Also the exit code when a step of the child's setup fails before exec, so a test sees 127 for
// either.
constexpr int ExecFailed = 127;
// Used for user and group alike when the user database has no entry for nobody.
constexpr uid_t NobodyId = 65534;

// Reads errno, so it has to be called before anything else can change it.
std::system_error SystemError(const char* what) {
  return std::system_error(errno, std::generic_category(), what);
}

// Rounds up, so that 0.4 ms left becomes a wait of 1 ms and not a busy loop of zero waits. A
// deadline already passed gives 0, because poll takes a negative timeout as endless.
int Milliseconds(std::chrono::steady_clock::duration duration) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
  return static_cast<int>(std::max<decltype(ms)>(0, ms));
}

// The lead byte tells the length, and each following byte carries six bits: U+2554 (╔) is split
// into 2, 0x15 and 0x14 and becomes E2 95 94.
void AppendUtf8(std::string& text, std::uint32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Every character of the program's screen takes one cell.
int CellCount(std::string_view utf8) {
  // Bytes of the form 10xxxxxx continue a character and are not counted, so the six bytes of "╔═"
  // make 2 cells.
  int cells = 0;
  for (char c : utf8) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return cells;
}

// A colour given as RGB has no palette index and comes back as DefaultColour too.
int PaletteIndex(const VTermColor& colour, bool isDefault) {
  return isDefault || !VTERM_COLOR_IS_INDEXED(&colour) ? DefaultColour : colour.indexed.idx;
}

// The preload library of the faketime package installed beside its command; ld.so fills in $LIB.
std::string FaketimeLibrary() {
  // Two levels up from the command: /usr/bin/faketime gives /usr.
  const std::filesystem::path prefix =
      std::filesystem::path(FAKETIME_BINARY).parent_path().parent_path();
  return prefix.string() + "/$LIB/faketime/libfaketime.so.1";
}

// The preload library keeps a semaphore and a shared memory object named after the process that
// loaded it, and removes them only when that process exits normally. One ended by a signal leaves
// them behind, and a later process given the same number then fails to start ("shm_open failed:
// File exists"). A number belongs to one process until it is reaped, so what carries the number of
// a process about to start, or of one that has ended, is left over.
void RemoveFaketimeLeftovers(pid_t pid) {
  const std::string number = std::to_string(pid);
  // The results are ignored, since usually there is nothing to remove.
  shm_unlink(("/faketime_shm_" + number).c_str());
  sem_unlink(("/faketime_sem_" + number).c_str());
}

}  // namespace

// The emulator is asked for cells and cursor position when a test wants them, so only the changes
// that must be remembered or counted have a callback here.
const VTermScreenCallbacks TerminalSession::ScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = OnTerminalProperty,
    .bell = OnBell,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

// columns_ and rows_ read options_, not the parameter it was moved from; this relies on options_
// being declared before them in the class.
TerminalSession::TerminalSession(SessionOptions options)
    : options_(std::move(options)), columns_(options_.columns), rows_(options_.rows) {
  std::string pattern = (std::filesystem::temp_directory_path() / "temporia-e2e-XXXXXX").string();
  // mkdtemp writes the final name over the X characters, hence the modifiable string. The
  // directory is open to its owner only.
  if (mkdtemp(pattern.data()) == nullptr) throw SystemError("mkdtemp");
  directory_ = pattern;
  terminal_ = vterm_new(rows_, columns_);
  vterm_set_utf8(terminal_, 1);
  // The emulator keeps this pointer, so the session must stay at one address; its copy operations
  // are deleted.
  vterm_output_set_callback(terminal_, OnTerminalOutput, this);
  screen_ = vterm_obtain_screen(terminal_);
  vterm_screen_set_callbacks(screen_, &ScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // Reset after the callbacks are set, so that properties the reset announces reach the session.
  vterm_screen_reset(screen_, 1);
}

TerminalSession::~TerminalSession() {
  // The test for a positive number matters: kill with -1 would signal every process it may reach.
  // With exitCode_ set, the process is already reaped and its number may be in use again.
  if (pid_ > 0 && !exitCode_) {
    kill(pid_, SIGKILL);
    siginfo_t ended{};
    // WNOWAIT leaves the ended process unreaped, which keeps its number taken until the leftovers
    // are gone; waitpid then reaps it.
    waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOWAIT);
    if (!options_.fakeTime.empty()) RemoveFaketimeLeftovers(pid_);
    waitpid(pid_, nullptr, 0);
  }
  if (pidFd_ >= 0) close(pidFd_);
  if (master_ >= 0) close(master_);
  vterm_free(terminal_);
  // The overload with an error code does not throw when removal fails, and an exception leaving a
  // destructor would end the whole test run.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void TerminalSession::WriteFile(const std::string& name, std::string_view bytes) const {
  std::ofstream file(directory_ / name, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + name);
}

std::string TerminalSession::ReadFile(const std::string& name) const {
  std::ifstream file(directory_ / name, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + name);
  std::ostringstream bytes;
  // For an empty file this sets the failure flag of bytes, which does no harm: the result is an
  // empty string.
  bytes << file.rdbuf();
  return bytes.str();
}

// The session's files and environment must be in place by now, as the child works from the state
// at the fork.
void TerminalSession::Start() {
  if (options_.copyOfProgram || options_.unprivileged) {
    const std::filesystem::path copy = directory_ / "temporia";
    // copy_file throws if the name is taken, so a test cannot put a file called temporia there
    // itself in these modes.
    std::filesystem::copy_file(options_.program, copy);
    options_.program = copy.string();
  }
  // Given at the fork, so the program finds the emulator's size at its first query and needs no
  // resize.
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw SystemError("forkpty");
  // The child never returns from this call; what follows runs in the parent only.
  if (pid_ == 0) ExecuteProgram();
  // Otherwise programs started later would inherit the master side, and closing it here would no
  // longer hang up the terminal.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Without O_NONBLOCK, a write larger than the terminal has room for could block while the
  // program waits for its output to be read.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // A descriptor that becomes readable when the program ends, so waits need no polling loop.
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd_ < 0) throw SystemError("pidfd_open");
}

// Runs in the forked child, which holds a copy of the test process. Failures leave through _exit,
// so that no destructor or exit handler of the tests runs here and removes the directory the
// parent is using.
void TerminalSession::ExecuteProgram() const {
  if (chdir(directory_.c_str()) != 0) _exit(ExecFailed);
  // Both take precedence over LANG and would hide the language set below.
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  setenv("TERM", options_.term.c_str(), 1);
  setenv("LANG", options_.lang.c_str(), 1);
  setenv("TZ", "UTC", 1);
  setenv("TEMPORIA_SPEAKER", "off", 1);
  // A directory without CONFIG.TPR is then the home the user made and set: the dialogs ask.
  setenv("TEMPORIA_HOME", directory_.c_str(), 1);
  if (!options_.fakeTime.empty()) {
    // exec keeps the process number, so this is the number the preload library will use.
    RemoveFaketimeLeftovers(getpid());
    setenv("LD_PRELOAD", FaketimeLibrary().c_str(), 1);
    // With "@", as in "@2026-12-22 04:12:09", the clock starts there and runs on; without it the
    // clock stands still.
    setenv("FAKETIME", ((options_.clockStands ? "" : "@") + options_.fakeTime).c_str(), 1);
    // The monotonic clock stays real, so that timeouts measured with it still pass.
    if (options_.clockStands) setenv("DONT_FAKE_MONOTONIC", "1", 1);
  }
  // Comes after the settings above, so a test's own value replaces them.
  for (const auto& [name, value] : options_.environment) setenv(name.c_str(), value.c_str(), 1);
  if (options_.fileSizeLimit) {
    // Soft and hard limit are the same, so an unprivileged program cannot raise it again.
    const rlimit limit{*options_.fileSizeLimit, *options_.fileSizeLimit};
    // As a login shell leaves it: the signal would end the program unless it sees to it itself.
    signal(SIGXFSZ, SIG_DFL);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(ExecFailed);
  }
  // Left until after the cleanup and the limits, which are still done with the rights of the user
  // who started the tests.
  if (options_.unprivileged) DropPrivileges();
  if (options_.command.empty()) {
    execl(options_.program.c_str(), "temporia", static_cast<char*>(nullptr));
  } else {
    // execv wants modifiable strings and a closing null pointer, hence the copy. It does not
    // search PATH, so the first entry must be a path.
    std::vector<std::string> command = options_.command;
    std::vector<char*> arguments;
    for (std::string& argument : command) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
  }
  _exit(ExecFailed);
}

void TerminalSession::DropPrivileges() const {
  // Only root can change user; anyone else runs the program as themselves.
  if (geteuid() != 0) return;
  const passwd* nobody = getpwnam("nobody");
  const uid_t uid = nobody != nullptr ? nobody->pw_uid : NobodyId;
  const gid_t gid = nobody != nullptr ? nobody->pw_gid : NobodyId;
  // The order counts: the directory is opened while its owner still runs this, and groups go
  // before the user, because after setuid the right to change them is gone.
  if (chmod(directory_.c_str(), 0755) != 0 || setgroups(0, nullptr) != 0 || setgid(gid) != 0 ||
      setuid(uid) != 0)
    _exit(ExecFailed);
  // Said on the screen, where the failing test's picture shows it.
  if (access(options_.program.c_str(), X_OK) != 0) {
    const std::string why = "the user nobody cannot run " + options_.program + ": " +
                            std::strerror(errno) + " (is a directory on the way closed to it?)\r\n";
    std::fputs(why.c_str(), stderr);
    std::fflush(stderr);
    _exit(ExecFailed);
  }
}

// Returns once the terminal has taken all bytes, which does not mean that the program has read
// them.
void TerminalSession::SendKeys(std::string_view bytes) {
  outgoing_ += bytes;
  FlushOutgoing();
}

void TerminalSession::FlushOutgoing() {
  // Pump calls this method and is called by it. The inner call returns at once, and what it would
  // have sent is picked up by the loop already running.
  if (flushing_) return;
  flushing_ = true;
  while (!outgoing_.empty()) {
    const short events = outputClosed_ ? POLLOUT : POLLOUT | POLLIN;
    pollfd source{master_, events, 0};
    // The time starts anew each round, so it limits a standstill and not the whole transfer.
    if (poll(&source, 1, Milliseconds(DefaultTimeout)) <= 0) {
      flushing_ = false;
      throw std::runtime_error("the program took no keys for " +
                               std::to_string(DefaultTimeout.count()) + " ms");
    }
    if ((source.revents & POLLIN) != 0) Pump(std::chrono::milliseconds::zero());
    // Errors and hang-ups go on to write, which then reports the cause in errno.
    if ((source.revents & (POLLOUT | POLLERR | POLLHUP)) == 0) continue;
    const ssize_t written = write(master_, outgoing_.data(), outgoing_.size());
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (written < 0) {
      flushing_ = false;
      throw SystemError("write to the terminal");
    }
    // A write may take only part; the rest stays at the front for the next round.
    outgoing_.erase(0, static_cast<std::size_t>(written));
  }
  flushing_ = false;
}

void TerminalSession::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw SystemError("TIOCSWINSZ");
  // The emulator follows only after the terminal accepted the size, so a failure leaves emulator
  // and fields as they were.
  vterm_set_size(terminal_, rows, columns);
  columns_ = columns;
  rows_ = rows;
}

void TerminalSession::Kill(int signal) {
  if (pid_ > 0 && !exitCode_) kill(pid_, signal);
}

void TerminalSession::CloseTerminal() {
  if (master_ < 0) return;
  close(master_);
  master_ = -1;
  // Keeps Pump off the closed descriptor. WaitForExit still works, through pidFd_.
  outputClosed_ = true;
  outgoing_.clear();
}

// Does one read of at most 4096 bytes, so more may be waiting after true. False can mean a
// timeout, an interrupted call or closed output; outputClosed_ tells the last apart.
bool TerminalSession::Pump(std::chrono::milliseconds timeout) {
  if (outputClosed_) return false;
  pollfd source{master_, POLLIN, 0};
  if (poll(&source, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char bytes[4096];
  const ssize_t count = read(master_, bytes, sizeof bytes);
  if (count > 0) {
    lastOutputTime_ = std::chrono::steady_clock::now();
    output_.append(bytes, static_cast<std::size_t>(count));
    vterm_input_write(terminal_, bytes, static_cast<std::size_t>(count));
    // Feeding the emulator may have queued answers, and a program waiting for one would otherwise
    // stall.
    FlushOutgoing();
    return true;
  }
  // EIO: the program and everything it started have closed their side.
  if (count == 0 || (errno != EINTR && errno != EAGAIN)) outputClosed_ = true;
  return false;
}

void TerminalSession::ReadFor(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  // The remaining time is worked out afresh after each Pump, which returns early whenever output
  // arrives.
  for (auto left = duration; left > left.zero() && !outputClosed_;
       left = std::chrono::milliseconds(Milliseconds(deadline - std::chrono::steady_clock::now())))
    Pump(left);
}

bool TerminalSession::WaitForQuiet(std::chrono::milliseconds quiet,
                                   std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (outputClosed_) return true;
    // Gives up as soon as a full quiet period no longer fits: with 200 ms of quiet and a timeout
    // of 5000, that is after 4800 ms.
    if (std::chrono::steady_clock::now() + quiet > deadline) return false;
    if (!Pump(quiet)) return true;
  }
}

testing::AssertionResult TerminalSession::WaitUntil(const std::function<bool()>& condition,
                                                    std::string_view description,
                                                    std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Checked before the closed output and the deadline, so a program that wrote the expected
    // screen and ended still passes.
    if (condition()) return testing::AssertionSuccess();
    if (outputClosed_)
      return testing::AssertionFailure()
             << "the program ended while waiting for " << description << "\n"
             << Picture();
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= left.zero())
      return testing::AssertionFailure()
             << "waited " << timeout.count() << " ms for " << description << " in vain\n"
             << Picture();
    Pump(std::chrono::milliseconds(Milliseconds(left)));
  }
}

testing::AssertionResult TerminalSession::WaitForText(int column, int row, std::string_view text,
                                                      std::chrono::milliseconds timeout) {
  // Counted in cells, as Text expects: "╔═══" is 12 bytes but 4 cells.
  const int length = CellCount(text);
  std::ostringstream description;
  description << '"' << text << "\" at (" << column << "," << row << ")";
  auto result =
      WaitUntil([&] { return Text(column, row, length) == text; }, description.str(), timeout);
  if (!result) result << "found \"" << Text(column, row, length) << "\" there";
  return result;
}

std::optional<int> TerminalSession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Once the code is known, later calls skip the loop and return the same code.
  while (!exitCode_) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= left.zero()) {
      ADD_FAILURE() << "the program was still running after " << timeout.count() << " ms\n"
                    << Picture();
      return std::nullopt;
    }
    // Output is read while waiting, since a program blocked on a full terminal would never end.
    // poll skips an entry with descriptor -1, so closed output does not wake it again and again.
    pollfd sources[] = {{outputClosed_ ? -1 : master_, POLLIN, 0}, {pidFd_, POLLIN, 0}};
    poll(sources, std::size(sources), Milliseconds(left));
    if (sources[0].revents != 0) Pump(std::chrono::milliseconds::zero());
    if (sources[1].revents == 0) continue;
    // Not yet reaped, the number cannot pass to another process while its leftovers go.
    if (!options_.fakeTime.empty()) RemoveFaketimeLeftovers(pid_);
    int status = 0;
    rusage usage{};
    // wait4 reaps the process and also hands over its processor time, which /proc can no longer
    // tell afterwards.
    if (wait4(pid_, &status, 0, &usage) != pid_) throw SystemError("wait4");
    const auto duration = [](const timeval& t) {
      return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    cpuTimeAtExit_ = duration(usage.ru_utime) + duration(usage.ru_stime);
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : SignalExitBase + WTERMSIG(status);
  }
  // What the program wrote last, such as the restored screen, is still on its way.
  while (Pump(std::chrono::milliseconds::zero())) {
  }
  return exitCode_;
}

std::chrono::nanoseconds TerminalSession::CpuTime() const {
  if (exitCode_) return cpuTimeAtExit_;
  // The scheduler's own count, in nanoseconds; the first of its three numbers.
  std::ifstream schedstat("/proc/" + std::to_string(pid_) + "/schedstat");
  long long nanoseconds = 0;
  if (schedstat >> nanoseconds) return std::chrono::nanoseconds(nanoseconds);
  // Where schedstat cannot be read, fields 14 and 15 of stat give user and system time in clock
  // ticks: 150 ticks at 100 a second make 1.5 s.
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string field;
  long long ticks = 0;
  for (int i = 1; i <= 15 && stat >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stoll(field);
  return std::chrono::nanoseconds(ticks * 1'000'000'000LL / sysconf(_SC_CLK_TCK));
}

std::string TerminalSession::Text(int column, int row, int length) const {
  std::string text;
  // The string can have more bytes than length, as a glyph may take several.
  for (int i = 0; i < length; ++i) text += CellAt(column + i, row).glyph;
  return text;
}

Cell TerminalSession::CellAt(int column, int row) const {
  VTermScreenCell cell{};
  // The emulator counts from 0 and takes the row first: column 1, row 1 is its position 0, 0.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  std::string glyph;
  // A cell can hold a base character with combining marks after it; a zero ends the list early.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    AppendUtf8(glyph, cell.chars[i]);
  return {glyph.empty() ? " " : glyph,
          PaletteIndex(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)),
          PaletteIndex(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)),
          cell.attrs.bold != 0,
          cell.attrs.blink != 0,
          cell.attrs.reverse != 0};
}

std::string TerminalSession::Picture() const {
  std::ostringstream picture;
  for (int row = 1; row <= rows_; ++row)
    picture << (row < 10 ? " " : "") << row << " |" << RowText(row) << "|\n";
  return picture.str();
}

int TerminalSession::CursorColumn() const {
  VTermPos position{};
  // Asked from the emulator's state and counted from 0 there, hence the 1 added.
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.col + 1;
}

int TerminalSession::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.row + 1;
}

// A plain C callback: self is the pointer registered in the constructor. Other properties are
// passed over.
int TerminalSession::OnTerminalProperty(VTermProp property, VTermValue* value, void* self) {
  auto& session = *static_cast<TerminalSession*>(self);
  if (property == VTERM_PROP_CURSORVISIBLE) session.cursorVisible_ = value->boolean != 0;
  if (property == VTERM_PROP_ALTSCREEN) session.alternateScreen_ = value->boolean != 0;
  return 1;
}

int TerminalSession::OnBell(void* self) {
  ++static_cast<TerminalSession*>(self)->bells_;
  return 1;
}

// The emulator's answers to the program's queries go back to the program once the emulator has
// taken in all it was given.
void TerminalSession::OnTerminalOutput(const char* bytes, std::size_t count, void* self) {
  // Only queues the bytes. Writing them here could read more output and enter the emulator again
  // while it is still working through its input.
  static_cast<TerminalSession*>(self)->outgoing_.append(bytes, count);
}

}  // namespace temporia::e2e
