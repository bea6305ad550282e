// F1 on every screen that reads keys: the topic of that screen from HELP.TPR in the current
// directory, or from the installed copy when there is none, page by page in a pop-up over the
// screen, which is put back when the pop-up closes.
// A topic is a header line that begins with its name, its text, and an end line beginning "*".
#pragma once

#include <string_view>

#include "program/program.h"

namespace temporia {

// The topics of HELP.TPR, one for each screen that reads keys.
inline constexpr std::string_view CalendarTopic = "Calendar";
inline constexpr std::string_view NewMonthTopic = "NewMonth";
inline constexpr std::string_view NotepadTopic = "Notepad";
inline constexpr std::string_view DaynotesTopic = "Daynotes";
inline constexpr std::string_view ViewCalTopic = "View Cal";
inline constexpr std::string_view PrnErrorTopic = "PRN Error";
inline constexpr std::string_view PrinterTopic = "Printer";

// Shows every occurrence of the topic (cut to 13 characters) in fg on bg until the file ends or
// the user presses ESC. Returns with the screen as it was, the full-screen window set and the
// help colours left in force: callers set their own colours again. Uses snapshot slot 3.
void ShowHelp(Program& program, std::string_view topic, int fg, int bg);

}  // namespace temporia
