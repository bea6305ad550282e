// The command line. The calendar itself takes no arguments; like every Linux command it answers
// --help and --version, and refuses anything else with exit code 2 before it takes the terminal.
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

// arguments without the program's own name.
CommandLineAnswer AnswerCommandLine(std::span<const std::string_view> arguments);

}  // namespace temporia
