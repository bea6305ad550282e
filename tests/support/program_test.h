// A fresh Program on the fake machine for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "program/program.h"
#include "support/fake_platform.h"
#include "support/page.h"

namespace temporia::testing {

class ProgramTest : public ::testing::Test {
 protected:
  std::string Text(int column, int row, int length) {
    return TextAt(machine.screen.Page(), column, row, length);
  }
  std::uint8_t Attribute(int column, int row) {
    return AttributeAt(machine.screen.Page(), column, row);
  }

  FakeMachine machine;
  Program program{machine.platform};
  Console& console = program.console;
};

}  // namespace temporia::testing
