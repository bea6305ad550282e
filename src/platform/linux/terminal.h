// The user's terminal as the PC's display and keyboard, on ncursesw.
//
// The program writes the video page; the terminal shows it whenever the program waits (a key
// check, a key read, a delay), sending only the cells that changed. Keys are read as bytes and
// decoded by KeyDecoder into PC key codes. SIGTERM, SIGHUP and a terminal that went away make the
// next wait throw TerminationRequest; Ctrl-C is an ordinary key. A terminal smaller than 80 x 25
// shows a message in place of the page until it is large enough again.
#pragma once

#include <array>
#include <chrono>
#include <csignal>
#include <optional>

#include "platform/keyboard.h"
#include "platform/linux/key_decoder.h"
#include "platform/screen.h"

struct screen;

namespace temporia {

class Terminal final : public Screen, public Keyboard {
 public:
  // Takes over the terminal on stdin and stdout; std::runtime_error when they are not one.
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Gives the terminal back to the user as it was; later calls do nothing.
  void Close();

  VideoPage& Page() override { return page_; }
  std::uint8_t VideoMode() const override;
  void PlaceCursor(int column, int row) override;
  void SetCursorType(std::uint8_t startLine, std::uint8_t endLine) override;
  void Bell() override;

  bool KeyPressed() override;
  std::uint8_t ReadKey() override;

  // Shows the page, then waits; keys typed meanwhile stay buffered.
  void Wait(unsigned milliseconds);
  // Something other than the screen is happening (the printer prints): the next key check must not
  // wait for the clock's next second.
  void NoteActivity() { activity_ = true; }

 private:
  enum class ColourDepth { None, Eight, Sixteen, Xterm256 };
  enum class CursorShape { Hidden, Normal, Large };
  using SteadyClock = std::chrono::steady_clock;

  void SetUpColours();
  void InstallSignalHandlers();
  void RestoreSignalHandlers();
  void CloseSignalPipe();

  bool Present();
  void DrawPage();
  void DrawCell(int column, int row);
  void DrawTooSmallMessage();
  void ShowCursorShape();
  short PairFor(int foreground, int background);
  short TerminalColour(int colour) const;

  // Waits for input, a signal or the end of a started key sequence, at most timeout (-1: no limit).
  void AwaitEvents(int timeoutMilliseconds);
  void ReadInput();
  void HandleResize();
  void ThrowIfEnding() const;

  screen* screen_ = nullptr;
  int signalPipe_[2] = {-1, -1};
  std::array<struct sigaction, 6> savedActions_{};
  bool unicode_ = true;
  ColourDepth depth_ = ColourDepth::None;
  short pairs_[16 * 8] = {};
  short nextPair_ = 1;

  VideoPage page_{};
  VideoPage presented_{};
  bool repaintAll_ = true;
  bool fits_ = true;
  int cursorColumn_ = 1, cursorRow_ = 1;
  CursorShape cursorShape_ = CursorShape::Normal;
  std::optional<CursorShape> shownShape_;
  int presentedColumn_ = 0, presentedRow_ = 0;
  CursorShape presentedShape_ = CursorShape::Normal;
  bool activity_ = false;

  KeyDecoder decoder_;
  SteadyClock::time_point sequenceDeadline_{};
  bool terminalGone_ = false;
};

}  // namespace temporia
