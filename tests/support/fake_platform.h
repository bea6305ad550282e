// The machine as a test wants it: a page to read, scripted keys, a virtual clock that moves only
// when the program waits, recorded tones and bells, a printer with scripted status bytes, and a
// fresh temporary current directory for files, holding the shipped CONFIG.TPR and IBMGRAPH.DRV so
// that start-up opens without dialogs, as in the directory of `make run`.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/host/host_files.h"
#include "platform/platform.h"

namespace temporia::testing {

// Thrown when the program waits for a key the script does not have: the test fails, never hangs.
struct ScriptRanDry : std::runtime_error {
  ScriptRanDry()
      : std::runtime_error("the key script ran dry while the program waited for a key") {}
};

class FakeClock : public Clock {
 public:
  CalendarDate Date() override;
  TimeOfDay Time() override;
  void Delay(unsigned milliseconds) override { nowMs_ += milliseconds; }

  void Set(int year, int month, int day, int hour, int minute, int second);
  void Advance(std::int64_t milliseconds) { nowMs_ += milliseconds; }
  std::int64_t NowMs() const { return nowMs_; }

 private:
  std::chrono::sys_days start_{};
  std::int64_t startMsOfDay_ = 0;
  std::int64_t nowMs_ = 0;
};

class FakeScreen : public Screen {
 public:
  FakeScreen() {
    for (std::size_t i = 0; i < page_.size(); i += 2) page_[i] = ' ', page_[i + 1] = 0x07;
  }
  VideoPage& Page() override { return page_; }
  std::uint8_t VideoMode() const override { return videoMode; }
  void PlaceCursor(int column, int row) override { cursorColumn = column, cursorRow = row; }
  void SetCursorType(std::uint8_t start, std::uint8_t end) override {
    cursorStart = start, cursorEnd = end;
  }
  void Bell() override { ++bells; }

  std::uint8_t videoMode = ColourVideoMode;
  int cursorColumn = 1, cursorRow = 1;
  std::uint8_t cursorStart = 6, cursorEnd = 7;
  int bells = 0;

 private:
  VideoPage page_{};
};

// Keys are DOS codes; an extended key is 0 then its scan code. Type and Press let each key arrive
// a moment after the program starts looking for one, as a user's keys do; TypeAhead puts keys in
// the buffer at once, as keys typed while the program was busy. Polling with no key waiting moves
// the clock on by a millisecond, so loops that wait for a key see time pass.
class FakeKeyboard : public Keyboard {
 public:
  explicit FakeKeyboard(FakeClock& clock) : clock_(clock) {}
  bool KeyPressed() override;
  std::uint8_t ReadKey() override;

  void Type(std::string_view characters);
  void Press(std::uint8_t scanCode);
  void TypeAhead(std::string_view characters);
  // The user does nothing for a while before the next key.
  void Pause(unsigned milliseconds);
  // Runs action when the program next looks for a key at this point of the script: to look at the
  // screen the user sees then, or to throw what the machine would throw there (the platform ends
  // the program's next wait with a TerminationRequest when the terminal goes away).
  void Then(std::function<void()> action);
  bool Empty() const { return script_.empty(); }

 private:
  struct Step {
    std::uint8_t key;
    unsigned pauseMs;              // a pause when non-zero
    std::int64_t pauseEndMs = -1;  // set once the program first waits through the pause
    std::function<void()> action = {};
  };
  void RunActions();
  bool InPause();
  void SkipPause();

  FakeClock& clock_;
  std::deque<Step> script_;
  std::int64_t lastKeyMs_ = 0;
};

struct RecordedTone {
  unsigned hz;
  std::int64_t startMs;
  std::int64_t durationMs;
};

class FakeSpeaker : public Speaker {
 public:
  explicit FakeSpeaker(FakeClock& clock) : clock_(clock) {}
  void StartTone(unsigned hz) override { tones.push_back({hz, clock_.NowMs(), 0}); }
  void StopTone() override { tones.back().durationMs = clock_.NowMs() - tones.back().startMs; }
  std::vector<unsigned> Frequencies() const;

  std::vector<RecordedTone> tones;

 private:
  FakeClock& clock_;
};

// The scripted status bytes are taken one per Status call, so one readiness check takes one;
// printing a character and initialising answer with the next of them without taking it. When
// the script runs out the printer is ready.
class FakePrinter : public PrinterPort {
 public:
  std::uint8_t PrintCharacter(std::uint8_t character) override;
  std::uint8_t Initialise() override;
  std::uint8_t Status() override;
  void WriteDevice(std::span<const std::uint8_t> bytes) override;
  void BeginPage() override { pageStarts.push_back(allBytes.size()); }
  void EndJob() override { ++jobsEnded; }

  std::deque<std::uint8_t> statuses;
  std::string portBytes;    // through the BIOS-style port
  std::string deviceBytes;  // through LPT1
  std::string allBytes;     // both, in the order sent
  int initialisations = 0;
  std::vector<std::size_t> pageStarts;  // where in allBytes each page began
  int jobsEnded = 0;

 private:
  std::uint8_t NextStatus() const;
};

class FakeMachine {
 public:
  FakeMachine();
  ~FakeMachine();
  FakeMachine(const FakeMachine&) = delete;
  FakeMachine& operator=(const FakeMachine&) = delete;

  FakeClock clock;
  FakeScreen screen;
  FakeKeyboard keyboard{clock};
  FakeSpeaker speaker{clock};
  FakePrinter printer;
  LinuxHostFiles files{DriveDirectories{}};  // no drive letters, whatever the host has set
  Platform platform{screen, keyboard, speaker, clock, printer, files};

  // The temporary current directory of the test.
  const std::filesystem::path& Directory() const { return directory_; }
  // The whole of a file in it (empty when there is none), and a file written there.
  std::string FileBytes(const std::filesystem::path& name) const;
  void WriteFile(const std::filesystem::path& name, std::string_view bytes) const;

 private:
  std::filesystem::path previousDirectory_;
  std::filesystem::path directory_;
};

}  // namespace temporia::testing
