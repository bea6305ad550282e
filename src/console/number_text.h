// Whole numbers typed or stored as text: leading blanks, an optional + or - sign, then decimal
// digits or "$" and hexadecimal digits (A-F in either case), and nothing after them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace temporia {

// The value worked out in 32 bits, or nothing when the text is not such a number.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

}  // namespace temporia
