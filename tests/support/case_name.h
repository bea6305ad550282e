// The names of the cases of a parameterised test, so that ctest and every failure say which case
// it is (Keys/DayNotesMoves.PutTheCursorOnTheNoteCell/UpOnLine2KeepsTheColumn) instead of showing
// its bytes. A case is a struct with a name; a case made of several (::testing::Combine) is named
// by its parts, joined by underscores. Letters and digits stay, anything else becomes an
// underscore, the only other character gtest allows.
//   INSTANTIATE_TEST_SUITE_P(Keys, DayNotesMoves, ::testing::ValuesIn(MoveCases), CaseName());
// gtest looks for the printer of a case in the case's own namespace only, so the namespace that
// holds the cases says `using temporia::testing::PrintTo;`.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

namespace temporia::testing {

template <class Case>
concept NamedCase = requires(const Case& c) {
  std::string_view(c.name);
};

template <NamedCase Case>
std::string CaseNameOf(const Case& c) {
  return std::string(std::string_view(c.name));
}

template <class... Parts>
std::string CaseNameOf(const std::tuple<Parts...>& parts) {
  std::string name;
  std::apply(
      [&name](const auto&... part) {
        ((name += (name.empty() ? "" : "_") + CaseNameOf(part)), ...);
      },
      parts);
  return name;
}

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name = CaseNameOf(info.param);
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
  }
};

template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
  *os << CaseNameOf(c);
}

}  // namespace temporia::testing
