// HELP.TPR for the help tests, written into the test's current directory.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace temporia::testing {

inline void WriteHelpFile(std::string_view bytes) {
  std::ofstream("HELP.TPR", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace temporia::testing
