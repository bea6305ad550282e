#include "platform/linux/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "codepage/code_page_437.h"
#include "platform/linux/glyph_stand_ins.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

// What the signal handlers tell the waits. Only one Terminal exists at a time.
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t resizeRequested = 0;
volatile std::sig_atomic_t wakeUpFd = -1;

void OnSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGWINCH)
    resizeRequested = 1;
  else
    terminationSignal = signal;
  const char byte = 0;
  [[maybe_unused]] const auto written = write(wakeUpFd, &byte, 1);
  errno = savedErrno;
}

struct SignalDisposition {
  int signal;
  bool handled;  // otherwise ignored
};

// Ctrl-C and Ctrl-\ arrive as keys in raw mode; sent from elsewhere they must not end the program
// with the terminal left raw, nor stop it behind the user's back.
constexpr SignalDisposition SignalDispositions[] = {
    {SIGTERM, true}, {SIGHUP, true},   {SIGWINCH, true},
    {SIGINT, false}, {SIGQUIT, false}, {SIGTSTP, false},
};

constexpr std::uint8_t BlinkBit = 0x80;
constexpr int BrightBit = 8;

// PC colour order is blue, green, red; ANSI order is red, green, blue.
constexpr short AnsiColours[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Entries of the xterm 256-colour palette closest to the CGA colours, brown included; the user's
// own palette stays as it is.
constexpr short Xterm256Colours[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                       240, 63, 83, 87, 203, 207, 227, 231};

struct TerminfoKeyName {
  const char* capability;
  std::uint8_t scanCode;
};

constexpr TerminfoKeyName TerminfoKeyNames[] = {
    {"kf1", ScanF1},        {"kf2", ScanF2},     {"kf3", ScanF3},      {"kf4", ScanF4},
    {"kf5", ScanF5},        {"kf6", ScanF6},     {"kf7", ScanF7},      {"kf8", ScanF8},
    {"kf9", ScanF9},        {"kf10", ScanF10},   {"khome", ScanHome},  {"kcuu1", ScanUp},
    {"kpp", ScanPgUp},      {"kcub1", ScanLeft}, {"kcuf1", ScanRight}, {"kend", ScanEnd},
    {"kcud1", ScanDown},    {"knp", ScanPgDn},   {"kich1", ScanIns},   {"kdch1", ScanDel},
    {"kEND5", ScanCtrlEnd},
};

// A key sequence's bytes normally come in one burst; a lone ESC is the ESC key once this passed.
constexpr auto SequenceWait = std::chrono::milliseconds(25);
// Waking just after the second has turned lets the clock line show the new second at once.
constexpr auto SecondBoundaryMargin = std::chrono::milliseconds(5);
constexpr int NoTimeout = -1;

constexpr std::uint8_t BlankAttribute = 0x07;
constexpr std::uint8_t HiddenCursorBit = 0x20;
// Start lines from 8 on belong to the monochrome adapter's taller character cell.
constexpr std::uint8_t FirstMonochromeScanLine = 8;

std::vector<TerminalKey> TerminfoKeys() {
  std::vector<TerminalKey> keys;
  for (const auto& [capability, scanCode] : TerminfoKeyNames) {
    const char* sequence = tigetstr(capability);
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
    if (sequence[0] == '\x1b' && sequence[1] != '\0') keys.push_back({sequence, scanCode});
  }
  return keys;
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

int MillisecondsPastNextSecond() {
  using namespace std::chrono;
  const auto intoSecond =
      duration_cast<milliseconds>(system_clock::now().time_since_epoch() % seconds(1));
  return static_cast<int>((seconds(1) - intoSecond + SecondBoundaryMargin).count());
}

VideoPage BlankPage() {
  VideoPage page{};
  for (std::size_t i = 0; i < page.size(); i += 2) {
    page[i] = ' ';
    page[i + 1] = BlankAttribute;
  }
  return page;
}

}  // namespace

Terminal::Terminal() : page_(BlankPage()) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw std::runtime_error("TEMPORIA must be run in a terminal");
  std::setlocale(LC_CTYPE, "");
  unicode_ = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  if (pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  // Before ncurses starts, so that it leaves these signals to us.
  InstallSignalHandlers();
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    RestoreSignalHandlers();
    CloseSignalPipe();
    throw std::runtime_error("TEMPORIA cannot work with this terminal type");
  }
  raw();
  noecho();
  nonl();
  // ncurses would break off an update when a key is waiting; the rest would then wait for the
  // page to change again.
  typeahead(-1);
  SetUpColours();
  decoder_ = KeyDecoder(TerminfoKeys());
  fits_ = COLS >= ScreenColumns && LINES >= ScreenRows;
}

Terminal::~Terminal() {
  Close();
}

void Terminal::Close() {
  if (screen_ == nullptr) return;
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  RestoreSignalHandlers();
  CloseSignalPipe();
}

void Terminal::InstallSignalHandlers() {
  terminationSignal = 0;
  resizeRequested = 0;
  wakeUpFd = signalPipe_[1];
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(SignalDispositions); ++i) {
    action.sa_handler = SignalDispositions[i].handled ? OnSignal : SIG_IGN;
    sigaction(SignalDispositions[i].signal, &action, &savedActions_[i]);
  }
}

void Terminal::RestoreSignalHandlers() {
  for (std::size_t i = 0; i < std::size(SignalDispositions); ++i)
    sigaction(SignalDispositions[i].signal, &savedActions_[i], nullptr);
  wakeUpFd = -1;
}

void Terminal::CloseSignalPipe() {
  for (int& fd : signalPipe_) {
    close(fd);
    fd = -1;
  }
}

void Terminal::SetUpColours() {
  if (!has_colors()) return;
  start_color();
  // Pair 0 becomes the terminal's own colours, which every update ends on. Without this it is
  // white on black, set again at the end of every update: ten bytes more each time the clock
  // ticks.
  use_default_colors();
  depth_ = COLORS >= 256  ? ColourDepth::Xterm256
           : COLORS >= 16 ? ColourDepth::Sixteen
           : COLORS >= 8  ? ColourDepth::Eight
                          : ColourDepth::None;
}

std::uint8_t Terminal::VideoMode() const {
  return depth_ == ColourDepth::None ? MonochromeVideoMode : ColourVideoMode;
}

void Terminal::PlaceCursor(int column, int row) {
  cursorColumn_ = column;
  cursorRow_ = row;
}

void Terminal::SetCursorType(std::uint8_t startLine, std::uint8_t /*endLine*/) {
  cursorShape_ = (startLine & HiddenCursorBit) != 0     ? CursorShape::Hidden
                 : startLine >= FirstMonochromeScanLine ? CursorShape::Large
                                                        : CursorShape::Normal;
}

void Terminal::Bell() {
  beep();
}

bool Terminal::KeyPressed() {
  ThrowIfEnding();
  if (decoder_.HasKey()) return true;
  // A loop that polls and changes nothing is idle: it may sleep until the clock's next second,
  // when its clock line has something new to show. A key wakes it at once.
  const bool changed = Present();
  const bool idle = !changed && !activity_;
  activity_ = false;
  AwaitEvents(idle ? MillisecondsPastNextSecond() : 0);
  return decoder_.HasKey();
}

std::uint8_t Terminal::ReadKey() {
  ThrowIfEnding();
  Present();
  activity_ = true;
  while (!decoder_.HasKey()) AwaitEvents(NoTimeout);
  return decoder_.NextKey();
}

void Terminal::Wait(unsigned milliseconds) {
  ThrowIfEnding();
  Present();
  activity_ = true;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
  while (SteadyClock::now() < deadline) AwaitEvents(MillisecondsUntil(deadline));
}

bool Terminal::Present() {
  const bool changed = page_ != presented_ || cursorColumn_ != presentedColumn_ ||
                       cursorRow_ != presentedRow_ || cursorShape_ != presentedShape_;
  if (changed || repaintAll_) {
    if (fits_)
      DrawPage();
    else if (repaintAll_)
      DrawTooSmallMessage();
    repaintAll_ = false;
  }
  presented_ = page_;
  presentedColumn_ = cursorColumn_;
  presentedRow_ = cursorRow_;
  presentedShape_ = cursorShape_;
  return changed;
}

void Terminal::DrawPage() {
  // A cursor that is to vanish goes before the drawing and one that is to appear after it, so it
  // never runs across the screen while the cells are written.
  if (cursorShape_ == CursorShape::Hidden) ShowCursorShape();
  for (int row = 1; row <= ScreenRows; ++row)
    for (int column = 1; column <= ScreenColumns; ++column) {
      const std::size_t offset = CellOffset(column, row);
      if (repaintAll_ || page_[offset] != presented_[offset] ||
          page_[offset + 1] != presented_[offset + 1])
        DrawCell(column, row);
    }
  wmove(stdscr, cursorRow_ - 1, cursorColumn_ - 1);
  wnoutrefresh(stdscr);
  doupdate();
  ShowCursorShape();
}

void Terminal::DrawCell(int column, int row) {
  const std::size_t offset = CellOffset(column, row);
  const std::uint8_t code = page_[offset];
  const std::uint8_t attribute = page_[offset + 1];
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;

  attr_t attributes = (attribute & BlinkBit) != 0 ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (depth_ == ColourDepth::None) {
    if (background != 0) attributes |= A_REVERSE;
    if ((foreground & BrightBit) != 0) attributes |= A_BOLD;
  } else {
    // Eight colours have no bright foregrounds; bold stands in for them as on the Linux console.
    if (depth_ == ColourDepth::Eight && (foreground & BrightBit) != 0) attributes |= A_BOLD;
    pair = PairFor(foreground, background);
  }

  wchar_t text[2] = {};
  if (unicode_) {
    text[0] = static_cast<wchar_t>(Cp437Glyph(code));
  } else if (const char letter = Cp437LineDrawing(code); letter != '\0') {
    const chtype lineDrawing = NCURSES_ACS(letter);
    text[0] = static_cast<wchar_t>(lineDrawing & A_CHARTEXT);
    attributes |= lineDrawing & A_ALTCHARSET;
  } else {
    text[0] = static_cast<wchar_t>(Cp437Ascii(code));
  }
  cchar_t cell;
  setcchar(&cell, text, attributes, pair, nullptr);
  mvwadd_wchnstr(stdscr, row - 1, column - 1, &cell, 1);
}

short Terminal::TerminalColour(int colour) const {
  switch (depth_) {
    case ColourDepth::Xterm256:
      return Xterm256Colours[colour];
    case ColourDepth::Sixteen:
      return static_cast<short>((colour & BrightBit) + AnsiColours[colour & 7]);
    default:
      return AnsiColours[colour & 7];
  }
}

// Pairs are made as the page first uses them. Only a terminal of eight colours and 64 pairs can
// run out, once every one of its combinations has been shown; the last one then keeps the
// terminal's own colours.
short Terminal::PairFor(int foreground, int background) {
  const int shownForeground = depth_ == ColourDepth::Eight ? foreground & 7 : foreground;
  short& pair = pairs_[background * 16 + shownForeground];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    init_pair(nextPair_, TerminalColour(shownForeground), TerminalColour(background));
    pair = nextPair_++;
  }
  return pair;
}

void Terminal::ShowCursorShape() {
  const CursorShape shape = fits_ ? cursorShape_ : CursorShape::Hidden;
  if (shownShape_ == shape) return;
  shownShape_ = shape;
  if (shape == CursorShape::Hidden)
    curs_set(0);
  else if (shape == CursorShape::Normal || curs_set(2) == ERR)
    curs_set(1);
}

void Terminal::DrawTooSmallMessage() {
  const std::string lines[] = {
      "This terminal is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
      "TEMPORIA needs " + std::to_string(ScreenColumns) + " x " + std::to_string(ScreenRows) + ":",
      "please make it larger.",
  };
  werase(stdscr);
  const int top = std::max(0, (LINES - static_cast<int>(std::size(lines))) / 2);
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    const int width = static_cast<int>(lines[i].size());
    const int left = std::max(0, (COLS - width) / 2);
    mvwaddnstr(stdscr, top + static_cast<int>(i), left, lines[i].c_str(), COLS - left);
  }
  wnoutrefresh(stdscr);
  doupdate();
  ShowCursorShape();
}

void Terminal::AwaitEvents(int timeoutMilliseconds) {
  if (decoder_.Incomplete()) {
    const int untilDeadline = MillisecondsUntil(sequenceDeadline_);
    timeoutMilliseconds = timeoutMilliseconds == NoTimeout
                              ? untilDeadline
                              : std::min(timeoutMilliseconds, untilDeadline);
  }
  pollfd sources[] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe_[0], POLLIN, 0}};
  const int ready = poll(sources, std::size(sources), timeoutMilliseconds);
  if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
  if (ready > 0 && sources[1].revents != 0) {
    char drained[64];
    while (read(signalPipe_[0], drained, sizeof drained) > 0) {
    }
  }
  if (resizeRequested != 0) {
    resizeRequested = 0;
    HandleResize();
  }
  if (ready > 0 && sources[0].revents != 0)
    ReadInput();
  else if (decoder_.Incomplete() && SteadyClock::now() >= sequenceDeadline_)
    decoder_.Timeout();
  ThrowIfEnding();
}

void Terminal::ReadInput() {
  char bytes[256];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count > 0) {
    decoder_.Feed({bytes, static_cast<std::size_t>(count)});
    if (decoder_.Incomplete()) sequenceDeadline_ = SteadyClock::now() + SequenceWait;
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    terminalGone_ = true;
  }
}

void Terminal::HandleResize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
  fits_ = COLS >= ScreenColumns && LINES >= ScreenRows;
  werase(stdscr);
  clearok(curscr, TRUE);
  repaintAll_ = true;
  Present();
}

void Terminal::ThrowIfEnding() const {
  if (terminationSignal != 0) throw TerminationRequest(terminationSignal);
  if (terminalGone_) throw TerminationRequest(SIGHUP);
}

}  // namespace temporia
