// A print command under a keeper: a process of the program's own that starts the shell on the
// command and adopts everything the shell starts (it is a child subreaper), whatever session or
// process group that moves to. The keeper ends all that is left of the command, and then itself,
// as soon as the shell ends, when the program closes the keeper's lifeline, or when the program
// ends in any way at all, killed included; it ends with the shell's own status, so that waiting
// for the keeper is waiting for the command. Nothing the command started outlives its keeper.
#pragma once

#include <sys/types.h>

#include <string>

namespace temporia {

struct KeptCommand {
  pid_t keeper = -1;  // the program's child, to wait for
  int input = -1;     // the command's standard input, for the program to write to
  int lifeline = -1;  // closed, it has the keeper end the command
};

// Starts /bin/sh -c command in a session of its own, its output thrown away. 0 with started
// filled in, or the system's error number when it could not be started.
int StartKeptCommand(const std::string& command, KeptCommand& started);

}  // namespace temporia
