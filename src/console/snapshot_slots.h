// Six numbered copies of the text screen. Each screen that draws over another saves it into its
// own fixed slot and restores it when it closes (0 the screen found at start, 1 the calendar under
// the Notepad, 3 help and program information, 4 under the month view, 5 under the note file's
// error window; 2 is unused).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/screen.h"

namespace temporia {

struct ScreenSlot {
  VideoPage image;
};

inline constexpr int ScreenSlotCount = 6;
// What a slot takes of the heap budget: the page and the cursor position a slot once held, which
// no restore ever read.
inline constexpr std::size_t ScreenSlotSize = 4004;

class SnapshotSlots {
 public:
  // heapBytes is the dynamic memory the slots may take together; a save beyond it is error 203.
  explicit SnapshotSlots(std::size_t heapBytes = 64 * 1024) : heapBytes_(heapBytes) {}

  // Snapshot 'S': copies the page into slot k. Outside 0-5 it only takes note of the page.
  void Save(int k, VideoPage& page);
  // Snapshot 'R': copies slot k back to the page of the last save and empties the slot.
  void Restore(int k);
  bool Holds(int k) const { return InRange(k) && slots_[k] != nullptr; }
  // Gives back every slot still held, as the program does at its end.
  void ReleaseAll();

 private:
  static bool InRange(int k) { return k >= 0 && k < ScreenSlotCount; }

  std::array<std::unique_ptr<ScreenSlot>, ScreenSlotCount> slots_;
  VideoPage* ScreenPtr = nullptr;
  std::size_t heapBytes_;
  std::size_t heapUsed_ = 0;
};

}  // namespace temporia
