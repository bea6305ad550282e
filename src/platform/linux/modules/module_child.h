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
#include <optional>
#include <string>
#include <vector>

namespace temporia {

using ChildAnswer = std::vector<std::string>;

// The work's answer; nothing when the child could not be started, died, or did not answer in
// limitMs (then it is ended), and failure says which.
std::optional<ChildAnswer> AnswerFromChild(const std::function<ChildAnswer()>& work, int limitMs,
                                           std::string& failure);

}  // namespace temporia
