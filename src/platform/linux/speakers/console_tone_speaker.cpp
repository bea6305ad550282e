#include "platform/linux/speakers/console_tone_speaker.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace temporia {

namespace {

// The PC's timer input clock; the console takes a tone as the timer's divisor, as the speaker did.
constexpr unsigned TimerClock = 1193182;
constexpr unsigned LargestDivisor = 0xFFFF;
// A tone is started with a time limit the kernel enforces, so that a program killed in the middle
// of a tone does not leave the speaker sounding. The program's longest tone is 20 ms.
constexpr unsigned SafetyMilliseconds = 1000;
// The tone bit of an input device's sound capabilities (SND_TONE).
constexpr unsigned long ToneCapability = 1UL << 2;

unsigned long Divisor(unsigned hz) {
  return hz == 0 ? 0 : std::clamp(TimerClock / hz, 1U, LargestDivisor);
}

// Without a device that takes tones the kernel accepts them and plays nothing, and an audio
// device, if there is one, would serve better.
bool ToneDeviceExists() {
  std::error_code error;
  for (const auto& device : std::filesystem::directory_iterator("/sys/class/input", error)) {
    std::ifstream capabilities(device.path() / "capabilities" / "snd");
    unsigned long bits = 0;
    if (capabilities >> std::hex >> bits && (bits & ToneCapability) != 0) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<ConsoleToneSpeaker> ConsoleToneSpeaker::Open() {
  const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return nullptr;
  // Turning the tone off answers only on a Linux console, and only where the program may sound it.
  if (ioctl(terminal, KIOCSOUND, 0) != 0 || !ToneDeviceExists()) {
    close(terminal);
    return nullptr;
  }
  return std::unique_ptr<ConsoleToneSpeaker>(new ConsoleToneSpeaker(terminal));
}

ConsoleToneSpeaker::~ConsoleToneSpeaker() {
  StopTone();
  close(terminal_);
}

void ConsoleToneSpeaker::StartTone(unsigned hz) {
  ioctl(terminal_, KDMKTONE, (SafetyMilliseconds << 16) | Divisor(hz));
}

void ConsoleToneSpeaker::StopTone() {
  ioctl(terminal_, KIOCSOUND, 0);
}

}  // namespace temporia
