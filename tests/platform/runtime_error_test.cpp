// A handler that catches any exception still learns the DOS error number and the reason, and a
// signal's number, from what().
#include "platform/runtime_error.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace temporia {
namespace {

std::string WhatOf(const std::exception& e) {
  return e.what();
}

TEST(EndingExceptions, SayWhatEndedTheProgramThroughWhat) {
  struct Case {
    int code;
    const char* reason;
    const char* what;
  };
  for (const Case& c : {Case{101, "NOTEFILE.TPR: No space left on device",
                             "Runtime error 101: NOTEFILE.TPR: No space left on device"},
                        Case{106, "", "Runtime error 106"}}) {
    try {
      throw RuntimeError(c.code, c.reason);
    } catch (const std::exception& caught) {
      EXPECT_EQ(WhatOf(caught), c.what);
    }
  }
  EXPECT_EQ(WhatOf(TerminationRequest(15)), "ended by signal 15");
}

}  // namespace
}  // namespace temporia
