// The command line. The calendar itself takes no arguments; like every Linux command it answers
// --help and --version, and refuses anything else before it takes the terminal, with an exit code
// that no runtime error has.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace temporia {

struct CommandLineAnswer {
  bool runCalendar = false;
  int exitCode = 0;    // when the calendar is not run
  std::string output;  // for standard output
  std::string error;   // for standard error
};

inline constexpr int CommandLineError = 64;

// arguments without the program's own name; where says in a line or two where the calendar
// started here keeps its files, for the usage text.
CommandLineAnswer AnswerCommandLine(std::span<const std::string_view> arguments,
                                    std::string_view where);

}  // namespace temporia
