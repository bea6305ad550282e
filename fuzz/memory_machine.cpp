/*
 * Keeps files as byte strings in one map, so that a program can open, write, rename and remove
 * files without touching a disk. Each operation first turns its path into a key, which makes
 * different spellings of a path reach the same entry. An open file works directly on the map's
 * string with a position of its own, so what one handle writes is at once seen by the others and
 * by Find. Locking, flushing and skipping holes have nothing to do here and simply succeed.
 */
#include "fuzz/memory_machine.h"

#include <algorithm>
#include <cstring>

namespace temporia::fuzz {

namespace {

constexpr int FileNotFound = 2, PathNotFound = 3, FileExists = 80;

// Upper case, backslashes and no leading ".\" give one spelling per file: "./.\notes/a.tpr"
// becomes "NOTES\A.TPR".
std::string Key(std::string_view dosPath) {
  std::string key;
  for (char c : dosPath) key += c == '/' ? '\\' : c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  while (key.starts_with(".\\")) key.erase(0, 2);
  return key;
}

// A file is its bytes in the map, which stay where they are while it holds the name.
FileIdentity IdentityOfBytes(const std::string& bytes) {
  return {0, reinterpret_cast<std::uintptr_t>(&bytes)};
}

// Holds a reference, not a copy, so the map entry must outlast the handle.
class MemoryFile : public HostFile {
 public:
  explicit MemoryFile(std::string& bytes) : bytes_(bytes) {}

  std::size_t Read(std::span<std::uint8_t> into) override {
    // A position past the end reads nothing; testing it first keeps the unsigned subtraction from
    // wrapping.
    const std::size_t count = position_ >= bytes_.size()
                                  ? 0
                                  : std::min<std::size_t>(into.size(), bytes_.size() - position_);
    if (count > 0) std::memcpy(into.data(), bytes_.data() + position_, count);
    position_ += count;
    return count;
  }
  void Write(std::span<const std::uint8_t> bytes) override {
    // Writing past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte file make
    // it 12 long, with 4 to 9 zero.
    if (bytes_.size() < position_ + bytes.size()) bytes_.resize(position_ + bytes.size());
    std::memcpy(bytes_.data() + position_, bytes.data(), bytes.size());
    position_ += bytes.size();
  }
  void Seek(std::uint64_t offset) override { position_ = offset; }
  void SkipHole() override {}
  std::uint64_t Size() override { return bytes_.size(); }
  void Flush() override {}
  Result<> Truncate(std::uint64_t size) override {
    bytes_.resize(size);
    return Done{};
  }
  Result<> TryLock() override { return Done{}; }
  FileIdentity Identity() override { return IdentityOfBytes(bytes_); }
  std::string FullName() override { return "M:\\" + std::to_string(Identity().inode); }

 private:
  std::string& bytes_;
  std::uint64_t position_ = 0;
};

}  // namespace

Result<std::unique_ptr<HostFile>> MemoryFiles::Open(std::string_view dosPath, FileMode mode) {
  const std::string key = Key(dosPath);
  // A path such as ".\" is empty once normalised and ends here.
  if (key.empty() || key.back() == '\\') return Failure{PathNotFound, key + ": no file name"};
  auto found = files_.find(key);
  const bool existing =
      mode == FileMode::Read || mode == FileMode::ReadWrite || mode == FileMode::ReadOwn;
  if (found == files_.end() && existing) return Failure{FileNotFound, key + ": no such file"};
  if (found != files_.end() && mode == FileMode::CreateNew)
    return Failure{FileExists, key + ": there already"};
  if (found == files_.end()) found = files_.emplace(key, std::string()).first;
  // Clearing the string in place keeps the file's identity.
  if (mode == FileMode::Create) found->second.clear();
  return std::unique_ptr<HostFile>(std::make_unique<MemoryFile>(found->second));
}

Result<> MemoryFiles::Remove(std::string_view dosPath) {
  if (files_.erase(Key(dosPath)) == 0)
    return Failure{FileNotFound, Key(dosPath) + ": no such file"};
  return Done{};
}

Result<> MemoryFiles::Rename(std::string_view from, std::string_view to) {
  const auto found = files_.find(Key(from));
  if (found == files_.end()) return Failure{FileNotFound, Key(from) + ": no such file"};
  // Renaming a file to its own name is refused too, since the key is present.
  if (files_.contains(Key(to))) return Failure{FileExists, Key(to) + ": there already"};
  // The bytes move to a new entry, so the file's identity changes with its name.
  files_.emplace(Key(to), std::move(found->second));
  files_.erase(found);
  return Done{};
}

std::optional<FileIdentity> MemoryFiles::IdentityOf(std::string_view dosPath) {
  const auto found = files_.find(Key(dosPath));
  if (found == files_.end()) return std::nullopt;
  return IdentityOfBytes(found->second);
}

void MemoryFiles::Put(std::string_view dosPath, std::string_view bytes) {
  files_[Key(dosPath)] = std::string(bytes);
}

// The pointer shows the live bytes, so a caller comparing before and after must copy them.
const std::string* MemoryFiles::Find(std::string_view dosPath) const {
  const auto found = files_.find(Key(dosPath));
  return found == files_.end() ? nullptr : &found->second;
}

MemoryMachine::MemoryMachine(std::uint8_t key, int count)
    : keyboard_(key, count), platform_{screen_, keyboard_, speaker_, clock_, printer_, files} {}

}  // namespace temporia::fuzz
