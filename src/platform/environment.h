// How the host's settings reach code that must not read the process's environment itself, so
// that tests give their own: a lookup by name, nullptr for a variable that is not set.
#pragma once

#include <functional>

namespace temporia {

using EnvironmentLookup = std::function<const char*(const char*)>;

}  // namespace temporia
