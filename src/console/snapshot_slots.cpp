/*
 * Keeps saved screens on the heap against a byte budget: Save counts each copy in, Restore and
 * ReleaseAll count it out.
 */
#include "console/snapshot_slots.h"

#include <new>

#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

void SnapshotSlots::Save(int k, VideoPage& page) {
  ScreenPtr = &page;
  if (!InRange(k)) return;
  // Slot k's old copy is freed only after the new one exists, so replacing it needs room for both.
  if (heapUsed_ + ScreenSlotSize > heapBytes_) throw RuntimeError(OutOfMemory);
  std::unique_ptr<ScreenSlot> slot(new (std::nothrow) ScreenSlot);
  if (!slot) throw RuntimeError(OutOfMemory);
  slot->image = page;
  if (slots_[k]) heapUsed_ -= ScreenSlotSize;
  slots_[k] = std::move(slot);
  heapUsed_ += ScreenSlotSize;
}

void SnapshotSlots::Restore(int k) {
  if (!Holds(k)) return;
  if (ScreenPtr != nullptr) *ScreenPtr = slots_[k]->image;
  slots_[k].reset();
  heapUsed_ -= ScreenSlotSize;
}

void SnapshotSlots::ReleaseAll() {
  for (auto& slot : slots_) slot.reset();
  heapUsed_ = 0;
}

}  // namespace temporia
