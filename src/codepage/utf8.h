// UTF-8, the encoding of every text that leaves the program for another one.
#pragma once

#include <string>

namespace temporia {

// Appends the one to four bytes of character.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace temporia
