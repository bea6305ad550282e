/*
 * Checks that screen pages saved in numbered slots come back unchanged, through Console::Snapshot,
 * where S saves and R restores, and on SnapshotSlots itself. A restore also empties the slot and
 * gives its room back, but does not move the cursor.
 */
#include "console/snapshot_slots.h"

#include <gtest/gtest.h>

#include "platform/runtime_error.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

using SnapshotTest = ProgramTest;

TEST_F(SnapshotTest, NestedSlotsGiveBackEachScreenInTurn) {
  std::vector<VideoPage> screens;
  // The slots are not used in numeric order. New text before each save makes every page different,
  // so a mixed-up slot would show.
  for (int slot : {0, 1, 4, 3}) {
    console.Write("screen before slot " + std::to_string(slot));
    console.SetForeground(slot + 1);
    screens.push_back(machine.screen.Page());
    console.Snapshot('S', slot);
  }
  console.Write("top");
  for (int slot : {3, 4, 1, 0}) {
    console.Snapshot('R', slot);
    EXPECT_EQ(machine.screen.Page(), screens.back()) << slot;
    screens.pop_back();
  }
  for (int slot = 0; slot < ScreenSlotCount; ++slot) EXPECT_FALSE(console.Slots().Holds(slot));
}

TEST_F(SnapshotTest, RestoreLeavesTheCursorWhereItIs) {
  console.GotoXY(10, 5);
  console.Snapshot('S', 3);
  console.GotoXY(30, 20);
  console.Snapshot('R', 3);
  EXPECT_EQ(console.WhereX(), 30);
  EXPECT_EQ(console.WhereY(), 20);
}

TEST_F(SnapshotTest, SlotsOutsideZeroToFiveDoNothing) {
  console.Write("kept");
  const VideoPage before = machine.screen.Page();
  // 6 and -1 lie just outside the range on either side.
  console.Snapshot('S', 6);
  console.Snapshot('R', -1);
  console.Snapshot('R', 6);
  EXPECT_EQ(machine.screen.Page(), before);
  for (int slot = 0; slot < ScreenSlotCount; ++slot) EXPECT_FALSE(console.Slots().Holds(slot));
}

TEST(SnapshotSlots, ASaveTheHeapCannotTakeIsRuntimeError203) {
  VideoPage page{};
  // Room for exactly two pages, so the third save must fail.
  SnapshotSlots slots(2 * ScreenSlotSize);
  slots.Save(0, page);
  slots.Save(1, page);
  try {
    slots.Save(3, page);
    FAIL() << "a third slot fitted into room for two";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, 203);
  }
  // The restore frees one page of room, and the save that failed before now fits.
  slots.Restore(1);
  EXPECT_NO_THROW(slots.Save(3, page));
}

}  // namespace
}  // namespace temporia::testing
