#include "platform/linux/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <string_view>

namespace temporia {

namespace {

constexpr std::string_view WhatToSet =
    ": set TERM to the type of this terminal, for example TERM=xterm-256color";

bool PlacesTheCursor() {
  const char* cursorAddress = tigetstr("cup");
  return cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
}

}  // namespace

std::optional<std::string> TerminalTypeProblem(const char* term) {
  if (term == nullptr || *term == '\0') return "TERM is not set" + std::string(WhatToSet);
  const std::string named = "TERM=" + std::string(term);
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK)
    return named + " is not in this machine's terminal database" + std::string(WhatToSet);
  const bool usable = PlacesTheCursor();
  del_curterm(cur_term);
  if (!usable) return named + " cannot place the cursor" + std::string(WhatToSet);
  return std::nullopt;
}

bool LineDrawingHasArrows(const char* term) {
  return term != nullptr && std::string_view(term).starts_with("linux");
}

}  // namespace temporia
