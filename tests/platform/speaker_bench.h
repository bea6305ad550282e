// A console on a machine that does nothing but keep virtual time: every delay moves the clock on
// at once, and the speaker under test reads the same clock, so a tone lasts exactly what the
// program waited.
#pragma once

#include <chrono>
#include <memory>
#include <span>
#include <string_view>

#include "console/console.h"
#include "platform/platform.h"
#include "platform/tone_timeline.h"

namespace temporia::testing {

class VirtualClock final : public Clock {
 public:
  CalendarDate Date() override { return {2024, 1, 1, 1}; }
  TimeOfDay Time() override { return {}; }
  void Delay(unsigned milliseconds) override { Advance(std::chrono::milliseconds(milliseconds)); }

  // Time passing outside any delay: the program drawing between two tones.
  void Advance(std::chrono::nanoseconds span) { now_ += span; }
  MonotonicNow Now() {
    return [this] { return now_; };
  }

 private:
  std::chrono::nanoseconds now_{std::chrono::hours(1)};
};

class NoScreen final : public Screen {
 public:
  VideoPage& Page() override { return page_; }
  std::uint8_t VideoMode() const override { return ColourVideoMode; }
  void PlaceCursor(int, int) override {}
  void SetCursorType(std::uint8_t, std::uint8_t) override {}
  void Bell() override {}

 private:
  VideoPage page_{};
};

class NoKeyboard final : public Keyboard {
 public:
  bool KeyPressed() override { return false; }
  std::uint8_t ReadKey() override { return 27; }
};

class NoPrinter final : public PrinterPort {
 public:
  std::uint8_t PrintCharacter(std::uint8_t) override { return PrinterReady; }
  std::uint8_t Initialise() override { return PrinterReady; }
  std::uint8_t Status() override { return PrinterReady; }
  void WriteDevice(std::span<const std::uint8_t>) override {}
};

class NoFiles final : public HostFiles {
 public:
  std::unique_ptr<HostFile> Open(std::string_view, FileMode, int& error) override {
    error = 2;
    return nullptr;
  }
};

// The console sounding through speaker and waiting on clock, with SoundOn as soundOn says.
struct SpeakerBench {
  SpeakerBench(Speaker& speaker, VirtualClock& clock, const bool& soundOn)
      : platform{screen, keyboard, speaker, clock, printer, files}, console(platform, soundOn) {}

  NoScreen screen;
  NoKeyboard keyboard;
  NoPrinter printer;
  NoFiles files;
  Platform platform;
  Console console;
};

}  // namespace temporia::testing
