// A whole screen as a readable text, and the pictures every screen's main states must give.
//
// A picture holds the cursor, the characters row by row, the same rows again with one letter for
// the colours of each cell, and the legend of those letters (palette indices as the terminal
// shows them; a blank shows only its background). The expected pictures live in
// tests/e2e/pictures/NAME.picture. A screen that differs is written beside its picture as
// NAME.actual.picture, so `diff` shows the change. To take new pictures on purpose, run the
// picture tests with TEMPORIA_UPDATE_PICTURES=1 (`make pictures`) and review the diff.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "e2e/terminal_session.h"

namespace temporia::e2e {

std::string ScreenPicture(const TerminalSession& session);

// Waits until the screen is the stored picture; fails at the timeout, with the picture written
// beside the stored one and the rows that differ. In the update mode the screen is stored once the
// program has stopped drawing.
testing::AssertionResult MatchesStoredPicture(TerminalSession& session, const std::string& name);

}  // namespace temporia::e2e
