// The drag-image helper objects: a class in the class table once asked for,
// a log of every call, and the picture that rides a drag in its own window.
#include <memory>
#include <vector>

#include "platform/comctl/CommCtrl.h"
#include "platform/ole/DragDropQuery.h"
#include "platform/shell/ShellAPI.h"
#include "platform/shell/ShellInternal.h"

namespace vcl {

namespace {

// A picture given to a source helper: a copy of the bitmap's pixels (the
// bitmap itself is only kept to be freed), or the shell's own picture of
// the files.
struct TPicture {
  // The data object whose drag the picture waits for; Watch and HelperPictureDue match it by
  // pointer identity.
  TIntf<IDataObject> Obj;
  // When set, the picture is drawn by shell::PaintItemsPicture from the item count, and Size and
  // Pixels stay unused.
  bool Files = false;
  HBITMAP Bitmap = nullptr;  // owned
  SIZE Size;
  POINT Offset;
  COLORREF Key = CLR_NONE;
  // Filled by ReadBitmap with the top-left sizeDragImage corner of the caller's bitmap.
  std::vector<uint32_t> Pixels;  // Size.cx x Size.cy, rows top-down
  ~TPicture() {
    if (Bitmap) DeleteObject(Bitmap);
  }
};

struct THelperState {
  DWORD Cookie = 0;
  // A newer InitializeFromBitmap or InitializeFromWindow replaces this picture, and the old
  // TPicture's destructor deletes its bitmap.
  std::unique_ptr<TPicture> Pending;  // waits for its object's drag
  std::unique_ptr<TPicture> Riding;   // the drag that runs now
  HWND Window = nullptr;
  // Reset to false on Begin, End, DragEnter and DragLeave; Place reads it on every move.
  bool Hidden = false;  // a target helper's Show(FALSE)
  TCallLog<TDragHelperCall> Log;
};

THelperState& H() {
  static THelperState s;
  return s;
}

TDragHelperCall Call(const char* method, HWND wnd = nullptr) {
  TDragHelperCall c;
  c.Method = method;
  c.Wnd = wnd;
  return c;
}

// Logs the call and returns its result, so each helper method can end with return Note(c).
HRESULT Note(TDragHelperCall c) {
  HRESULT r = c.Result;
  H().Log.Add(std::move(c));
  return r;
}

// Puts the window so the pointer lands on the picture's offset, e.g. pointer (100, 50) with offset
// (10, 5) gives (90, 45). The size stays as it is.
void Place(POINT pointer) {
  THelperState& s = H();
  if (!s.Window || !s.Riding) return;
  POINT at(pointer.X - s.Riding->Offset.X, pointer.Y - s.Riding->Offset.Y);
  SetWindowPos(s.Window, HWND_TOPMOST, at.X, at.Y, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | (s.Hidden ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}

// Gives the picture window what it shows: the caller's pixels with the
// colour key see-through, or the shell's picture of the files.
void Paint(HWND h, const TPicture& p, POINT at) {
  if (p.Files) {
    shell::PaintItemsPicture(h, shell::ItemCount(p.Obj.get()), at);
    return;
  }
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = p.Size.cx;
  // A negative height gives a top-down DIB, which matches the row order of Pixels.
  bi.bmiHeader.biHeight = -p.Size.cy;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bmp && bits) {
    // The DIB is Size.cx by Size.cy, the same count of pixels that Pixels holds.
    std::copy(p.Pixels.begin(), p.Pixels.end(), static_cast<uint32_t*>(bits));
    HGDIOBJ old = SelectObject(dc, bmp);
    POINT src(0, 0);
    SIZE sz = p.Size;
    // Only the colour's low 24 bits serve as the key; CLR_NONE selects an opaque window instead.
    UpdateLayeredWindow(h, nullptr, &at, &sz, dc, &src, p.Key & 0xFFFFFF, nullptr,
                        p.Key == CLR_NONE ? ULW_OPAQUE : ULW_COLORKEY);
    SelectObject(dc, old);
  }
  if (bmp) DeleteObject(bmp);
  DeleteDC(dc);
}

// The drag loop's news: a waiting picture starts riding when its object's
// drag begins, follows the pointer, and goes (with its bitmap) at the end.
void Watch(TDragPhase phase, IDataObject* obj, POINTL pt) {
  THelperState& s = H();
  POINT pointer(pt.x, pt.y);
  switch (phase) {
    case TDragPhase::Begin: {
      // A drag of some other data object leaves the waiting picture where it is.
      if (!s.Pending || s.Pending->Obj.get() != obj) return;
      s.Riding = std::move(s.Pending);
      s.Hidden = false;
      const TPicture& p = *s.Riding;
      // A files picture always has the shell's fixed size.
      SIZE size = p.Files ? SIZE(shell::ItemsPictureWidth, shell::ItemsPictureHeight) : p.Size;
      POINT at(pointer.X - p.Offset.X, pointer.Y - p.Offset.Y);
      s.Window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                 shell::DragImageClass(), u"", WS_POPUP, at.X, at.Y, size.cx, size.cy, nullptr,
                                 nullptr, nullptr, nullptr);
      // If the window cannot be made, the picture still rides without one; Place then does
      // nothing, and End frees the picture.
      if (s.Window) {
        Paint(s.Window, p, at);
        ShowWindow(s.Window, SW_SHOWNA);
      }
      return;
    }
    case TDragPhase::Move:
      if (s.Riding && s.Riding->Obj.get() == obj) Place(pointer);
      return;
    case TDragPhase::End: {
      if (!s.Riding || s.Riding->Obj.get() != obj) return;
      // The state is cleared first; the picture, with its bitmap, is freed when gone leaves scope,
      // after the window is destroyed.
      HWND w = std::exchange(s.Window, nullptr);
      std::unique_ptr<TPicture> gone = std::move(s.Riding);
      s.Hidden = false;
      if (w) DestroyWindow(w);
      return;
    }
  }
}

bool OffersFiles(IDataObject* obj) {
  FORMATETC f;
  f.cfFormat = CF_HDROP;
  f.tymed = TYMED_HGLOBAL;
  // Only an answer of exactly S_OK counts, so S_FALSE does not count as offering files.
  return obj->QueryGetData(&f) == S_OK;
}

// Instances hold no state of their own: all of them share H(), so a picture set through one
// instance rides the drag that any of them watches.
class TDragDropHelper : public TInterfacedObject,
                        public virtual IDropTargetHelper,
                        public virtual IDragSourceHelper2 {
  QN_CLASS(TDragDropHelper, TInterfacedObject)
  QN_INTERFACES(IDropTargetHelper, IDragSourceHelper, IDragSourceHelper2)
 public:
  // Target side. The picture shows over every window anyway; the target
  // only hides it while it paints, and its points move it.
  HRESULT DragEnter(HWND hwndTarget, IDataObject* pDataObject, POINT* ppt, DWORD dwEffect) override {
    TDragHelperCall c = Call("DragEnter", hwndTarget);
    c.Effect = dwEffect;
    if (ppt) c.Pt = *ppt;
    // A null target window is accepted; a non-null one must be a live window.
    if (!pDataObject || !ppt || (hwndTarget && !IsWindow(hwndTarget))) c.Result = E_INVALIDARG;
    else {
      H().Hidden = false;
      Place(*ppt);
    }
    return Note(c);
  }
  HRESULT DragLeave() override {
    H().Hidden = false;
    // Leaving the target shows the picture again, even after Show(FALSE).
    if (H().Window) ShowWindow(H().Window, SW_SHOWNA);
    return Note(Call("DragLeave"));
  }
  HRESULT DragOver(POINT* ppt, DWORD dwEffect) override {
    TDragHelperCall c = Call("DragOver");
    c.Effect = dwEffect;
    if (!ppt) c.Result = E_INVALIDARG;
    else {
      c.Pt = *ppt;
      Place(*ppt);
    }
    return Note(c);
  }
  HRESULT Drop(IDataObject* pDataObject, POINT* ppt, DWORD dwEffect) override {
    TDragHelperCall c = Call("Drop");
    c.Effect = dwEffect;
    if (ppt) c.Pt = *ppt;
    // Drop only logs the call; the picture goes when the drag loop reports End.
    if (!pDataObject || !ppt) c.Result = E_INVALIDARG;
    return Note(c);
  }
  HRESULT Show(BOOL fShow) override {
    TDragHelperCall c = Call("Show");
    c.Effect = DWORD(fShow);
    THelperState& s = H();
    // Place also reads this flag, so moves made while the picture is hidden keep it hidden.
    s.Hidden = !fShow;
    if (s.Window) ShowWindow(s.Window, fShow ? SW_SHOWNA : SW_HIDE);
    return Note(c);
  }

  // Source side.
  HRESULT InitializeFromBitmap(SHDRAGIMAGE* pshdi, IDataObject* pDataObject) override {
    TDragHelperCall c = Call("InitializeFromBitmap");
    if (pshdi) {
      c.ImageSize = pshdi->sizeDragImage;
      c.Offset = pshdi->ptOffset;
      c.ColorKey = pshdi->crColorKey;
    }
    auto p = std::make_unique<TPicture>();
    // The bitmap is checked before anything is stored; on failure p is destroyed with Bitmap still
    // null, so the caller's bitmap survives.
    c.Result = pshdi && pDataObject ? ReadBitmap(*pshdi, *p) : E_INVALIDARG;
    if (Failed(c.Result)) return Note(c);  // the caller keeps its bitmap
    p->Obj = pDataObject;
    // The helper takes ownership only here, after a successful read.
    p->Bitmap = pshdi->hbmpDragImage;
    p->Offset = pshdi->ptOffset;
    p->Key = pshdi->crColorKey;
    H().Pending = std::move(p);  // a picture waiting before frees its bitmap
    return Note(c);
  }
  HRESULT InitializeFromWindow(HWND hwnd, POINT* ppt, IDataObject* pDataObject) override {
    TDragHelperCall c = Call("InitializeFromWindow", hwnd);
    if (ppt) c.Pt = *ppt;
    if (!pDataObject || (hwnd && !IsWindow(hwnd))) c.Result = E_INVALIDARG;
    else if (!OffersFiles(pDataObject)) c.Result = E_FAIL;
    else {
      auto p = std::make_unique<TPicture>();
      p->Obj = pDataObject;
      p->Files = true;
      // Without ppt the offset stays at its default.
      if (ppt) p->Offset = *ppt;
      H().Pending = std::move(p);
    }
    return Note(c);
  }
  HRESULT SetFlags(DWORD dwFlags) override {
    TDragHelperCall c = Call("SetFlags");
    c.Effect = dwFlags;
    // Any bit other than DSH_ALLOWDROPDESCRIPTIONTEXT is refused; that flag itself is only logged.
    if (dwFlags & ~DSH_ALLOWDROPDESCRIPTIONTEXT) c.Result = E_INVALIDARG;
    return Note(c);
  }

 private:
  // The picture's pixels, checked against the bitmap they come from.
  static HRESULT ReadBitmap(const SHDRAGIMAGE& d, TPicture& p) {
    BITMAP bm;
    if (!d.hbmpDragImage || GetObjectType(d.hbmpDragImage) != OBJ_BITMAP ||
        GetObjectW(d.hbmpDragImage, sizeof bm, &bm) == 0)
      return E_INVALIDARG;
    // The picture must fit inside the bitmap: in a 100 x 80 bitmap, 40 x 30 passes and 120 x 30
    // fails.
    if (d.sizeDragImage.cx <= 0 || d.sizeDragImage.cy <= 0 || d.sizeDragImage.cx > bm.bmWidth ||
        d.sizeDragImage.cy > bm.bmHeight)
      return E_INVALIDARG;
    BITMAPINFO bi;
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biBitCount = 32;
    // The whole bitmap is read, then cropped below to the picture's size.
    std::vector<uint32_t> all(size_t(bm.bmWidth) * size_t(bm.bmHeight));
    HDC dc = CreateCompatibleDC(nullptr);
    int lines = GetDIBits(dc, d.hbmpDragImage, 0, UINT(bm.bmHeight), all.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // Reading fewer rows than the bitmap has counts as an unreadable bitmap.
    if (lines != bm.bmHeight) return E_INVALIDARG;
    p.Size = d.sizeDragImage;
    p.Pixels.resize(size_t(p.Size.cx) * size_t(p.Size.cy));
    // Cropping maps index by index: in a 100-wide bitmap with a 40-wide picture, x 3 and y 2 copy
    // all[203] into Pixels[83].
    for (int y = 0; y < p.Size.cy; ++y)
      for (int x = 0; x < p.Size.cx; ++x)
        p.Pixels[size_t(y) * size_t(p.Size.cx) + size_t(x)] = all[size_t(y) * size_t(bm.bmWidth) + size_t(x)];
    return S_OK;
  }
};

class THelperFactory : public TInterfacedObject, public virtual IClassFactory {
  QN_CLASS(THelperFactory, TInterfacedObject)
  QN_INTERFACES(IClassFactory)
 public:
  HRESULT CreateInstance(IUnknown* pUnkOuter, const TGUID& riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    // The helper is held by a TIntf while QueryInterface hands the caller the interface it asked
    // for.
    TIntf<IDropTargetHelper> helper(new TDragDropHelper);
    return helper->QueryInterface(riid, ppvObject);
  }
  // Does nothing and always succeeds.
  HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace

namespace shell {

HWND HelperPictureWindow() { return H().Window; }

// True while a picture waits for obj's drag to begin.
bool HelperPictureDue(IDataObject* obj) { return H().Pending && H().Pending->Obj.get() == obj; }

}  // namespace shell

HRESULT RegisterDragDropHelper() {
  THelperState& s = H();
  // A second registration answers S_FALSE and registers nothing new.
  if (s.Cookie) return S_FALSE;
  TIntf<IClassFactory> factory(new THelperFactory);
  HRESULT hr = CoRegisterClassObject(CLSID_DragDropHelper, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                     &s.Cookie);
  if (Failed(hr)) {
    // The cookie is reset after a failure, so a later call can try again.
    s.Cookie = 0;
    return hr;
  }
  // The watcher is set only after registration succeeds; from then on the drag loop reports its
  // phases to Watch.
  SetDragWatcher(Watch);
  return S_OK;
}

HRESULT RevokeDragDropHelper() {
  THelperState& s = H();
  if (!s.Cookie) return S_FALSE;
  // Revoking also drops the watcher, frees a waiting picture with its bitmap, and destroys the
  // window before it frees the riding picture.
  CoRevokeClassObject(std::exchange(s.Cookie, 0));
  SetDragWatcher(nullptr);
  s.Pending = nullptr;
  if (s.Window) DestroyWindow(std::exchange(s.Window, nullptr));
  s.Riding = nullptr;
  return S_OK;
}

std::vector<TDragHelperCall> TakeDragHelperLog() { return H().Log.Take(); }

}  // namespace vcl
