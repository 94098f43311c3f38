// Pix32_qn: TCustomBitmap32's life cycle, backend protocol, state and
// notification.
#include <cstring>

#include "graphics/raster/Pix32_Backends_Generic_qn.h"
#include "graphics/raster/Pix32_Blend_qn.h"
#include "graphics/raster/Pix32_Resamplers_qn.h"
#include "graphics/raster/Pix32_qn.h"
#include "platform/rtl/Units.h"

namespace qn {

TCustomBitmap32::TCustomBitmap32() : TCustomBitmap32(TMemoryBackend::StaticClass()) {}

TCustomBitmap32::TCustomBitmap32(TCustomBackendClass Backend) {
  // The pixel routines are bound by the library's initialisation; without
  // it the first fill would call through an empty binding.
  RequireUnitsInitialized();
  // The backend's Create receives this bitmap; the returned object is not stored here.
  InitializeBackend(Backend);
  FOuterColor = 0;
  FMasterAlpha = 255;
  FPenColor = 0xFFFFFFFFu;
  FStippleStep = 1.0f;
  FCombineMode = TCombineMode::cmBlend;
  // The blend routine is bound directly rather than through SetCombineMode, so construction fires
  // no Changed.
  BlendProc = *BLEND_MEM[static_cast<int>(TCombineMode::cmBlend)];
  // The wrap routines are bound without clip edges here; SetClipRect and SetWrapMode later rebind
  // them with the clip bounds.
  WrapProcHorz = GetWrapProcEx(FWrapMode);
  WrapProcVert = GetWrapProcEx(FWrapMode);
  try {
    // If creating the resampler throws, DestroyContents releases the backend already attached
    // before the exception leaves the constructor.
    new TNearestResampler(this);
  } catch (...) {
    DestroyContents(false);
    throw;
  }
}

// Notifications are off here; BeforeDestruction has normally emptied the bitmap already, and that
// makes this call return at once.
TCustomBitmap32::~TCustomBitmap32() { DestroyContents(false); }

void TCustomBitmap32::BeforeDestruction() {
  DestroyContents(true);
  inherited::BeforeDestruction();
}

void TCustomBitmap32::DestroyContents(bool Notify) {
  // The early return makes a second call a no-op once FreeAndNil and FinalizeBackend have cleared
  // both pointers.
  if (!FBackend && !FResampler) return;
  if (!Notify) {
    // No callbacks into an object whose descendants are already gone.
    FOnChange = nullptr;
    FOnResize = nullptr;
    FOnAreaChanged = nullptr;
  }
  // The update count is raised with no matching EndUpdate. Outside measuring mode, the SetSize
  // below and any later change therefore raise no notification.
  BeginUpdate();
  Lock();
  try {
    // Errors from shrinking are swallowed so that the resampler and backend are still released.
    SetSize(0, 0);
  } catch (...) {
  }
  FreeAndNil(FResampler);
  FinalizeBackend();
  Unlock();
}

TCustomBackendClass TCustomBitmap32::GetPlatformBackendClass() const { return TMemoryBackend::StaticClass(); }

void TCustomBitmap32::InitializeBackend(TCustomBackendClass Backend) {
  if (!Backend || !Backend->InheritsFrom(TCustomBackend::StaticClass()))
    throw EInvalidCast(u"Invalid class typecast");
  Backend->Create(this);
}

void TCustomBitmap32::FinalizeBackend() {
  if (!FBackend) return;
  TCustomBackend* b = FBackend;
  // The owner and events are cut before the release, so a backend destroyed by _Release calls
  // nothing back into this bitmap.
  b->FOwner = nullptr;
  b->SetOnChange(nullptr);
  b->SetOnChanging(nullptr);
  FBackend = nullptr;
  b->_Release();
}

void TCustomBitmap32::SetBackend(TCustomBackend* Backend) {
  if (!Backend || Backend == FBackend) return;
  // The old size is kept so the catch can restore it if Assign or finalising the old backend
  // throws.
  const Integer oldW = FWidth, oldH = FHeight;
  BeginUpdate();
  try {
    Backend->FOwner = this;
    if (FBackend) {
      // The new backend takes its contents from the old one before the old one is released.
      Backend->Assign(FBackend);
      FinalizeBackend();
    }
  } catch (...) {
    // The old backend still holds the pixels: keep it and its size.
    Backend->FOwner = nullptr;
    FWidth = oldW;
    FHeight = oldH;
    EndUpdate();
    throw;
  }
  FBackend = Backend;
  Backend->SetOnChange(MakeEvent(this, &TCustomBitmap32::BackendChangedHandler));
  Backend->SetOnChanging(MakeEvent(this, &TCustomBitmap32::BackendChangingHandler));
  EndUpdate();
  // This runs after the handlers are attached, so the backend's notification can reach
  // BackendChangedHandler before this bitmap reports its own Changed.
  FBackend->Changed();
  Changed();
}

TCustomBackend* TCustomBitmap32::ReleaseBackend() {
  // The caller gets an extra reference of its own; the bitmap keeps its reference until
  // FinalizeBackend.
  if (FBackend) FBackend->_AddRef();
  return FBackend;
}

void TCustomBitmap32::BackendChangingHandler(TObject*) {}

void TCustomBitmap32::BackendChangedHandler(TObject*) {
  // With no backend attached, FBits becomes null.
  FBits = FBackend ? FBackend->FBits : nullptr;
  ResetClipRect();
}

bool TCustomBitmap32::GetInterface(const TGUID& IID, void** Obj) {
  // The backend gets the first chance to answer an interface query; the inherited lookup runs only
  // if the backend declines.
  if (FBackend && FBackend->GetInterface(IID, Obj)) return true;
  return inherited::GetInterface(IID, Obj);
}

void TCustomBitmap32::ChangeSize(Integer& Width, Integer& Height, Integer NewWidth, Integer NewHeight) {
  // The backend resizes its storage and writes the sizes it actually got back through Width and
  // Height.
  FBackend->ChangeSize(Width, Height, NewWidth, NewHeight, true);
}

void TCustomBitmap32::NormalizeSize(Integer& NewWidth, Integer& NewHeight) const {
  // One zero or negative side empties both; for example, 10 x 0 becomes 0 x 0. The base class
  // instead clamps each side on its own.
  if (NewWidth <= 0 || NewHeight <= 0) NewWidth = NewHeight = 0;
}

bool TCustomBitmap32::Empty() const { return (FBackend && FBackend->Empty()) || FWidth == 0 || FHeight == 0; }

void TCustomBitmap32::Delete() { SetSize(0, 0); }

// ---------------------------------------------------------------------------
// Notification

void TCustomBitmap32::Changed() { Changed(BoundsRect(), AREA_RECT_FLAG); }

void TCustomBitmap32::Changed(const TRect& Area, Cardinal Info) {
  // In measuring mode the area callback runs even inside an update bracket, but OnChange is
  // skipped.
  if (FUpdateCount != 0 && !FMeasuringMode) return;
  if (FOnAreaChanged) FOnAreaChanged(this, Area, Info);
  if (!FMeasuringMode) TNotifiablePersistent::Changed();
}

// Reports a property change through OnChange alone, with no area callback.
void TCustomBitmap32::PropertyChanged() { TNotifiablePersistent::Changed(); }

void TCustomBitmap32::BeginMeasuring(const TAreaChangedEvent& Callback) {
  FMeasuringMode = true;
  // Only one saved callback is kept; EndMeasuring restores it.
  FOldOnAreaChanged = FOnAreaChanged;
  FOnAreaChanged = Callback;
}

void TCustomBitmap32::EndMeasuring() {
  FMeasuringMode = false;
  FOnAreaChanged = FOldOnAreaChanged;
}

// ---------------------------------------------------------------------------
// State

void TCustomBitmap32::SetClipRect(const TRect& Value) {
  const TRect bounds = BoundsRect();
  Pix32_qn::IntersectRect(FClipRect, Value, bounds);
  FFixedClipRect = FixedRect(FClipRect);
  auto shl8 = [](Integer v) { return static_cast<Integer>(static_cast<Cardinal>(v) << 8); };
  // The shift goes through Cardinal to reach the 256-per-pixel scale; for example, a clip Left of
  // 3 becomes 768.
  F256ClipRect = TRect(shl8(FClipRect.Left), shl8(FClipRect.Top), shl8(FClipRect.Right), shl8(FClipRect.Bottom));
  // Clipping counts as on whenever the clip differs from the full bounds in any field.
  FClipping = std::memcmp(&FClipRect, &bounds, sizeof(TRect)) != 0;
  // The wrap bounds use the last pixel inclusively; for example, a clip from 0 to 10 wraps over
  // 0..9.
  WrapProcHorz = GetWrapProcEx(FWrapMode, FClipRect.Left, FClipRect.Right - 1);
  WrapProcVert = GetWrapProcEx(FWrapMode, FClipRect.Top, FClipRect.Bottom - 1);
}

void TCustomBitmap32::SetDrawMode(TDrawMode Value) {
  if (FDrawMode == Value) return;
  FDrawMode = Value;
  Changed();
}

void TCustomBitmap32::SetCombineMode(TCombineMode Value) {
  if (FCombineMode == Value) return;
  FCombineMode = Value;
  BlendProc = *BLEND_MEM[static_cast<int>(Value)];
  Changed();
}

void TCustomBitmap32::SetWrapMode(TWrapMode Value) {
  if (FWrapMode == Value) return;
  FWrapMode = Value;
  WrapProcHorz = GetWrapProcEx(FWrapMode, FClipRect.Left, FClipRect.Right - 1);
  WrapProcVert = GetWrapProcEx(FWrapMode, FClipRect.Top, FClipRect.Bottom - 1);
  Changed();
}

void TCustomBitmap32::SetMasterAlpha(Cardinal Value) {
  if (FMasterAlpha == Value) return;
  FMasterAlpha = Value;
  Changed();
}

void TCustomBitmap32::SetResampler(TCustomResampler* Resampler) {
  if (!Resampler || Resampler == FResampler) return;
  TCustomResampler* old = FResampler;
  FResampler = Resampler;
  // The old resampler is deleted only after the new one is stored. A null or identical argument
  // returns early, so the installed resampler is never deleted.
  delete old;
  Changed();
}

String TCustomBitmap32::GetResamplerClassName() const { return FResampler ? FResampler->ClassName() : String(); }

void TCustomBitmap32::SetResamplerClassName(const String& Value) {
  if (Value.empty() || Value == GetResamplerClassName() || !ResamplerList) return;
  TClass c = ResamplerList->Find(Value);
  // Names that are unregistered, not creatable, or not resamplers are ignored silently.
  if (!c || !c->CanCreate() || !c->InheritsFrom(TCustomResampler::StaticClass())) return;
  c->Create(this);  // the new resampler installs itself
}

void TCustomBitmap32::CopyMapTo(TCustomBitmap32* Dst) {
  Dst->SetSize(FWidth, FHeight);
  // Dst is sized first; FWidth * FHeight longwords are copied only if the source has pixels and
  // Dst got storage.
  if (!Empty() && Dst->FBits) MoveLongword(FBits, Dst->FBits, FWidth * FHeight);
}

void TCustomBitmap32::CopyPropertiesTo(TCustomBitmap32* Dst) {
  Dst->SetDrawMode(FDrawMode);
  Dst->SetCombineMode(FCombineMode);
  Dst->SetWrapMode(FWrapMode);
  Dst->SetMasterAlpha(FMasterAlpha);
  Dst->FOuterColor = FOuterColor;
  Dst->SetResamplerClassName(GetResamplerClassName());
  // Assign copies the resampler's settings even if Dst's resampler class could not be matched.
  if (FResampler && Dst->FResampler) Dst->FResampler->Assign(FResampler);
}

void TCustomBitmap32::Clear() { Clear(0xFF000000u); }

void TCustomBitmap32::Clear(TColor32 FillColor) {
  if (Empty()) return;
  if (!FMeasuringMode) {
    // A clipped bitmap is filled row by row across the clip width; for example, a clip from 2 to 6
    // fills 4 pixels per row. An unclipped bitmap is filled in one contiguous run.
    if (FClipping) {
      const Integer w = FClipRect.Right - FClipRect.Left;
      for (Integer y = FClipRect.Top; y < FClipRect.Bottom; ++y)
        FillLongword(GetPixelPtr(FClipRect.Left, y), static_cast<Cardinal>(w), FillColor);
    } else {
      FillLongword(FBits, static_cast<Cardinal>(FWidth) * static_cast<Cardinal>(FHeight), FillColor);
    }
  }
  // Changed is reported in measuring mode too, even though no pixels were written.
  Changed();
}

bool TCustomBitmap32::Equal(TCustomBitmap32* B) {
  if (!B) return false;
  // Two empty bitmaps are equal whatever their classes.
  if (Empty() || B->Empty()) return Empty() && B->Empty();
  if (ClassType() != B->ClassType()) return false;
  // Two bitmaps save to equal streams exactly when size and pixels agree.
  if (FWidth != B->FWidth || FHeight != B->FHeight) return false;
  // Each pixel is compared as 4 bytes.
  return std::memcmp(FBits, B->FBits, static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight) * 4) == 0;
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TCustomResampler)
QN_PUBLISHED_IMPL(qn::TCustomBitmap32)
