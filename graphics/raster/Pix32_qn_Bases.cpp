/*
 * Implements the base classes: interface queries with optional atomic reference counting and an
 * explicit Free path, change notification that is dropped while an update count is open, a
 * recursive lock with a counter, and the map size protocol. SetSize and SetSizeLocked both
 * normalise the request and call the virtual ChangeSize only when the size differs. They then fire
 * Changed and Resized in that order. Descendants hook their storage into this path by overriding
 * ChangeSize and NormalizeSize.
 */
#include "graphics/raster/Pix32_qn_Bases.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphic.h"

namespace qn {

HRESULT TPlainInterfacedPersistent::QueryInterface(const TGUID& IID, void** Obj) {
  // Obj is cleared before the lookup, so a failed query never leaves a stale pointer for the
  // caller.
  if (!Obj) return E_POINTER;
  *Obj = nullptr;
  return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE;
}

Integer TPlainInterfacedPersistent::_AddRef() {
  // Uncounted objects answer -1 and are never deleted through interface release; their lifetime
  // goes through Free.
  if (!FRefCounted) return -1;
  return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

Integer TPlainInterfacedPersistent::_Release() {
  if (!FRefCounted) return -1;
  // fetch_sub returns the previous count, so subtracting one gives the new count. acq_rel makes
  // every holder's earlier writes visible before the delete.
  const Integer r = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (r == 0) delete this;
  return r;
}

void TPlainInterfacedPersistent::Free() {
  // The acquire load pairs with the release half of _Release, so the count read here reflects
  // every completed release.
  if (FRefCounted && FRefCount.load(std::memory_order_acquire) != 0)
    throw Exception(u"Unmatched reference counting.");
  delete this;
}

void TPlainInterfacedPersistent::BeforeDestruction() { inherited::BeforeDestruction(); }

void TNotifiablePersistent::Changed() {
  if (FUpdateCount == 0 && FOnChange) FOnChange(this);
}

void TNotifiablePersistent::BeginUpdate() { ++FUpdateCount; }

void TNotifiablePersistent::EndUpdate() {
  Assert(FUpdateCount > 0, u"Unpaired TThreadPersistent.EndUpdate");
  --FUpdateCount;
}

void TThreadPersistent::Lock() {
  // The counter rises before the wait on the mutex, so LockCount includes threads still blocked,
  // not only the holder.
  FLockCount.fetch_add(1, std::memory_order_relaxed);
  FLock.lock();
}

void TThreadPersistent::Unlock() {
  FLock.unlock();
  FLockCount.fetch_sub(1, std::memory_order_relaxed);
}

TCustomMap::TCustomMap(Integer Width, Integer Height) { SetSize(Width, Height); }

void TCustomMap::SetWidth(Integer NewWidth) { SetSize(NewWidth, FHeight); }
void TCustomMap::SetHeight(Integer NewHeight) { SetSize(FWidth, NewHeight); }
void TCustomMap::Delete() { SetSize(0, 0); }
bool TCustomMap::Empty() const { return FWidth == 0 || FHeight == 0; }

void TCustomMap::Resized() {
  if (FOnResize) FOnResize(this);
}

void TCustomMap::NormalizeSize(Integer& NewWidth, Integer& NewHeight) const {
  if (NewWidth < 0) NewWidth = 0;
  if (NewHeight < 0) NewHeight = 0;
}

bool TCustomMap::SetSize(Integer NewWidth, Integer NewHeight) {
  NormalizeSize(NewWidth, NewHeight);
  // An unchanged normalised size runs neither ChangeSize nor the events; for example, SetSize(-5,
  // 3) on a 0 x 3 map returns false.
  if (NewWidth == FWidth && NewHeight == FHeight) return false;
  ChangeSize(FWidth, FHeight, NewWidth, NewHeight);
  Changed();
  Resized();
  return true;
}

bool TCustomMap::SetSizeLocked(Integer NewWidth, Integer NewHeight) {
  NormalizeSize(NewWidth, NewHeight);
  Lock();
  const bool change = NewWidth != FWidth || NewHeight != FHeight;
  try {
    // If ChangeSize throws, the lock is released before the exception propagates, and neither
    // Changed nor Resized fires.
    if (change) ChangeSize(FWidth, FHeight, NewWidth, NewHeight);
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
  if (!change) return false;
  Changed();
  Resized();
  return true;
}

void TCustomMap::ChangeSize(Integer& Width, Integer& Height, Integer NewWidth, Integer NewHeight) {
  Width = NewWidth;
  Height = NewHeight;
}

void TCustomMap::SetSizeFrom(TPersistent* Source) {
  // Platform controls join this list once the host layer has them.
  if (auto* map = dynamic_cast<TCustomMap*>(Source)) SetSize(map->Width(), map->Height());
  else if (auto* graphic = dynamic_cast<TGraphic*>(Source)) SetSize(graphic->Width(), graphic->Height());
  else if (!Source) SetSize(0, 0);
  else throw Exception::CreateFmt(u"Can't set size from '%s'", {Source->ClassName()});
}

}  // namespace qn
