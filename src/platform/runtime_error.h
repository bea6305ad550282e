// The two ways the program ends other than ESC.
#pragma once

#include <exception>

namespace temporia {

// A failed file or device operation: the program ends with "Runtime error N" and exit code N.
// N is a DOS error number (2 file not found, 3 path not found, 5 access denied, 100 read past end,
// 101 disk full, 106 invalid number, 150 and above device faults such as 156 seek error, 203 out
// of memory).
struct RuntimeError : std::exception {
  explicit RuntimeError(int code) : Code(code) {}
  const char* what() const noexcept override { return "runtime error"; }
  int Code;
};

// The user's terminal went away or the program was told to end (SIGHUP, SIGTERM). Screens that
// hold unsaved work catch it on the way out, save, and let it go on.
struct TerminationRequest : std::exception {
  explicit TerminationRequest(int signal) : Signal(signal) {}
  const char* what() const noexcept override { return "termination requested"; }
  int Signal;
};

}  // namespace temporia
