// The built program in a pseudo-terminal, seen through a terminal emulator (libvterm) as a user
// would see it: glyphs, colours, cursor. Each session has a fresh working directory of its own,
// removed afterwards; put the program's files there before Start().
//
//   TerminalSession session({.fakeTime = "2026-12-22 04:12:09"});
//   session.WriteFile("CONFIG.TPR", config);
//   session.Start();
//   ASSERT_TRUE(session.WaitForText(1, 1, "╔"));
//   session.SendKeys(keys::Esc);
//   EXPECT_EQ(session.WaitForExit(), 0);
//
// Columns and rows are 1-based, as on the program's own screen. Text comes back as UTF-8, the way
// the terminal shows it, so expectations read like the screen: "╔═══", "→ on line". Every wait
// has a timeout and fails with a picture of the screen.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace temporia::e2e {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds DefaultTimeout = 5s;

// What the keys send on an xterm in its normal cursor mode. An ESC must reach the program alone:
// wait for the screen to answer it before sending the next key.
namespace keys {
inline constexpr std::string_view Esc = "\033";
inline constexpr std::string_view Enter = "\r";
inline constexpr std::string_view Backspace = "\x7f";
inline constexpr std::string_view F1 = "\033OP";
inline constexpr std::string_view F2 = "\033OQ";
inline constexpr std::string_view F3 = "\033OR";
inline constexpr std::string_view F4 = "\033OS";
inline constexpr std::string_view F5 = "\033[15~";
inline constexpr std::string_view F6 = "\033[17~";
inline constexpr std::string_view F10 = "\033[21~";
inline constexpr std::string_view Up = "\033[A";
inline constexpr std::string_view Down = "\033[B";
inline constexpr std::string_view Right = "\033[C";
inline constexpr std::string_view Left = "\033[D";
inline constexpr std::string_view Home = "\033[H";
inline constexpr std::string_view End = "\033[F";
inline constexpr std::string_view CtrlEnd = "\033[1;5F";
inline constexpr std::string_view PgUp = "\033[5~";
inline constexpr std::string_view PgDn = "\033[6~";
inline constexpr std::string_view Ins = "\033[2~";
inline constexpr std::string_view Del = "\033[3~";
}  // namespace keys

struct SessionOptions {
  int columns = 80;
  int rows = 25;
  // "YYYY-MM-DD hh:mm:ss": the program's clock starts there and runs on (libfaketime). Empty: the
  // real time. The time zone is UTC, TEMPORIA_SPEAKER is off and TEMPORIA_HOME is the session's
  // directory unless environment says otherwise.
  std::string fakeTime;
  // The clock stays at fakeTime, so a screen with the clock on it can be compared whole; waits
  // and delays still take their real time.
  bool clockStands = false;
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  std::map<std::string, std::string> environment = {};  // added or overriding variables
  std::string program = TEMPORIA_BINARY;                // an installed copy, for instance
  // A whole command to run in place of the program, for measuring against other programs.
  std::vector<std::string> command = {};
  // The largest file the program may write (RLIMIT_FSIZE), as a login shell may set it; SIGXFSZ
  // is at its default, which ends a program that does not ignore it.
  std::optional<rlim_t> fileSizeLimit = {};
  // Started by root, the program runs as nobody, so that file permissions apply to it as they
  // would to a user. The session's directory is then readable but not writable by it, and the
  // program runs from a copy there: the build tree may lie where nobody cannot go.
  bool unprivileged = false;
  // The program runs from a copy in the session's directory, away from its modules.
  bool copyOfProgram = false;
};

// One cell as the terminal shows it.
struct Cell {
  std::string glyph;  // UTF-8; a blank for an empty cell
  int foreground;     // palette index, or DefaultColour
  int background;     // palette index, or DefaultColour
  bool bold;
  bool blink;
  bool reverse;
};

inline constexpr int DefaultColour = -1;

class TerminalSession {
 public:
  explicit TerminalSession(SessionOptions options = {});
  ~TerminalSession();  // kills the program if it still runs, removes the directory
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  const std::filesystem::path& Directory() const { return directory_; }
  void WriteFile(const std::string& name, std::string_view bytes) const;
  std::string ReadFile(const std::string& name) const;

  // Before Start(): a variable of the program's environment, for values that depend on Directory().
  void SetEnvironment(const std::string& name, const std::string& value) {
    options_.environment[name] = value;
  }
  // Runs the program in the directory.
  void Start();
  void SendKeys(std::string_view bytes);
  // The terminal window changes size; the program gets SIGWINCH.
  void Resize(int columns, int rows);
  void Kill(int signal);
  // The user closes the terminal window: the program's side reads end of file or EIO from then on.
  void CloseTerminal();

  testing::AssertionResult WaitForText(int column, int row, std::string_view text,
                                       std::chrono::milliseconds timeout = DefaultTimeout);
  testing::AssertionResult WaitUntil(const std::function<bool()>& condition,
                                     std::string_view description,
                                     std::chrono::milliseconds timeout = DefaultTimeout);
  // The exit code, 128 + the signal for a program killed by one; nullopt (and a test failure)
  // when it is still running at the timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = DefaultTimeout);
  // Reads what the program writes until it has written nothing for quiet (or the timeout passed);
  // false at the timeout.
  bool WaitForQuiet(std::chrono::milliseconds quiet,
                    std::chrono::milliseconds timeout = DefaultTimeout);
  // Reads what the program writes for that long.
  void ReadFor(std::chrono::milliseconds duration);

  // length cells from (column, row), as UTF-8.
  std::string Text(int column, int row, int length) const;
  std::string RowText(int row) const { return Text(1, row, columns_); }
  Cell CellAt(int column, int row) const;
  // The whole screen, one line per row, for failure messages.
  std::string Picture() const;

  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  bool OnAlternateScreen() const { return alternateScreen_; }
  int Bells() const { return bells_; }
  pid_t Pid() const { return pid_; }
  // Processor time the program has used: so far while it runs, all of it once it has ended.
  std::chrono::nanoseconds CpuTime() const;
  // Everything the program has written to the terminal so far, and when its latest bytes came.
  const std::string& Output() const { return output_; }
  std::chrono::steady_clock::time_point LastOutputTime() const { return lastOutputTime_; }

 private:
  // Feeds what the program writes within the timeout to the emulator; true when it wrote something.
  bool Pump(std::chrono::milliseconds timeout);
  // Writes the keys and the emulator's answers waiting in outgoing_, reading the program's output
  // meanwhile: a program busy writing to a full terminal reads no keys, so each side would wait
  // for the other.
  void FlushOutgoing();
  [[noreturn]] void ExecuteProgram() const;
  void DropPrivileges() const;

  static const VTermScreenCallbacks ScreenCallbacks;
  static int OnTerminalProperty(VTermProp property, VTermValue* value, void* self);
  static int OnBell(void* self);
  static void OnTerminalOutput(const char* bytes, std::size_t count, void* self);

  SessionOptions options_;
  std::filesystem::path directory_;
  int columns_, rows_;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  pid_t pid_ = -1;
  int master_ = -1;
  int pidFd_ = -1;
  bool outputClosed_ = false;
  std::string outgoing_;
  bool flushing_ = false;
  std::string output_;
  std::chrono::steady_clock::time_point lastOutputTime_{};
  std::optional<int> exitCode_;
  std::chrono::nanoseconds cpuTimeAtExit_{};
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  int bells_ = 0;
};

}  // namespace temporia::e2e
