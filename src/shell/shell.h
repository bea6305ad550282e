// The program itself: start-up, the calendar loop until ESC, and the way out.
#pragma once

#include "program/program.h"

namespace temporia {

// The start-up sequence up to the first pass of the calendar loop. False when the program is to
// end at once (the user gave up at a file dialog), leaving the screen as it stands.
bool StartUp(Program& program);
void RunCalendarLoop(Program& program);
// Closes the note file and gives back the screen found at start-up, the cursor at (1,24).
void ExitProgram(Program& program);

void DrawTitleBox(Program& program);
void ShowProgramInfo(Program& program);

}  // namespace temporia
