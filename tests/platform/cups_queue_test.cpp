// Which TEMPORIA_LPT1 settings name a print queue; every other one stays a file, a device or a
// command.
#include "platform/linux/printers/cups_queue.h"

#include <gtest/gtest.h>

namespace temporia::testing {
namespace {

TEST(CupsQueueSetting, OnlyCupsAndCupsColonNameAQueue) {
  struct Case {
    const char* setting;
    std::optional<std::string> queue;
  };
  const Case cases[] = {
      {"cups", ""},           {"cups:", ""},           {"cups:Desk", "Desk"},
      {"cups:a:b", "a:b"},    {"cupsd", std::nullopt}, {"./cups", std::nullopt},
      {"CUPS", std::nullopt}, {"", std::nullopt},      {"|lp", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CupsQueueOfSetting(c.setting), c.queue) << c.setting;
}

}  // namespace
}  // namespace temporia::testing
