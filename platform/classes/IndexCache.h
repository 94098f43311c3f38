// The position of an item in its owner's list, kept in the item itself so that
// asking it in a loop is one look-up instead of a search from the front. The
// list tells the cache the first position a change moved; the items from
// there on are found by a search of the list while few are asked, and
// numbered again in one pass once many are.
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
    // A slot that points at the item is right, numbered or not.
    if (at >= 0 && static_cast<size_t>(at) < Items.size() && Items[static_cast<size_t>(at)] == Item) return at;
    if (FValid == Items.size()) return -1;
    // Not among the numbered ones. A few look-ups after a change search the
    // list, which reads the pointers alone; numbering writes into every item
    // after the change, so it waits until the searches have read as many
    // pointers as it would number, and a loop over the items stays linear.
    const size_t rest = Items.size() - FValid;
    if (FSearched < rest) {
      // Outwards from where the item last was: an item moves by a few
      // places when items come and go before it.
      const size_t found = Search(Items, Item, at < 0 ? FValid : static_cast<size_t>(at));
      if (found == Items.size()) return -1;
      SlotOf(const_cast<T*>(Item)) = static_cast<int32_t>(found);
      return static_cast<int32_t>(found);
    }
    for (size_t i = FValid; i < Items.size(); ++i) SlotOf(Items[i]) = static_cast<int32_t>(i);
    Renumbered.fetch_add(static_cast<int64_t>(rest), std::memory_order_relaxed);
    FValid = Items.size();
    FSearched = 0;
    at = SlotOf(const_cast<T*>(Item));
    return at >= 0 && static_cast<size_t>(at) < Items.size() && Items[static_cast<size_t>(at)] == Item ? at : -1;
  }

  // Items numbered again or read by a search since the program started: the
  // work the cache does, which tests compare between list sizes.
  static inline std::atomic<int64_t> Renumbered{0};

 private:
  // Item's position among the unnumbered items, looked for near Near first
  // and then from the front, or Items.size() when it is not there.
  template <class T>
  size_t Search(const std::vector<T*>& Items, const T* Item, size_t Near) {
    const size_t lo = FValid, hi = Items.size();
    const size_t near = std::clamp(Near, lo, hi);
    const size_t from = near - std::min<size_t>(near - lo, 32), to = near + std::min<size_t>(hi - near, 32);
    size_t found = hi, read = to - from;
    for (size_t i = from; i < to && found == hi; ++i)
      if (Items[i] == Item) found = i;
    if (found == hi) {
      const auto first = Items.begin() + static_cast<std::ptrdiff_t>(lo);
      const auto it = std::find(first, Items.end(), Item);
      read += static_cast<size_t>(it - first);
      found = static_cast<size_t>(it - Items.begin());
    }
    FSearched += read;
    Renumbered.fetch_add(static_cast<int64_t>(read), std::memory_order_relaxed);
    return found;
  }

  size_t FValid = 0;
  // Pointers read by searches since the items were last numbered.
  size_t FSearched = 0;
};

}  // namespace vcl

#include "platform/rtl/MacroShieldEnd.h"
