/*
 * Turns start and stop calls into 16-bit samples in an open file. StartTone only notes the silence
 * before the tone; StopTone, once the length is known, writes that silence, then the rendered
 * wave, then the header again with the new size. Samples reach the file through WriteSamples
 * alone, which keeps dataBytes_ in step, and the header takes both its lengths from that count.
 */
#include "sound/wav_speaker.h"

#include <algorithm>
#include <array>
#include <limits>

namespace temporia {

namespace {

constexpr std::size_t HeaderSize = 44;
constexpr std::uint32_t BytesPerSample = 2;
// The RIFF sizes are 32-bit; a recording that reaches them (about twelve hours) stops growing.
constexpr std::uint32_t DataLimit = std::numeric_limits<std::uint32_t>::max() - HeaderSize;
// Long silences are written a second at a time rather than held in memory whole.
constexpr std::size_t SilenceChunk = SampleRate;

class LittleEndian {
 public:
  explicit LittleEndian(std::uint8_t* out) : out_(out) {}
  // The array type admits a literal of four letters plus its closing zero, and the zero is not
  // copied.
  LittleEndian& Text(const char (&tag)[5]) {
    out_ = std::copy(tag, tag + 4, out_);
    return *this;
  }
  LittleEndian& Word(std::uint16_t value) { return Bytes(value, 2); }
  LittleEndian& Long(std::uint32_t value) { return Bytes(value, 4); }

 private:
  LittleEndian& Bytes(std::uint32_t value, int count) {
    // The low byte goes first whatever the machine's own order: Long(48000), 0xBB80, gives 80 BB
    // 00 00.
    for (int i = 0; i < count; ++i) *out_++ = static_cast<std::uint8_t>(value >> (8 * i));
    return *this;
  }
  std::uint8_t* out_;
};

}  // namespace

std::unique_ptr<WavSpeaker> WavSpeaker::Create(const std::string& path, MonotonicNow now) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return nullptr;
  return std::unique_ptr<WavSpeaker>(new WavSpeaker(file, std::move(now)));
}

WavSpeaker::WavSpeaker(std::FILE* file, MonotonicNow now) : file_(file), timeline_(std::move(now)) {
  WriteHeader();
}

void WavSpeaker::StartTone(unsigned hz) {
  silenceBefore_ = timeline_.Start(hz);
  if (silenceBefore_ > 0) wave_.Rest();
}

void WavSpeaker::StopTone() {
  const std::size_t toneSamples = timeline_.Stop();
  for (std::size_t left = silenceBefore_; left > 0;) {
    const std::size_t count = std::min(left, SilenceChunk);
    samples_.assign(count, 0);
    WriteSamples(samples_);
    left -= count;
  }
  // A second StopTone without a StartTone would otherwise write the same silence again.
  silenceBefore_ = 0;
  samples_.clear();
  wave_.Render(timeline_.Hz(), toneSamples, samples_);
  WriteSamples(samples_);
  WriteHeader();
}

void WavSpeaker::WriteSamples(const std::vector<std::int16_t>& samples) {
  const auto bytes = static_cast<std::uint32_t>(samples.size() * BytesPerSample);
  // Subtracting from the limit cannot wrap, since dataBytes_ never passes it, while adding could.
  // A block that does not fit is dropped whole.
  if (bytes > DataLimit - dataBytes_) return;
  std::vector<std::uint8_t> data(bytes);
  for (std::size_t i = 0; i < samples.size(); ++i)
    LittleEndian(&data[i * BytesPerSample]).Word(static_cast<std::uint16_t>(samples[i]));
  std::fwrite(data.data(), 1, data.size(), file_.get());
  dataBytes_ += bytes;
}

void WavSpeaker::WriteHeader() {
  std::array<std::uint8_t, HeaderSize> header{};
  LittleEndian(header.data())
      .Text("RIFF")
      .Long(static_cast<std::uint32_t>(HeaderSize - 8) + dataBytes_)
      .Text("WAVE")
      .Text("fmt ")
      .Long(16)
      .Word(1)  // PCM
      .Word(1)  // mono
      .Long(static_cast<std::uint32_t>(SampleRate))
      .Long(static_cast<std::uint32_t>(SampleRate) * BytesPerSample)
      .Word(BytesPerSample)
      .Word(8 * BytesPerSample)
      .Text("data")
      .Long(dataBytes_);
  std::fseek(file_.get(), 0, SEEK_SET);
  std::fwrite(header.data(), 1, header.size(), file_.get());
  // Back to the end, or the next samples would overwrite those right after the header.
  std::fseek(file_.get(), 0, SEEK_END);
  std::fflush(file_.get());
}

}  // namespace temporia
