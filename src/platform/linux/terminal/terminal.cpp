#include "platform/linux/terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "codepage/code_page_437.h"
#include "platform/dos_errors.h"
#include "platform/linux/terminal/glyph_stand_ins.h"
#include "platform/linux/terminal/terminal_type.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

// A key sequence's bytes normally come in one burst; a lone ESC is the ESC key once this passed.
// ESCDELAY, in milliseconds as ncurses reads it, gives a slow link more.
constexpr auto DefaultEscapeWait = std::chrono::milliseconds(25);
constexpr long LongestEscapeWait = 10000;
// The rest of a sequence that came after the wait above is still known for what it is this much
// longer, so that it never reaches a screen as typed characters.
constexpr int LateRestFactor = 10;
constexpr auto ShortestLateRest = std::chrono::milliseconds(250);
// Waking just after the second has turned lets the clock line show the new second at once.
constexpr auto SecondBoundaryMargin = std::chrono::milliseconds(5);
constexpr int NoTimeout = -1;

constexpr std::uint8_t HiddenCursorBit = 0x20;
// Start lines from 8 on belong to the monochrome adapter's taller character cell.
constexpr std::uint8_t FirstMonochromeScanLine = 8;

std::chrono::milliseconds EscapeWait() {
  const char* setting = std::getenv("ESCDELAY");
  if (setting == nullptr || *setting == '\0') return DefaultEscapeWait;
  char* end = nullptr;
  const long milliseconds = std::strtol(setting, &end, 10);
  if (*end != '\0' || milliseconds < 0) return DefaultEscapeWait;
  return std::chrono::milliseconds(std::min(milliseconds, LongestEscapeWait));
}

std::vector<TerminalKey> TerminfoKeys() {
  std::vector<TerminalKey> keys;
  for (const auto& [capability, scanCode] : DescribedKeys()) {
    const char* sequence = tigetstr(capability);
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
    if (sequence[0] == '\x1b' && sequence[1] != '\0') keys.push_back({sequence, scanCode});
  }
  return keys;
}

// The characters of the locale's 8-bit encoding; ISO-8859-1 when the locale does not say.
UpperHalfCharacters LocaleUpperHalf() {
  UpperHalfCharacters characters{};
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::wint_t character = std::btowc(byte);
    characters[byte - 0x80] = character == WEOF ? U'\0' : static_cast<char32_t>(character);
  }
  return characters;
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

}  // namespace

Terminal::Terminal() : escapeWait_(EscapeWait()) {}

Result<std::unique_ptr<Terminal>> Terminal::TakeOver() {
  std::unique_ptr<Terminal> terminal(new Terminal);
  if (const Result<> started = terminal->Start(); !started) return started.Error();
  return terminal;
}

Result<> Terminal::Start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return Failure{DeviceWriteFault, "TEMPORIA must be run in a terminal"};
  if (Result<> usable = CheckTerminalType(std::getenv("TERM")); !usable) return usable;
  std::setlocale(LC_CTYPE, "");
  unicode_ = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  // Before ncurses starts, so that it leaves these signals to us.
  Result<std::unique_ptr<SignalPipe>> signals = SignalPipe::Install();
  if (!signals) return signals.Error();
  signals_ = std::move(*signals);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    signals_.reset();
    return Failure{DeviceWriteFault, "TEMPORIA cannot work with the terminal type TERM=" +
                                         std::string(std::getenv("TERM"))};
  }
  raw();
  noecho();
  nonl();
  // ncurses would break off an update when a key is waiting; the rest would then wait for the
  // page to change again.
  typeahead(-1);
  colours_.SetUp();
  std::optional<UpperHalfCharacters> upperHalf;
  if (!unicode_) {
    upperHalf = LocaleUpperHalf();
    localeGlyphs_ = Cp437GlyphsIn(*upperHalf);
    lineDrawingArrows_ = LineDrawingHasArrows(std::getenv("TERM"));
  }
  decoder_ = KeyDecoder(TerminfoKeys(), upperHalf);
  display_.Resize(COLS, LINES);
  return Done{};
}

Terminal::~Terminal() {
  Close();
}

void Terminal::Close() {
  if (screen_ == nullptr) return;
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  signals_.reset();
}

std::uint8_t Terminal::VideoMode() const {
  return colours_.Depth() == ColourDepth::None ? MonochromeVideoMode : ColourVideoMode;
}

void Terminal::PlaceCursor(int column, int row) {
  display_.PlaceCursor(column, row);
}

void Terminal::SetCursorType(std::uint8_t startLine, std::uint8_t /*endLine*/) {
  display_.SetCursorShape((startLine & HiddenCursorBit) != 0     ? CursorShape::Hidden
                          : startLine >= FirstMonochromeScanLine ? CursorShape::Large
                                                                 : CursorShape::Normal);
}

void Terminal::Bell() {
  beep();
}

bool Terminal::KeyPressed() {
  ThrowIfEnding();
  // What came while the program worked is typed ahead, a key whose bytes have only begun to come
  // included: the program throws it away with the others, or takes it, but never finds it only
  // after a moment.
  if (!decoder_.HasKey()) TakeInput(0);
  if (decoder_.HasKey()) return true;
  // A key that comes once the screen has changed was typed at the new screen; the next check
  // finds it.
  const bool changed = Present();
  const bool idle = !changed && !activity_;
  activity_ = false;
  if (changed) return false;
  if (idle) ReleaseStartUpHeap();
  // A loop that polls and changes nothing is idle: it may sleep until the clock's next second,
  // when its clock line has something new to show. A key wakes it at once.
  TakeInput(idle ? MillisecondsPastNextSecond() : 0);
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
  const FlushPlan plan = display_.Flush();
  if (plan.tooSmall) {
    if (plan.redrawAll) DrawTooSmallMessage();
  } else if (plan.changed || plan.redrawAll) {
    Draw(plan);
  }
  return plan.changed;
}

void Terminal::Draw(const FlushPlan& plan) {
  // A cursor that is to vanish goes before the drawing and one that is to appear after it, so it
  // never runs across the screen while the cells are written.
  if (plan.cursorShape == CursorShape::Hidden) ShowCursorShape(plan.cursorShape);
  for (const CellUpdate& cell : plan.cells) DrawCell(cell);
  wmove(stdscr, plan.cursorRow - 1, plan.cursorColumn - 1);
  wnoutrefresh(stdscr);
  doupdate();
  ShowCursorShape(plan.cursorShape);
}

void Terminal::DrawCell(const CellUpdate& cell) {
  CellStyle style = colours_.StyleOf(cell.attribute);
  wchar_t text[2] = {};
  if (unicode_ || localeGlyphs_[cell.code]) {
    text[0] = static_cast<wchar_t>(Cp437Glyph(cell.code));
  } else if (const char letter = Cp437LineDrawing(cell.code, lineDrawingArrows_); letter != '\0') {
    const chtype lineDrawing = NCURSES_ACS(letter);
    text[0] = static_cast<wchar_t>(lineDrawing & A_CHARTEXT);
    style.attributes |= lineDrawing & A_ALTCHARSET;
  } else {
    text[0] = static_cast<wchar_t>(Cp437Ascii(cell.code));
  }
  cchar_t shown;
  setcchar(&shown, text, style.attributes, style.pair, nullptr);
  mvwadd_wchnstr(stdscr, cell.row - 1, cell.column - 1, &shown, 1);
}

void Terminal::ShowCursorShape(CursorShape shape) {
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
      "TEMPORIA needs " + std::to_string(ScreenColumns) + " x " + std::to_string(ViewRows) + ":",
      "please make it larger.",
      "Until then the keys you press are ignored.",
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
  ShowCursorShape(CursorShape::Hidden);
}

void Terminal::AwaitEvents(int timeoutMilliseconds) {
  if (decoder_.Incomplete()) {
    const int untilDeadline = MillisecondsUntil(sequenceDeadline_);
    timeoutMilliseconds = timeoutMilliseconds == NoTimeout
                              ? untilDeadline
                              : std::min(timeoutMilliseconds, untilDeadline);
  }
  pollfd sources[] = {{STDIN_FILENO, POLLIN, 0}, {signals_->WakeUpFd(), POLLIN, 0}};
  const int ready = poll(sources, std::size(sources), timeoutMilliseconds);
  if (ready < 0 && errno != EINTR)
    throw RuntimeError(DeviceReadFault, std::string("poll: ") + std::strerror(errno));
  if (ready > 0 && sources[1].revents != 0) signals_->Drain();
  if (signals_->TakeResize()) HandleResize();
  if (ready > 0 && sources[0].revents != 0) {
    ReadInput();
  } else if (decoder_.Incomplete() && SteadyClock::now() >= sequenceDeadline_) {
    decoder_.Timeout();
    lateRestDeadline_ =
        SteadyClock::now() + std::max(LateRestFactor * escapeWait_, ShortestLateRest);
  }
  // Keys pressed while the page cannot be shown would act on a screen nobody sees.
  if (!display_.Fits()) decoder_.DiscardKeys();
  ThrowIfEnding();
}

void Terminal::TakeInput(int timeoutMilliseconds) {
  AwaitEvents(timeoutMilliseconds);
  while (decoder_.Incomplete()) AwaitEvents(MillisecondsUntil(sequenceDeadline_));
}

void Terminal::ReadInput() {
  char bytes[256];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count > 0) {
    if (SteadyClock::now() >= lateRestDeadline_) decoder_.ForgetCutSequence();
    decoder_.Feed({bytes, static_cast<std::size_t>(count)});
    if (decoder_.Incomplete()) sequenceDeadline_ = SteadyClock::now() + escapeWait_;
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    terminalGone_ = true;
  }
}

void Terminal::HandleResize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
  display_.Resize(COLS, LINES);
  werase(stdscr);
  clearok(curscr, TRUE);
  Present();
}

// The first idle wait ends the start-up. What it needed only once (a directory's entries, the
// terminal's description read twice, the first full repaint's cells) has been freed by then,
// but the allocator keeps freed pages mapped; they go back to the system here.
void Terminal::ReleaseStartUpHeap() {
  if (startUpHeapReleased_) return;
  startUpHeapReleased_ = true;
  malloc_trim(0);
}

void Terminal::ThrowIfEnding() const {
  if (const int signal = signals_ ? signals_->TerminationSignal() : 0; signal != 0)
    throw TerminationRequest(signal);
  if (terminalGone_) throw TerminationRequest(SIGHUP);
}

}  // namespace temporia
