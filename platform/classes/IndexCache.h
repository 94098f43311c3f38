// The position of an item in its owner's list, kept in the item itself so that
// asking it in a loop is one look-up instead of a search from the front. The
// list tells the cache the first position a change moved; the items from
// there on are numbered again in one pass the next time one of them is asked.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vcl {

class TIndexCache {
 public:
  // Items at positions from Position on may have moved.
  void Moved(size_t Position) { FValid = std::min(FValid, Position); }
  // Item was appended: it alone is numbered if the rest already were.
  template <class T, class Slot>
  void Appended(const std::vector<T*>& Items, Slot&& SlotOf) {
    const size_t last = Items.size() - 1;
    if (FValid == last) {
      SlotOf(Items[last]) = static_cast<int32_t>(last);
      FValid = Items.size();
    }
  }
  // Item's position in Items, or -1 when it is not there. SlotOf(item) is the
  // item's int32_t field that keeps its position.
  template <class T, class Slot>
  int32_t Find(const std::vector<T*>& Items, const T* Item, Slot&& SlotOf) {
    FValid = std::min(FValid, Items.size());
    int32_t at = SlotOf(const_cast<T*>(Item));
    if (at >= 0 && static_cast<size_t>(at) < FValid && Items[static_cast<size_t>(at)] == Item) return at;
    if (FValid == Items.size()) return -1;
    for (size_t i = FValid; i < Items.size(); ++i) SlotOf(Items[i]) = static_cast<int32_t>(i);
    Renumbered.fetch_add(static_cast<int64_t>(Items.size() - FValid), std::memory_order_relaxed);
    FValid = Items.size();
    at = SlotOf(const_cast<T*>(Item));
    return at >= 0 && static_cast<size_t>(at) < Items.size() && Items[static_cast<size_t>(at)] == Item ? at : -1;
  }

  // Items numbered again since the program started: the work the cache does,
  // which tests compare between list sizes.
  static inline std::atomic<int64_t> Renumbered{0};

 private:
  size_t FValid = 0;
};

}  // namespace vcl

#include "platform/rtl/MacroShieldEnd.h"
