// Work done in a child process of the calendar's, so that the libraries it loads (cairo and its
// fonts, the print system's client) never stay in the calendar: the child is a fork of the
// program, runs the work, hands back its answer and ends. The calendar waits for it, at most the
// given time, and then ends it.
//
// The child has the calendar's memory as it was, but neither its terminal nor its signals: its
// standard input and output are /dev/null, SIGTERM and the others have their default effect, and
// it ends with _exit, so that nothing of the calendar's (the terminal's state, buffered output,
// destructors) is run twice.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace temporia {

using ChildAnswer = std::vector<std::string>;

// The work's answer, of that many fields. When the child could not be started, died, gave
// another answer or none in limitMs (then it is ended), a failure saying which: TooManyOpenFiles
// for want of a pipe to it, else DeviceWriteFault, as the work is a printer's.
[[nodiscard]] Result<ChildAnswer> AnswerFromChild(const std::function<ChildAnswer()>& work,
                                                  std::size_t fields, int limitMs);

}  // namespace temporia
