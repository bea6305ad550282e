// What a sync state of the earlier form held, for the tests that carry one over: how it told a
// day's text and how it tagged a vdir item.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace temporia::testing {

// FNV-1a over the day's lines, a mark after each.
inline std::string EarlierHash(const std::vector<std::string>& lines) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const std::string& line : lines)
    for (const char c : line + '\xff')
      hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  char text[17];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(hash));
  return text;
}

// The item's inode, size and time of change, as the state tells whether it changed.
inline std::string TagOf(const std::filesystem::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return std::to_string(status.st_ino) + "." + std::to_string(status.st_size) + "." +
         std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
}

}  // namespace temporia::testing
