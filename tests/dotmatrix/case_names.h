// Tables of cases carry a Name; this makes the gtest name of each case from it (letters and
// digits kept, everything else an underscore). The case types give gtest a PrintTo showing the
// Name too, so the listed tests stay readable and the same from one build to the next.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace temporia::dotmatrix::testing {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name = info.param.Name;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
  }
};

}  // namespace temporia::dotmatrix::testing
