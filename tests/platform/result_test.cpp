// A failure taken where the program cannot go on ends it with the number and the reason the
// failure had; a value taken is the one given, moved out whole.
#include "platform/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/dos_errors.h"

namespace temporia {
namespace {

TEST(Results, ATakenFailureEndsTheProgramWithItsNumberAndReason) {
  Result<std::unique_ptr<int>> failed = Failure{AccessDenied, "./NOTEFILE.TPR: Permission denied"};
  try {
    std::move(failed).Take();
    ADD_FAILURE() << "a failure was taken as a value";
  } catch (const RuntimeError& ended) {
    EXPECT_EQ(ended.code, AccessDenied);
    EXPECT_EQ(ended.reason, "./NOTEFILE.TPR: Permission denied");
  }

  Result<std::unique_ptr<int>> given = std::make_unique<int>(7);
  const std::unique_ptr<int> taken = std::move(given).Take();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 7);
}

}  // namespace
}  // namespace temporia
