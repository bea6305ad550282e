// A machine for the fuzzers, all in memory so that each input runs in microseconds: files in a
// map, a page, a keyboard that types one key a given number of times, a clock that moves only when
// the program waits, a printer that is always ready.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace temporia::fuzz {

// The keyboard has typed all it was given: the program waited for more, which for an input that
// only reads files means it is at a prompt. The fuzzer ends the run there.
struct KeysRanOut : std::runtime_error {
  KeysRanOut() : std::runtime_error("keys ran out") {}
};

// DOS names matched without regard to case or a leading ".\"; "\" and "/" both separate.
class MemoryFiles : public HostFiles {
 public:
  Result<std::unique_ptr<HostFile>> Open(std::string_view dosPath, FileMode mode) override;
  Result<> Remove(std::string_view dosPath) override;
  Result<> Rename(std::string_view from, std::string_view to) override;
  std::optional<FileIdentity> IdentityOf(std::string_view dosPath) override;

  void Put(std::string_view dosPath, std::string_view bytes);
  // The bytes of the file, nothing when there is none.
  const std::string* Find(std::string_view dosPath) const;

 private:
  std::map<std::string, std::string> files_;
};

class MemoryMachine {
 public:
  // The keyboard types key, count times.
  MemoryMachine(std::uint8_t key, int count);

  MemoryFiles files;
  Platform& platform() { return platform_; }

 private:
  struct Display : Screen {
    VideoPage& Page() override { return page; }
    std::uint8_t VideoMode() const override { return ColourVideoMode; }
    void PlaceCursor(int, int) override {}
    void SetCursorType(std::uint8_t, std::uint8_t) override {}
    void Bell() override {}
    VideoPage page{};
  };
  // Each key arrives a moment after the program starts to look for it, as a typed key does: a
  // poll first finds none, the next one finds it. Polling on after the last key ends the run.
  struct Keys : Keyboard {
    Keys(std::uint8_t typed, int count) : key(typed), left(count) {}
    bool KeyPressed() override {
      if (left <= 0) throw KeysRanOut();
      arrived = !arrived;
      return arrived;
    }
    std::uint8_t ReadKey() override {
      if (left-- <= 0) throw KeysRanOut();
      arrived = false;
      return key;
    }
    std::uint8_t key;
    int left;
    bool arrived = false;
  };
  struct Silence : Speaker {
    void StartTone(unsigned) override {}
    void StopTone() override {}
  };
  struct StoppedClock : Clock {
    CalendarDate Date() override { return {2026, 12, 22, 2}; }
    TimeOfDay Time() override { return {9, 30, static_cast<std::uint8_t>(ms / 1000 % 60), 0}; }
    void Delay(unsigned milliseconds) override { ms += milliseconds; }
    std::uint64_t ms = 0;
  };
  struct ReadyPrinter : PrinterPort {
    std::uint8_t PrintCharacter(std::uint8_t) override { return PrinterReady; }
    std::uint8_t Initialise() override { return PrinterReady; }
    std::uint8_t Status() override { return PrinterReady; }
    void WriteDevice(std::span<const std::uint8_t>) override {}
  };

  Display screen_;
  Keys keyboard_;
  Silence speaker_;
  StoppedClock clock_;
  ReadyPrinter printer_;
  Platform platform_;
};

}  // namespace temporia::fuzz
