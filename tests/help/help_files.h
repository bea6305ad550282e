// HELP.TPR for the help tests: written into the test's current directory, and the shipped one.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace temporia::testing {

inline void WriteHelpFile(std::string_view bytes) {
  std::ofstream("HELP.TPR", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ShippedHelpFile() {
  std::ifstream file(TEMPORIA_SOURCE_DIR "/data/HELP.TPR", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace temporia::testing
