// The user's terminal as the PC's display and keyboard, on ncursesw.
//
// The program writes the video page; the terminal shows it whenever the program waits (a key
// check, a key read, a delay) or is about to do something that may block (Show), sending only the
// cells that changed. Keys are read as bytes and decoded by KeyDecoder into PC key codes, in the
// locale's encoding. SIGTERM, SIGHUP and a terminal that went away make the next wait throw
// TerminationRequest, and a wait the system refuses ends the program with DeviceReadFault
// (RuntimeError); Ctrl-C is an ordinary key. A terminal smaller than 80 x 24 shows a message
// in place of the page until it is large enough again, and the keys typed meanwhile are thrown
// away unread, so that nothing is done blind.
#pragma once

#include <bitset>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/keyboard.h"
#include "platform/linux/terminal/display_buffer.h"
#include "platform/linux/terminal/key_decoder.h"
#include "platform/linux/terminal/signal_pipe.h"
#include "platform/linux/terminal/terminal_colours.h"
#include "platform/result.h"
#include "platform/screen.h"

struct screen;

namespace temporia {

class Terminal final : public Screen, public Keyboard {
 public:
  // Takes over the terminal on stdin and stdout. Before anything is shown, a failure whose
  // reason is the line to tell the user: DeviceWriteFault when they are not a terminal or TERM
  // names a type that cannot show the program, TooManyOpenFiles when no pipe for the signals can
  // be had.
  static Result<std::unique_ptr<Terminal>> TakeOver();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Gives the terminal back to the user as it was; later calls do nothing.
  void Close();

  VideoPage& Page() override { return display_.Page(); }
  std::uint8_t VideoMode() const override;
  void PlaceCursor(int column, int row) override;
  void SetCursorType(std::uint8_t startLine, std::uint8_t endLine) override;
  void Bell() override;

  bool KeyPressed() override;
  std::uint8_t ReadKey() override;

  // Shows the page, then waits; keys typed meanwhile stay buffered.
  void Wait(unsigned milliseconds);
  // Shows the page now: a write to a printer or a disk may block, and the user must see what the
  // program says while it does.
  void Show() { Present(); }
  // Something other than the screen is happening (the printer prints): the next key check must not
  // wait for the clock's next second.
  void NoteActivity() { activity_ = true; }

 private:
  using SteadyClock = std::chrono::steady_clock;

  Terminal();
  Result<> Start();

  bool Present();
  void Draw(const FlushPlan& plan);
  void DrawCell(const CellUpdate& cell);
  void DrawTooSmallMessage();
  void ShowCursorShape(CursorShape shape);

  // Waits for input, a signal or the end of a started key sequence, at most timeout (-1: no limit).
  void AwaitEvents(int timeoutMilliseconds);
  // Waits as AwaitEvents does, then until a key sequence that has begun is complete or timed out.
  void TakeInput(int timeoutMilliseconds);
  void ReadInput();
  void HandleResize();
  void ThrowIfEnding() const;
  void ReleaseStartUpHeap();

  std::unique_ptr<SignalPipe> signals_;
  screen* screen_ = nullptr;
  bool unicode_ = true;
  std::bitset<256> localeGlyphs_;  // what an 8-bit locale shows as it is
  bool lineDrawingArrows_ = false;
  TerminalColours colours_;
  DisplayBuffer display_;
  std::optional<CursorShape> shownShape_;
  bool activity_ = false;
  bool startUpHeapReleased_ = false;

  KeyDecoder decoder_;
  std::chrono::milliseconds escapeWait_;
  SteadyClock::time_point sequenceDeadline_{};
  SteadyClock::time_point lateRestDeadline_{};
  bool terminalGone_ = false;
};

}  // namespace temporia
