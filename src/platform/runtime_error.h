// The two ways the program ends other than ESC. Each says what ended it through what() as well,
// so that a handler that catches any std::exception still reports the code and the reason.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace temporia {

// A failed file or device operation: the program ends with "Runtime error N" and exit code N.
// N is a DOS error number (platform/dos_errors.h). Reason, when known, names what failed and why
// ("LPT1: /dev/lp0: Permission denied"); it is printed on a line of its own under the report, once
// the screen is given back. what() is "Runtime error N", then ": " and the reason when known.
struct RuntimeError : std::exception {
  explicit RuntimeError(int code, std::string reason = {})
      : code(code),
        reason(std::move(reason)),
        message_("Runtime error " + std::to_string(code) +
                 (this->reason.empty() ? "" : ": " + this->reason)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const int code;
  const std::string reason;

 private:
  std::string message_;
};

// The user's terminal went away or the program was told to end (SIGHUP, SIGTERM). Screens that
// hold unsaved work catch it on the way out, save, and let it go on.
// what() names the signal's number.
struct TerminationRequest : std::exception {
  explicit TerminationRequest(int signal)
      : signal(signal), message_("ended by signal " + std::to_string(signal)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const int signal;

 private:
  std::string message_;
};

}  // namespace temporia
