/*
 * Stands in for the devices of the program under test, with a script of steps as the keyboard and
 * a millisecond counter as the clock. Keyboard and clock work together: a poll that finds nothing
 * ready moves time on by one millisecond, while a read jumps to the end of a pause. FakeMachine
 * surrounds them with a temporary current directory that lasts as long as the object.
 */
#include "support/fake_platform.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace temporia::testing {

namespace {
constexpr std::int64_t MsPerDay = 24LL * 60 * 60 * 1000;
// Ten minutes of the program waiting on an empty script is a test that forgot a key.
constexpr std::int64_t IdleLimitMs = 10 * 60 * 1000;
}  // namespace

// Splits the moment into midnight of its day and milliseconds since then, so 4:12:09 is stored as
// 15129000. NowMs starts again from zero, so times taken before this call cannot be compared with
// later ones.
void FakeClock::Set(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  start_ = sys_days{std::chrono::year{year} / month / day};
  startMsOfDay_ = ((hour * 60LL + minute) * 60 + second) * 1000;
  nowMs_ = 0;
}

CalendarDate FakeClock::Date() {
  using namespace std::chrono;
  // Whole days passed since start_ carry the date on: a clock set to 23:59:59 shows the next day
  // after one second.
  const sys_days today = start_ + days{(startMsOfDay_ + nowMs_) / MsPerDay};
  const year_month_day date{today};
  return {static_cast<std::uint16_t>(static_cast<int>(date.year())),
          static_cast<std::uint8_t>(static_cast<unsigned>(date.month())),
          static_cast<std::uint8_t>(static_cast<unsigned>(date.day())),
          static_cast<std::uint8_t>(weekday{today}.c_encoding())};
}

TimeOfDay FakeClock::Time() {
  const std::int64_t ms = (startMsOfDay_ + nowMs_) % MsPerDay;
  // The last field is hundredths of a second: 1234 ms gives 1 second and 23.
  return {static_cast<std::uint8_t>(ms / 3'600'000), static_cast<std::uint8_t>(ms / 60'000 % 60),
          static_cast<std::uint8_t>(ms / 1000 % 60), static_cast<std::uint8_t>(ms / 10 % 100)};
}

// Reading waits out what is left of a pause, including one the program has already polled
// through to its end.
void FakeKeyboard::SkipPause() {
  while (!script_.empty() && script_.front().pauseMs > 0) {
    Step& pause = script_.front();
    // A pause that polling has already started keeps its end, so after 3 ms of a 10 ms pause only
    // 7 ms are added.
    if (pause.pauseEndMs < 0) pause.pauseEndMs = clock_.NowMs() + pause.pauseMs;
    if (clock_.NowMs() < pause.pauseEndMs) clock_.Advance(pause.pauseEndMs - clock_.NowMs());
    script_.pop_front();
  }
}

// The first poll fixes when the pause ends. Once the clock gets there the step is dropped and the
// next one is examined, since pauses can follow each other.
bool FakeKeyboard::InPause() {
  if (script_.empty() || script_.front().pauseMs == 0) return false;
  Step& pause = script_.front();
  if (pause.pauseEndMs < 0) pause.pauseEndMs = clock_.NowMs() + pause.pauseMs;
  if (clock_.NowMs() < pause.pauseEndMs) return true;
  script_.pop_front();
  return InPause();
}

void FakeKeyboard::RunActions() {
  while (!script_.empty() && script_.front().action) {
    // The step is removed before its action runs, so the action may add steps to the script, and
    // one that throws is not run again.
    const std::function<void()> action = std::move(script_.front().action);
    script_.pop_front();
    action();
  }
}

bool FakeKeyboard::KeyPressed() {
  RunActions();
  if (InPause()) {
    clock_.Advance(1);
    return false;
  }
  // InPause may have dropped a finished pause and brought an action to the front, so actions are
  // run again.
  RunActions();
  if (!script_.empty()) {
    lastKeyMs_ = clock_.NowMs();
    return true;
  }
  clock_.Advance(1);
  // The time counts from the last key, pauses included, but this check is reached only when the
  // script is empty.
  if (clock_.NowMs() - lastKeyMs_ > IdleLimitMs) throw ScriptRanDry();
  return false;
}

std::uint8_t FakeKeyboard::ReadKey() {
  RunActions();
  SkipPause();
  RunActions();
  if (script_.empty()) throw ScriptRanDry();
  lastKeyMs_ = clock_.NowMs();
  const std::uint8_t key = script_.front().key;
  script_.pop_front();
  return key;
}

void FakeKeyboard::Type(std::string_view characters) {
  for (char c : characters) {
    // Makes the first poll after the previous key find nothing ready.
    Pause(1);
    script_.push_back({static_cast<std::uint8_t>(c), 0});
  }
}

void FakeKeyboard::Press(std::uint8_t scanCode) {
  Pause(1);
  // No pause goes between the two bytes, so the scan code is ready as soon as the zero has been
  // read.
  script_.push_back({0, 0});
  script_.push_back({scanCode, 0});
}

void FakeKeyboard::TypeAhead(std::string_view characters) {
  for (char c : characters) script_.push_back({static_cast<std::uint8_t>(c), 0});
}

void FakeKeyboard::Pause(unsigned milliseconds) {
  // A step with no pause and no action counts as a key, so a pause of zero must not be queued.
  if (milliseconds > 0) script_.push_back({0, milliseconds});
}

void FakeKeyboard::Then(std::function<void()> action) {
  script_.push_back({0, 0, -1, std::move(action)});
}

std::vector<unsigned> FakeSpeaker::Frequencies() const {
  std::vector<unsigned> hz;
  for (const auto& tone : tones) hz.push_back(tone.hz);
  return hz;
}

std::uint8_t FakePrinter::NextStatus() const {
  return statuses.empty() ? PrinterReady : statuses.front();
}

std::uint8_t FakePrinter::PrintCharacter(std::uint8_t character) {
  portBytes += static_cast<char>(character);
  allBytes += static_cast<char>(character);
  return NextStatus();
}

std::uint8_t FakePrinter::Initialise() {
  ++initialisations;
  return NextStatus();
}

std::uint8_t FakePrinter::Status() {
  const std::uint8_t status = NextStatus();
  if (!statuses.empty()) statuses.pop_front();
  return status;
}

void FakePrinter::WriteDevice(std::span<const std::uint8_t> bytes) {
  deviceBytes.append(bytes.begin(), bytes.end());
  allBytes.append(bytes.begin(), bytes.end());
}

FakeMachine::FakeMachine() : previousDirectory_(std::filesystem::current_path()) {
  clock.Set(2026, 12, 22, 4, 12, 9);
  std::string pattern = (std::filesystem::temp_directory_path() / "temporia-test-XXXXXX").string();
  // mkdtemp writes the final name over the X characters in place, so pattern has to be a
  // modifiable string.
  directory_ = ::mkdtemp(pattern.data());
  // Copied through streams, which go on after a signal: std::filesystem::copy gives up when the
  // fuzzers' timer interrupts it.
  for (const char* shipped : {"CONFIG.TPR", "IBMGRAPH.DRV"}) {
    std::ifstream from(std::filesystem::path(TEMPORIA_SOURCE_DIR) / "data" / shipped,
                       std::ios::binary);
    std::ofstream(directory_ / shipped, std::ios::binary) << from.rdbuf();
  }
  std::filesystem::current_path(directory_);
}

FakeMachine::~FakeMachine() {
  // Leaves the directory before deleting it. The error code keeps a failed removal from throwing
  // out of the destructor.
  std::filesystem::current_path(previousDirectory_);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::string FakeMachine::FileBytes(const std::filesystem::path& name) const {
  std::ifstream file(directory_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void FakeMachine::WriteFile(const std::filesystem::path& name, std::string_view bytes) const {
  std::ofstream(directory_ / name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace temporia::testing
