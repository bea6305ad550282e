// The two ways the program ends other than ESC.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace temporia {

// A failed file or device operation: the program ends with "Runtime error N" and exit code N.
// N is a DOS error number (platform/dos_errors.h). Reason, when known, names what failed and why
// ("LPT1: /dev/lp0: Permission denied"); it is printed on a line of its own under the report, once
// the screen is given back.
struct RuntimeError : std::exception {
  explicit RuntimeError(int code, std::string reason = {})
      : code(code), reason(std::move(reason)) {}
  const char* what() const noexcept override { return "runtime error"; }
  int code;
  std::string reason;
};

// The user's terminal went away or the program was told to end (SIGHUP, SIGTERM). Screens that
// hold unsaved work catch it on the way out, save, and let it go on.
struct TerminationRequest : std::exception {
  explicit TerminationRequest(int signal) : signal(signal) {}
  const char* what() const noexcept override { return "termination requested"; }
  int signal;
};

}  // namespace temporia
