/*
 * Loads the terminfo entry for a TERM value, looks up its cursor-addressing string and frees the
 * entry again; a failure's reason ends with advice on setting TERM.
 */
#include "platform/linux/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/dos_errors.h"

namespace temporia {

namespace {

constexpr std::string_view WhatToSet =
    ": set TERM to the type of this terminal, for example TERM=xterm-256color";

Failure Unusable(std::string what) {
  return {DeviceWriteFault, std::move(what) + std::string(WhatToSet)};
}

bool PlacesTheCursor() {
  const char* cursorAddress = tigetstr("cup");
  // A result of -1 marks a name that is no string capability, nullptr one the entry lacks.
  return cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
}

}  // namespace

Result<> CheckTerminalType(const char* term) {
  if (term == nullptr || *term == '\0') return Unusable("TERM is not set");
  const std::string named = "TERM=" + std::string(term);
  int status = 0;
  // With a null status pointer setupterm would exit the process on failure.
  if (setupterm(term, STDOUT_FILENO, &status) != OK)
    return Unusable(named + " is not in this machine's terminal database");
  // Asked before the entry is freed, since tigetstr reads cur_term.
  const bool usable = PlacesTheCursor();
  del_curterm(cur_term);
  if (!usable) return Unusable(named + " cannot place the cursor");
  return Done{};
}

bool LineDrawingHasArrows(const char* term) {
  return term != nullptr && std::string_view(term).starts_with("linux");
}

}  // namespace temporia
