/*
 * Decides from the arguments alone whether the calendar runs, and otherwise which text and exit
 * code end the program. Nothing is printed here: the answer carries one text for standard output
 * and one for standard error, and main writes them before the terminal is taken over. The long
 * help is put together from two fixed texts with the caller's line about the directory between
 * them.
 */
#include "shell/command_line.h"

namespace temporia {

namespace {

// The blank line after the two synopsis lines is also a marker: the error answer cuts the text
// there, so it must stay the first blank line.
constexpr std::string_view Usage =
    R"(Usage: temporia
       temporia --help | --version

TEMPORIA is a daily appointment calendar in an 80 x 25 text screen: one month at a
glance with today highlighted and a running clock, a title and five note lines for
every day. F1 gives help on every screen; ESC on the calendar ends the program.

Started in a directory that holds CONFIG.TPR, it works there on the settings and the
notes of that directory. Started anywhere else it works in its home, $TEMPORIA_HOME,
else $XDG_DATA_HOME/temporia, else ~/.local/share/temporia; the first start makes the
home with a generic CONFIG.TPR and IBMGRAPH.DRV. The notes are kept in NOTEFILE.TPR
in the data directory that CONFIG.TPR names (the home itself in the generic file).
)";

// The text opens with a line end, which makes the blank line between the caller's directory line
// and this part of the help.
constexpr std::string_view Settings =
    R"(
Host settings (environment variables):
  TEMPORIA_HOME=DIRECTORY
      the calendar's home, an absolute path. Default: $XDG_DATA_HOME/temporia,
      or ~/.local/share/temporia.
  TEMPORIA_LPT1=FILE | DEVICE | cups | cups:QUEUE | "|COMMAND"
      where the printer on LPT1 sends its bytes: appended to a file, to a printer
      device such as /dev/usb/lp0, or piped to a command for each printout. With
      cups (the default printer) or cups:QUEUE the bytes go to LPT1.PRN, and each
      printout's sheets to the print queue as one PDF job; the queue's paper is
      used when it is A4 or Letter, and the server is the one CUPS_SERVER or
      client.conf names.
      Default: the file LPT1.PRN in the calendar's directory, and every sheet also
      as a PDF there, LPT1-0001.pdf, LPT1-0002.pdf, ..., on the system's paper
      (PAPERSIZE or /etc/papersize, else the locale's LC_PAPER: a4 or letter);
      their paths are printed when the program ends.
  TEMPORIA_DRIVE_<X>=DIRECTORY
      the host directory that stands for DOS drive X: (A to Z), so that a path such
      as C:\NOTES in CONFIG.TPR can be found. Default: none; a path on a drive that
      is not set is "path not found".
  TEMPORIA_SPEAKER=auto | off | wav:FILE
      where the PC speaker's tones go: the Linux console's tone service or the
      audio device, whichever this machine has; nowhere; or into the WAV file FILE.
      Default: auto.
  TERM, LANG, LC_ALL
      the terminal and its character set, as for every terminal program; without a
      UTF-8 locale the frames are drawn from the terminal's line-drawing set, and
      typed characters are read in the locale's encoding. A terminal of 24 lines
      shows the screen through 24 of its 25 rows, following what you work on.
  ESCDELAY=MILLISECONDS
      how long a lone ESC waits to be told from the start of a key's sequence;
      raise it over a slow link. Default: 25.

Files, in the calendar's directory:
  CONFIG.TPR, IBMGRAPH.DRV  the settings and the printer's control strings
  HELP.TPR              when it is not there, the copy installed with the program
  NOTEFILE.TPR          the notes; temporia-notes lists them, exports them to
                        iCalendar and imports iCalendar events into them

Exit status: 0 when the program ends in order; N after "Runtime error N"; 1 when
this is no terminal or TERM names one that cannot show the calendar, or the
calendar's home cannot be used; 64 for a command line it does not understand.
See temporia(1) and temporia-notes(1).
)";

// The version is joined in by the compiler, so TEMPORIA_VERSION has to be a string literal. The
// line end is part of the text because main writes it with fputs, which adds none.
constexpr std::string_view Version = "temporia " TEMPORIA_VERSION "\n";

bool IsHelp(std::string_view argument) {
  return argument == "--help" || argument == "-h";
}

// There is no short form, so -v is refused like any other word.
bool IsVersion(std::string_view argument) {
  return argument == "--version";
}

}  // namespace

// The views need to live only for the call, since whatever goes into the answer is copied into its
// own strings.
CommandLineAnswer AnswerCommandLine(std::span<const std::string_view> arguments,
                                    std::string_view where) {
  // Main passes an empty directory line in this case, so this test must come before any use of it.
  if (arguments.empty()) return {true, 0, "", ""};
  const std::string_view first = arguments[0];
  // Help counts only when it stands alone; with a second argument it falls through to the error
  // below.
  if (arguments.size() == 1 && IsHelp(first))
    return {false, 0, std::string(Usage) + "\n" + std::string(where) + "\n" + std::string(Settings),
            ""};
  if (arguments.size() == 1 && IsVersion(first)) return {false, 0, std::string(Version), ""};
  // A known option gets this far only with something after it, so arguments[1] exists whenever it
  // is read. Both "--help now" and "now --help" therefore name "now" as the unexpected word.
  const std::string_view unexpected = IsHelp(first) || IsVersion(first) ? arguments[1] : first;
  // The cut keeps the first line end of the blank line, so the two synopsis lines come out
  // complete and the hint starts on a line of its own.
  return {false, CommandLineError, "",
          "temporia: unexpected argument \"" + std::string(unexpected) +
              "\"; the calendar takes none\n" +
              std::string(Usage.substr(0, Usage.find("\n\n") + 1)) +
              "Try 'temporia --help' for more information.\n"};
}

}  // namespace temporia
