// Window classes, creation and destruction, the window tree and z-order,
// positions with their message sequence, text, window longs, procedures and
// the default window procedure.
#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

#include "platform/user/OwnedWindows.h"
#include "platform/user/ServerInput.h"

namespace vcl::server {

namespace {

// The desktop's handle is this fixed value, never a record in the window table. IsWindow,
// IsWindowVisible, GetWindowRect, GetClientRect and GetWindow answer for it directly, and
// CreateWindowExW and SetParent turn it into "no parent".
const HWND kDesktop = HwndFromValue(0x10010);

// Folds only ASCII a to z to upper case and copies every other character unchanged, so u"Edit"
// becomes u"EDIT". A null pointer gives an empty string. These keys let class names, property
// names and registered message names match without regard to case.
String Upper(const char16_t* s) {
  String r;
  for (; s && *s; ++s) r += (*s >= u'a' && *s <= u'z') ? char16_t(*s - 32) : *s;
  return r;
}

// A pointer value below 0x10000 is an integer atom (the MAKEINTATOM convention), not the address
// of a string.
bool IsAtom(const char16_t* name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// Each caller in this file already holds the server lock, because this reads s.Classes. An atom is
// found by a linear scan over every class's Atom. A name is found through its upper-cased key, and
// null gives null.
std::shared_ptr<WndClass> FindClass(const char16_t* name) {
  Server& s = S();
  if (!name) return nullptr;
  if (IsAtom(name)) {
    ATOM a = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& [k, c] : s.Classes)
      if (c->Atom == a) return c;
    return nullptr;
  }
  auto it = s.Classes.find(Upper(name));
  return it == s.Classes.end() ? nullptr : it->second;
}

// Procedures made from callables: the WNDPROC is the address of the record,
// recognised by CallWindowProcW and never called directly.
struct ObjectInstance {
  // The callable a WNDPROC made by MakeObjectInstance stands for; CallWindowProcW passes it the
  // message, but not the handle.
  TWndMethod Method;
};
// Allocated once with new and never deleted, so the map remains usable during static destruction.
// It is keyed by the address of each record and is read and written under S().Lock.
std::unordered_map<void*, std::shared_ptr<ObjectInstance>>& Instances() {
  static auto* m = new std::unordered_map<void*, std::shared_ptr<ObjectInstance>>;
  return *m;
}

// Only top-level windows form the topmost band; a child carrying WS_EX_TOPMOST is ordered like any
// other sibling.
bool IsTopmost(const Window* w) { return !w->Parent && (w->ExStyle & WS_EX_TOPMOST); }

// Puts w into its sibling list at the place insertAfter names, keeping the
// topmost band of top-level windows in front.
void LinkAt(Window* w, HWND insertAfter) {
  // The lists are rearranged under the server lock held by every caller (SetWindowPos,
  // CreateWindowExW, SetParent).
  VisibilityChanged();
  auto& v = SiblingList(w);
  auto was = std::find(v.begin(), v.end(), w);
  // A window not yet in the list is joining, for a new window or one just moved to another parent.
  // SiblingsReordered then also files it into the parent's grid and carries its waiting paints up.
  const bool joined = was == v.end();
  // When w was not found, old equals the list size, so std::min(old, pos) below is simply pos.
  const size_t old = size_t(was - v.begin());
  if (!joined) v.erase(was);
  bool top = !w->Parent && !w->MessageOnly;
  // [bandStart, bandEnd] is the range of slots w may take. For a top-level window the topmost ones
  // fill the front: a topmost w may go only among them, and a normal one only behind them.
  // Children and message-only windows may take any slot.
  size_t bandStart = 0, bandEnd = v.size();
  if (top) {
    size_t firstNormal = 0;
    while (firstNormal < v.size() && IsTopmost(v[firstNormal])) ++firstNormal;
    if (IsTopmost(w)) bandEnd = firstNormal;
    else bandStart = firstNormal;
  }
  size_t pos;
  // All three go to the front of the band. SetWindowPos sets or clears WS_EX_TOPMOST before
  // calling, so the band already matches the requested state.
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    pos = bandStart;
  } else if (insertAfter == HWND_BOTTOM) {
    pos = bandEnd;
  } else {
    // After the named window, or at the band front when the handle is not a sibling; the clamp
    // keeps the slot inside the band. Example: with [T1, T2, N1, N2], where T is topmost, a normal
    // w placed after T1 gets pos 1, which is clamped to 2, directly behind the band.
    pos = bandStart;
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i]->Handle == insertAfter) { pos = i + 1; break; }
    pos = std::clamp(pos, bandStart, bandEnd);
  }
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(pos), w);
  // Every sibling between the old and the new slot changed index, so renumbering starts at the
  // lower of the two.
  SiblingsReordered(w, std::min(old, pos), joined);
}

// Owned windows stay above their owner.
void RaiseOwned(Window* owner) {
  // Gathers the top-level windows owned by owner in front-to-back order. Each one found behind the
  // owner is relinked directly in front of it, after the window just ahead of the owner, or at
  // HWND_TOP when the owner is first. LinkAt's band clamp still applies, so a normal owned window
  // cannot pass a topmost owner's band.
  Server& s = S();
  std::vector<Window*> owned;
  for (Window* t : s.TopLevels)
    if (t->Owner == owner->Handle && t != owner) owned.push_back(t);
  // Keep their relative order: insert from the back so the front one ends first.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    Window* o = *it;
    auto& v = s.TopLevels;
    auto oi = std::find(v.begin(), v.end(), o);
    auto wi = std::find(v.begin(), v.end(), owner);
    if (oi > wi) LinkAt(o, owner == v.front() ? HWND_TOP : (*(wi - 1))->Handle);
  }
  // Recurses so windows owned by an owned window are pulled in front of it as well.
  for (Window* o : owned) RaiseOwned(o);
}

// Only top-level, non-message windows bring their owned windows along. CreateWindowExW and
// SetParent call LinkAt directly and skip this step.
void LinkWindow(Window* w, HWND insertAfter) {
  LinkAt(w, insertAfter);
  if (!w->Parent && !w->MessageOnly) RaiseOwned(w);
}

}  // namespace

// The frame width comes from the first match among sizing frame, dialog frame and plain border; a
// client edge and a static edge add to it, and a full caption adds to the top only. The result
// holds per-side insets, not a rectangle. AdjustWindowRectEx and the default WM_NCCALCSIZE both
// use it, so the two agree.
TRect NonClientInsets(DWORD style, DWORD exStyle) {
  int frame = 0;
  if (style & WS_THICKFRAME) frame = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) frame = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) frame += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) frame += GetSystemMetrics(SM_CXBORDER);
  int top = frame;
  // Both bits of WS_CAPTION (border and dialog frame) must be set; a dialog frame alone adds no
  // caption height.
  if ((style & WS_CAPTION) == WS_CAPTION)
    top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  return TRect(frame, top, frame, frame);
}

// The procedure is read under the lock and called after the lock is released, so the procedure can
// call back into any function here that takes the non-recursive lock. An interposer replaces the
// window's procedure. For an unknown handle, nothing is called and 0 comes back.
LRESULT Deliver(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC proc;
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    Window* w = Find(h);
    if (!w) return 0;
    proc = w->Interposer ? w->Interposer : w->Proc;
  }
  return CallWindowProcW(proc, h, msg, wp, lp);
}

}  // namespace vcl::server

namespace vcl {

using namespace server;

// ---------------------------------------------------------------------------
// Classes

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  // Atom names, empty names and extra sizes outside 0..40000 bytes are refused before the lock is
  // taken.
  if (!wc || !wc->lpszClassName || IsAtom(wc->lpszClassName) || !*wc->lpszClassName ||
      wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40000 || wc->cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Server& s = S();
  std::lock_guard<std::mutex> lk(s.Lock);
  // Because the key is upper-cased, registering u"EDIT" after u"Edit" fails as a duplicate; Name
  // keeps the case the caller gave.
  String key = Upper(wc->lpszClassName);
  if (s.Classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->Name = wc->lpszClassName;
  c->Key = key;
  c->Style = wc->style;
  c->Proc = wc->lpfnWndProc;
  c->ClsExtra = wc->cbClsExtra;
  c->WndExtra = wc->cbWndExtra;
  c->Instance = wc->hInstance;
  c->Icon = wc->hIcon;
  c->IconSm = wc->hIconSm;
  c->Cursor = wc->hCursor;
  c->Background = wc->hbrBackground;
  if (wc->lpszMenuName && !IsAtom(wc->lpszMenuName)) c->MenuName = wc->lpszMenuName;
  // Atoms are handed out from NextAtom in increasing order and are not handed out again after a
  // class is unregistered.
  c->Atom = s.NextAtom++;
  // Class extra bytes start zeroed; GetClassLongPtrW and SetClassLongPtrW index them by byte
  // offset.
  c->Extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  s.Classes[key] = c;
  return c->Atom;
}

bool UnregisterClassW(const char16_t* className, HINSTANCE) {
  Server& s = S();
  std::lock_guard<std::mutex> lk(s.Lock);
  auto c = FindClass(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return false;
  }
  // Windows is raised in CreateWindowExW and lowered in FreeWindow, so a class can be removed only
  // after its last window is freed.
  if (c->Windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return false;
  }
  s.Classes.erase(c->Key);
  return true;
}

bool GetClassInfoExW(HINSTANCE, const char16_t* className, WNDCLASSEXW* wc) {
  std::lock_guard<std::mutex> lk(S().Lock);
  auto c = FindClass(className);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return false;
  }
  wc->style = c->Style;
  wc->lpfnWndProc = c->Proc;
  wc->cbClsExtra = c->ClsExtra;
  wc->cbWndExtra = c->WndExtra;
  wc->hInstance = c->Instance;
  wc->hIcon = c->Icon;
  wc->hIconSm = c->IconSm;
  wc->hCursor = c->Cursor;
  wc->hbrBackground = c->Background;
  // Both strings point into the class record, not into copies owned by the caller.
  wc->lpszMenuName = c->MenuName.empty() ? nullptr : c->MenuName.c_str();
  wc->lpszClassName = c->Name.c_str();
  return true;
}

String GetClassName(HWND h) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  // The name is returned in the case it was registered with, not as its lookup key.
  return w ? w->Class->Name : String();
}

// Copies at most maxCount - 1 characters, adds a terminator and returns the count without it.
// Example: "Button" with maxCount 4 gives "But" and 3. An unknown window, a null buffer or a count
// of 0 or less gives 0.
int GetClassNameW(HWND h, char16_t* buffer, int maxCount) {
  String n = GetClassName(h);
  if (n.empty() || !buffer || maxCount <= 0) return 0;
  int len = std::min<int>(static_cast<int>(n.size()), maxCount - 1);
  std::memcpy(buffer, n.data(), size_t(len) * sizeof(char16_t));
  buffer[len] = 0;
  return len;
}

ULONG_PTR GetClassLongPtrW(HWND h, int index) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w) return 0;
  WndClass& c = *w->Class;
  switch (index) {
    case GCL_STYLE: return c.Style;
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.Proc);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.Background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.Cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.Icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.IconSm);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.Instance);
    case GCL_CBWNDEXTRA: return ULONG_PTR(c.WndExtra);
    case GCL_CBCLSEXTRA: return ULONG_PTR(c.ClsExtra);
    default:
      // Named indices are negative. A non-negative index reads a LONG_PTR-sized value at that byte
      // offset of the class extra bytes. Example: with 16 extra bytes and an 8-byte LONG_PTR,
      // index 8 is accepted (8 + 8 <= 16) and index 9 is refused.
      if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= c.Extra.size()) {
        ULONG_PTR v;
        std::memcpy(&v, c.Extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// A change reaches every window of the class. GCLP_WNDPROC does not replace the procedure of
// existing windows, because each window copied Proc when it was created. The size and module
// indices are not in this switch, so they fall to the extra-byte branch, whose negative-index test
// refuses them.
ULONG_PTR SetClassLongPtrW(HWND h, int index, LONG_PTR value) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w) return 0;
  WndClass& c = *w->Class;
  ULONG_PTR old = 0;
  switch (index) {
    case GCL_STYLE: old = c.Style; c.Style = UINT(value); VisibilityChanged(); break;
    case GCLP_WNDPROC: old = reinterpret_cast<ULONG_PTR>(c.Proc); c.Proc = reinterpret_cast<WNDPROC>(value); break;
    case GCLP_HBRBACKGROUND: old = reinterpret_cast<ULONG_PTR>(c.Background); c.Background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: old = reinterpret_cast<ULONG_PTR>(c.Cursor); c.Cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: old = reinterpret_cast<ULONG_PTR>(c.Icon); c.Icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: old = reinterpret_cast<ULONG_PTR>(c.IconSm); c.IconSm = reinterpret_cast<HICON>(value); break;
    default:
      if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= c.Extra.size()) {
        std::memcpy(&old, c.Extra.data() + index, sizeof old);
        std::memcpy(c.Extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  // Returns the previous value; a previous value of 0 looks the same as a failure.
  return old;
}

// ---------------------------------------------------------------------------
// Creation and destruction

namespace {

// Each step looks the current window up under the lock and sends with the lock released. The climb
// stops at the first window that is not a child or that has WS_EX_NOPARENTNOTIFY. The id always
// belongs to the starting window, and lParam is always its handle. Example: a button on a panel on
// a form notifies the panel, and then the form unless the panel opted out.
void NotifyParents(HWND h, UINT event) {
  // WM_PARENTNOTIFY climbs while the window is a child that did not opt out.
  HWND cur = h;
  LPARAM id = 0;
  for (;;) {
    HWND parent;
    {
      std::lock_guard<std::mutex> lk(S().Lock);
      Window* w = Find(cur);
      if (!w || !w->IsChild() || (w->ExStyle & WS_EX_NOPARENTNOTIFY)) return;
      parent = w->Parent->Handle;
      if (cur == h) id = w->Id;
    }
    Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(int(event), int(id)), HwndValue(h));
    cur = parent;
  }
}

// One static counter gives every overlapped window made with CW_USEDEFAULT the next of ten
// offsets, 26 pixels apart, in the first monitor's work area. The third such window gets step 52,
// so x = work.Left + 78. When x is the default, y is overwritten too. A default size is three
// quarters of the work area; other windows get 0.
void DefaultPlacement(Window* w, int& x, int& y, int& cx, int& cy, bool overlapped) {
  static int cascade = 0;
  const TRect work = S().Monitors.front().Work;
  if (x == CW_USEDEFAULT) {
    if (overlapped) {
      int step = 26 * (cascade++ % 10);
      x = work.Left + 26 + step;
      y = work.Top + 26 + step;
    } else {
      x = y = 0;
    }
  }
  if (cx == CW_USEDEFAULT) {
    if (overlapped) {
      cx = work.Width() * 3 / 4;
      cy = work.Height() * 3 / 4;
    } else {
      cx = cy = 0;
    }
  }
}

// Sends WM_NCCALCSIZE for a window rectangle (parent coordinates) and returns
// the client rectangle relative to the window.
TRect CalcClient(HWND h, const TRect& windowRect, bool full, const TRect& oldWindow,
                 const TRect& oldClientInParent, WINDOWPOS* pos) {
  // Without full, only the window rectangle goes out. With full, the handler also sees the old
  // window rectangle, the old client rectangle and the WINDOWPOS. A negative result is clamped to
  // an empty size. Example: window (100,100,300,250) answered with (108,131,292,242) gives the
  // client (8,31,192,142).
  TRect r;
  if (!full) {
    r = windowRect;
    Send(h, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
  } else {
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = windowRect;
    p.rgrc[1] = oldWindow;
    p.rgrc[2] = oldClientInParent;
    p.lppos = pos;
    Send(h, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&p));
    r = p.rgrc[0];
  }
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  OffsetRect(r, -windowRect.Left, -windowRect.Top);
  return r;
}

// Marks the window, then sends WM_DESTROY to it before its children, so destruction goes top-down.
// The list of children is read after the handler returns, because the handler may have changed it.
// FreeWindow then goes bottom-up.
void SendDestroy(HWND h) {
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    Window* w = Find(h);
    if (!w) return;
    w->Destroying = true;
  }
  // The clipboard is told before WM_DESTROY, while the window still exists.
  ClipboardOwnerDestroying(h);
  Send(h, WM_DESTROY, 0, 0);
  std::vector<HWND> kids;
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    if (Window* w = Find(h))
      for (Window* c : w->Children) kids.push_back(c->Handle);
  }
  for (HWND c : kids) SendDestroy(c);
}

void FreeWindow(HWND h) {
  std::vector<HWND> kids;
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    Window* w = Find(h);
    if (!w) return;
    for (Window* c : w->Children) kids.push_back(c->Handle);
  }
  // Children are freed first, so a parent's WM_NCDESTROY comes after all of its descendants'
  // messages.
  for (HWND c : kids) FreeWindow(c);
  Send(h, WM_NCDESTROY, 0, 0);
  Server& s = S();
  // The hook runs after WM_NCDESTROY with the lock released, while the record still exists.
  if (auto hook = s.Hook.WindowNcDestroyed) hook(h);
  std::lock_guard<std::mutex> lk(s.Lock);
  Window* w = Find(h);
  if (!w) return;
  for (Window* c : w->Children) c->Parent = nullptr;  // already freed; defensive
  w->Children.clear();
  // Timers and posted messages for this handle are dropped, so none is delivered to a handle that
  // is gone.
  RemoveWindowTimers(w);
  if (w->Queue) {
    auto& p = w->Queue->Posted;
    p.erase(std::remove_if(p.begin(), p.end(), [h](const MSG& m) { return m.hwnd == h; }), p.end());
  }
  // Windows this one owned lose their owner; GetWindow, GetAncestor and ShowWindow would otherwise
  // follow a dead handle.
  for (Window* t : s.TopLevels)
    if (t->Owner == h) t->Owner = nullptr;
  // Read before RemoveFromSiblings, which still needs Parent to find the right sibling list.
  bool top = !w->Parent;
  OnWindowDestroyed(w);
  RemoveFromSiblings(w);
  --w->Class->Windows;
  // Erasing the table entry frees the Window itself; w must not be used after this.
  s.Windows.erase(HwndValue(h));
  if (top) ScreenChanged();
}

// Overlapped top-level windows and those with a sizing frame are held to
// their largest tracking size, when made and whenever sized: beyond the
// desktop a window has a picture nobody sees, at any size a caller asks for.
bool HeldToMaxTrack(DWORD style) { return !(style & WS_CHILD) && ((style & WS_THICKFRAME) || !(style & WS_POPUP)); }

// Only ever shrinks. A negative maximum counts as 0, so the size never goes below zero.
void HoldToMaxTrack(const MINMAXINFO& mmi, int& cx, int& cy) {
  cx = std::min(cx, std::max(0, mmi.ptMaxTrackSize.X));
  cy = std::min(cy, std::max(0, mmi.ptMaxTrackSize.Y));
}

}  // namespace

// First the record is built and linked under the lock. Then, with the lock released, the calls run
// in this order: the CBT hook, the tracking limit, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE
// and WM_MOVE, the parent notification, the creation event and the show. Each step looks the
// window up again, because any handler may destroy it; a veto or failure destroys the window and
// returns null.
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* windowName,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE inst, void* param) {
  Server& s = S();
  // The window belongs to the calling thread's queue; only that thread may destroy it.
  auto queue = CurrentQueue();
  HWND h;
  bool messageOnly = parent == HWND_MESSAGE;
  {
    std::lock_guard<std::mutex> lk(s.Lock);
    auto cls = FindClass(className);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    Window* pw = nullptr;
    HWND owner = nullptr;
    // Naming the desktop as parent is the same as giving no parent.
    if (parent == kDesktop) parent = nullptr;
    if (parent && !messageOnly) {
      pw = Find(parent);
      if (!pw) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    }
    // A child must have a real parent, except when it is message-only.
    if ((style & WS_CHILD) && !pw && !messageOnly) {
      SetLastError(ERROR_INVALID_PARAMETER);  // a child needs a parent
      return nullptr;
    }
    // A parent given to a non-child window becomes its owner, taken as the root of that parent's
    // tree; the window itself stays top-level.
    if (!(style & WS_CHILD) && pw) {
      owner = TopOf(pw)->Handle;  // the parent of a top-level window is its owner
      pw = nullptr;
    }
    auto w = std::make_unique<Window>();
    // Handles come from NextHandle in steps of 4 and, within this file, are never handed out
    // again.
    h = HwndFromValue(s.NextHandle);
    s.NextHandle += 4;
    w->Handle = h;
    w->Class = cls;
    ++cls->Windows;
    bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    // Overlapped windows always get a caption, and every top-level window clips its siblings.
    if (overlapped) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    if (!pw) style |= WS_CLIPSIBLINGS;
    if ((style & (WS_DLGFRAME | WS_THICKFRAME)) || (exStyle & WS_EX_DLGMODALFRAME)) exStyle |= WS_EX_WINDOWEDGE;
    // The visible and state bits are removed here and applied at the end through ShowWindow, so no
    // window is visible during its creation messages.
    w->Style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->ExStyle = exStyle;
    w->Parent = pw;
    w->MessageOnly = messageOnly;
    w->Owner = owner;
    w->Proc = cls->Proc;
    w->Instance = inst;
    // The menu argument is a child's control id; top-level windows get id 0.
    w->Id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
    w->Extra.assign(size_t(cls->WndExtra), 0);
    w->Queue = queue.get();
    w->ThreadId = queue->ThreadId;
    // Default placement is meant only for overlapped top-level windows; any other window given
    // CW_USEDEFAULT gets 0.
    DefaultPlacement(w.get(), x, y, width, height, overlapped && !pw && !messageOnly);
    w->Rect = Bounds(x, y, std::max(0, width), std::max(0, height));
    // Until WM_NCCALCSIZE runs, the client area is the whole window.
    w->Client = TRect(0, 0, w->Rect.Width(), w->Rect.Height());
    w->RestoreRect = w->Rect;
    Window* raw = w.get();
    s.Windows[HwndValue(h)] = std::move(w);
    // Children join at the bottom (creation order is tab order); top-level
    // windows come to the front of their band.
    LinkAt(raw, pw ? HWND_BOTTOM : HWND_TOP);
  }

  // The create structure carries the style and parent as the caller gave them, including
  // WS_VISIBLE and the state bits that were taken off the record.
  CREATESTRUCTW cs;
  cs.lpCreateParams = param;
  cs.hInstance = inst;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = LONG(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  if (CbtCreateVetoed(h, &cs)) {
    DestroyWindow(h);
    return nullptr;
  }
  // Minimum and maximum information is asked for by sizable and overlapped windows, but only the
  // windows HeldToMaxTrack accepts are clamped. cs is updated too, so WM_NCCREATE and WM_CREATE
  // see the clamped size.
  if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
    const MINMAXINFO mmi = QueryMinMaxInfo(h);
    if (HeldToMaxTrack(style)) {
      std::lock_guard<std::mutex> lk(s.Lock);
      if (Window* w = Find(h)) {
        int cx = w->Rect.Width(), cy = w->Rect.Height();
        HoldToMaxTrack(mmi, cx, cy);
        w->Rect = Bounds(w->Rect.Left, w->Rect.Top, cx, cy);
        WindowRectChanged(w);
        w->Client = TRect(0, 0, cx, cy);
        w->RestoreRect = w->Rect;
        cs.cx = cx;
        cs.cy = cy;
      }
    }
  }
  // A WM_NCCREATE handler that returns 0 refuses the window.
  if (!Send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return nullptr;
  }
  TRect wr;
  {
    std::lock_guard<std::mutex> lk(s.Lock);
    Window* w = Find(h);
    if (!w) return nullptr;
    // Created is set only after WM_NCCREATE has accepted the window.
    w->Created = true;
    wr = w->Rect;
  }
  TRect client = CalcClient(h, wr, false, wr, wr, nullptr);
  {
    std::lock_guard<std::mutex> lk(s.Lock);
    if (Window* w = Find(h)) w->Client = client;
    VisibilityChanged();
  }
  // -1 from WM_CREATE refuses the window; any other value keeps it.
  if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  TRect cl;
  {
    std::lock_guard<std::mutex> lk(s.Lock);
    Window* w = Find(h);
    if (!w) return nullptr;
    cl = w->Client;
    OffsetRect(cl, w->Rect.Left, w->Rect.Top);
  }
  // WM_SIZE carries the client size, and WM_MOVE the client origin in parent coordinates.
  Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cl.Width(), cl.Height()));
  Send(h, WM_MOVE, 0, MAKELPARAM(cl.Left, cl.Top));
  NotifyParents(h, WM_CREATE);
  // A WM_CREATE, WM_SIZE, WM_MOVE or parent-notify handler may have destroyed the window.
  if (!IsWindow(h)) return nullptr;
  NotifyWinEvent(EVENT_OBJECT_CREATE, h, OBJID_WINDOW, CHILDID_SELF);
  if (style & WS_VISIBLE) {
    // Maximized takes precedence over minimized when both bits are given.
    int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(h, cmd);
  } else if (style & (WS_MAXIMIZE | WS_MINIMIZE)) {
    // Hidden but in a state: the state is kept for when it is shown.
    std::lock_guard<std::mutex> lk(s.Lock);
    if (Window* w = Find(h)) {
      // Minimized wins when both bits are set. Only the flags change here: the rectangle stays as
      // created until the window is shown.
      w->Minimized = style & WS_MINIMIZE;
      w->Maximized = !w->Minimized && (style & WS_MAXIMIZE);
      VisibilityChanged();
    }
  }
  return IsWindow(h) ? h : nullptr;
}

// The order is: the CBT veto, the owning-thread check, the re-entry guard, hiding, BeforeDestroy,
// the parent notification, destroying owned windows (recursively), then WM_DESTROY top-down and
// WM_NCDESTROY bottom-up. A second call made while destruction is under way returns false.
bool DestroyWindow(HWND h) {
  std::vector<HWND> owned;
  bool visible;
  if (IsWindow(h) && CbtDestroyVetoed(h)) return false;
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    Window* w = Find(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    // Only the thread that created the window may destroy it.
    if (w->ThreadId != CurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    if (w->Destroying) return false;
    w->Destroying = true;
    visible = (w->Style & WS_VISIBLE) != 0;
    for (Window* t : S().TopLevels)
      if (t->Owner == h) owned.push_back(t->Handle);
  }
  // Hiding goes through SetWindowPos, so the usual hide sequence and repaint of what was behind it
  // run before any destroy message.
  if (visible)
    SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  BeforeDestroy(h);
  NotifyParents(h, WM_DESTROY);
  // Owned windows go before WM_DESTROY reaches this window.
  for (HWND o : owned) DestroyWindow(o);
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    if (Window* w = Find(h)) w->Destroying = false;  // SendDestroy marks the subtree
  }
  SendDestroy(h);
  FreeWindow(h);
  return true;
}

// The desktop handle always counts as a window.
bool IsWindow(HWND h) {
  if (h == kDesktop) return true;
  std::lock_guard<std::mutex> lk(S().Lock);
  return Find(h) != nullptr;
}

bool IsWindowVisible(HWND h) {
  if (h == kDesktop) return true;
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  // Every ancestor must be visible as well, not just the window itself.
  return w && VisibleChain(w);
}

bool IsWindowEnabled(HWND h) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  // Only the window's own flag is read; a disabled parent does not make a child report disabled.
  return w && !(w->Style & WS_DISABLED);
}

bool IsChild(HWND parent, HWND h) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  // Any ancestor up the parent chain counts; owners do not.
  for (Window* p = w ? w->Parent : nullptr; p; p = p->Parent)
    if (p->Handle == parent) return true;
  return false;
}

bool IsIconic(HWND h) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  return w && w->Minimized;
}

bool IsZoomed(HWND h) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  return w && w->Maximized;
}

// Returns whether the window was disabled before the call, not whether the call worked.
// BeforeDisable runs only on a real change from enabled to disabled, before the flag changes. No
// WM_ENABLE is sent when the state is already the one requested.
bool EnableWindow(HWND h, bool enable) {
  bool wasDisabled;
  if (!enable && IsWindowEnabled(h)) BeforeDisable(h);
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    Window* w = Find(h);
    if (!w) return false;
    wasDisabled = (w->Style & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) w->Style &= ~WS_DISABLED;
    else w->Style |= WS_DISABLED;
    VisibilityChanged();
  }
  Send(h, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

// ---------------------------------------------------------------------------
// Positions

bool SetWindowPos(HWND h, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // Three phases. The window is read under the lock and WINDOWPOS is filled. WM_WINDOWPOSCHANGING
  // and WM_NCCALCSIZE are sent with the lock released. The result is stored under the lock, and
  // WM_WINDOWPOSCHANGED and AfterWindowPos follow unlocked.
  Server& s = S();
  WINDOWPOS wp;
  TRect oldRect, oldClient;
  bool shown = false, hidden = false;
  {
    std::lock_guard<std::mutex> lk(s.Lock);
    Window* w = Find(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    bool visible = (w->Style & WS_VISIBLE) != 0;
    // A show request for a window already visible, or a hide request for one already hidden, is
    // dropped, so shown and hidden below reflect real changes.
    if (visible) flags &= ~SWP_SHOWWINDOW;
    else flags &= ~SWP_HIDEWINDOW;
    if (w->Parent || w->MessageOnly) {
      // The topmost band exists only among top-level windows, so for children and message-only
      // windows these requests become HWND_TOP.
      if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) insertAfter = HWND_TOP;
    }
    if (flags & SWP_NOMOVE) { x = w->Rect.Left; y = w->Rect.Top; }
    if (flags & SWP_NOSIZE) { cx = w->Rect.Width(); cy = w->Rect.Height(); }
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
    // Moving or sizing to the current value is marked as no move or no size, even when the caller
    // did not say so.
    if (x == w->Rect.Left && y == w->Rect.Top) flags |= SWP_NOMOVE;
    if (cx == w->Rect.Width() && cy == w->Rect.Height()) flags |= SWP_NOSIZE;
    wp.hwnd = h;
    wp.hwndInsertAfter = insertAfter;
    wp.x = x;
    wp.y = y;
    wp.cx = cx;
    wp.cy = cy;
    wp.flags = flags;
    oldRect = w->Rect;
    oldClient = w->Client;
  }
  // The handler may change the position, size and flags; flags is read back from wp afterwards.
  if (!(wp.flags & SWP_NOSENDCHANGING)) Send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  flags = wp.flags;
  TRect newRect = (flags & SWP_NOMOVE) ? Bounds(oldRect.Left, oldRect.Top, 0, 0) : Bounds(wp.x, wp.y, 0, 0);
  if (flags & SWP_NOSIZE) { newRect.Right = newRect.Left + oldRect.Width(); newRect.Bottom = newRect.Top + oldRect.Height(); }
  else { newRect.Right = newRect.Left + std::max(0, wp.cx); newRect.Bottom = newRect.Top + std::max(0, wp.cy); }
  TRect newClient = oldClient;
  // A pure move keeps the old client rectangle and sends no WM_NCCALCSIZE unless SWP_FRAMECHANGED
  // asks for it.
  bool sized = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
  if (sized || (flags & SWP_FRAMECHANGED)) {
    TRect oldClientParent = oldClient;
    OffsetRect(oldClientParent, oldRect.Left, oldRect.Top);
    newClient = CalcClient(h, newRect, true, oldRect, oldClientParent, &wp);
  }
  {
    std::lock_guard<std::mutex> lk(s.Lock);
    Window* w = Find(h);
    // A handler destroyed the window during the unlocked phase.
    if (!w) return false;
    w->Rect = newRect;
    WindowRectChanged(w);
    w->Client = newClient;
    VisibilityChanged();
    if (!(flags & SWP_NOZORDER)) {
      HWND after = wp.hwndInsertAfter;
      // A change to the topmost state applies only to top-level windows: HWND_TOPMOST sets it,
      // HWND_NOTOPMOST clears it, and placing after a topmost top-level window sets it unless
      // SWP_NOOWNERZORDER is given.
      if (!w->Parent && !w->MessageOnly) {
        if (after == HWND_TOPMOST) w->ExStyle |= WS_EX_TOPMOST;
        else if (after == HWND_NOTOPMOST) w->ExStyle &= ~WS_EX_TOPMOST;
        else if (after != HWND_TOP && after != HWND_BOTTOM) {
          Window* a = Find(after);
          // Placing below a topmost window makes a window topmost; below a
          // normal one, normal.
          if (a && !a->Parent && !(flags & SWP_NOOWNERZORDER)) {
            if (IsTopmost(a)) w->ExStyle |= WS_EX_TOPMOST;
          }
        }
      }
      // Placing a window after itself leaves the order unchanged.
      if (after != h) LinkWindow(w, after);
    }
    bool wasVisible = (w->Style & WS_VISIBLE) != 0;
    if (flags & SWP_SHOWWINDOW) w->Style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->Style &= ~WS_VISIBLE;
    TRect oc = oldClient, nc = newClient;
    OffsetRect(oc, oldRect.Left, oldRect.Top);
    OffsetRect(nc, newRect.Left, newRect.Top);
    // Client movement and resizing are compared in parent coordinates. The bits are added only to
    // wp.flags, which the default WM_WINDOWPOSCHANGED handler reads to decide on WM_MOVE and
    // WM_SIZE.
    if (oc.Left == nc.Left && oc.Top == nc.Top) wp.flags |= SWP_NOCLIENTMOVE;
    if (oc.Width() == nc.Width() && oc.Height() == nc.Height()) wp.flags |= SWP_NOCLIENTSIZE;
    OnWindowMoved(w, oldRect, oldClient, wp.flags);
    bool nowVisible = (w->Style & WS_VISIBLE) != 0;
    shown = nowVisible && !wasVisible;
    hidden = wasVisible && !nowVisible;
    if (wasVisible != nowVisible) OnWindowShown(w, nowVisible);
    // ScreenChanged is called only when the order, the visibility, the position or the size
    // changed.
    if (!(flags & SWP_NOZORDER) || wasVisible != nowVisible || !(wp.flags & SWP_NOMOVE) || sized) ScreenChanged();
  }
  // WM_WINDOWPOSCHANGED reports the rectangle that was stored, which may differ from what the
  // caller asked for.
  wp.x = newRect.Left;
  wp.y = newRect.Top;
  wp.cx = newRect.Width();
  wp.cy = newRect.Height();
  Send(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  // AfterWindowPos receives the flags without the client bits added above.
  AfterWindowPos(h, flags, shown, hidden, !(flags & SWP_NOMOVE) || sized);
  return true;
}

bool MoveWindow(HWND h, int x, int y, int width, int height, bool repaint) {
  // repaint false adds SWP_NOREDRAW; the z-order and activation are never touched.
  return SetWindowPos(h, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(HWND h) { return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Every path returns whether the window was visible before the call.
bool ShowWindow(HWND h, int cmd) {
  Server& s = S();
  bool wasVisible, minimized, maximized;
  TRect restore;
  DWORD style;
  {
    std::lock_guard<std::mutex> lk(s.Lock);
    Window* w = Find(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    wasVisible = (w->Style & WS_VISIBLE) != 0;
    minimized = w->Minimized;
    maximized = w->Maximized;
    restore = w->RestoreRect;
    style = w->Style;
  }
  UINT swp = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return false;
      // WM_SHOWWINDOW reaches the window before it is hidden.
      Send(h, WM_SHOWWINDOW, 0, 0);
      SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | swp);
      return true;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
    case SW_MAXIMIZE:
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: {
      bool toMin = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE || cmd == SW_FORCEMINIMIZE;
      bool toMax = cmd == SW_MAXIMIZE;
      // RestoreMaximized is recorded when minimizing, so restoring a window minimized from
      // maximized sends it back to maximized.
      if (cmd == SW_RESTORE && minimized) {
        // A window minimised from maximised comes back maximised.
        std::lock_guard<std::mutex> lk(s.Lock);
        Window* w = Find(h);
        toMax = w && w->RestoreMaximized;
      }
      bool toNormal = !toMin && !toMax;
      if (!wasVisible) Send(h, WM_SHOWWINDOW, 1, 0);
      TRect target;
      // When the state does not change, a hidden window is only shown and brought to the top (a
      // child keeps its place), and nothing else happens.
      bool change = (toMin && !minimized) || (toMax && !maximized) || (toNormal && (minimized || maximized));
      if (!change) {
        if (!wasVisible)
          SetWindowPos(h, HWND_TOP, 0, 0, 0, 0,
                       SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | ((style & WS_CHILD) ? SWP_NOZORDER : 0));
        return wasVisible;
      }
      TRect cur;
      {
        std::lock_guard<std::mutex> lk(s.Lock);
        Window* w = Find(h);
        if (!w) return wasVisible;
        // RestoreRect is saved only when leaving the normal state, so going from minimized to
        // maximized and then restoring returns to the last normal rectangle.
        if (!minimized && !maximized) w->RestoreRect = w->Rect;
        cur = w->Rect;
        restore = w->RestoreRect;
      }
      if (toMin) {
        // A minimized window is parked at -32000,-32000 with the system minimized size.
        target = Bounds(-32000, -32000, GetSystemMetrics(SM_CXMINIMIZED), GetSystemMetrics(SM_CYMINIMIZED));
      } else if (toMax) {
        TRect work;
        {
          std::lock_guard<std::mutex> lk(s.Lock);
          Window* w = Find(h);
          // A child is maximized within its parent's client area; a top-level window, or a child
          // whose parent's client is empty, uses the work area of its nearest monitor.
          if (w && w->Parent) work = TRect(0, 0, w->Parent->Client.Width(), w->Parent->Client.Height());
        }
        if (IsRectEmpty(work)) {
          MONITORINFO mi;
          GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi);
          work = mi.rcWork;
        }
        MINMAXINFO mmi = QueryMinMaxInfo(h);
        // ptMaxPosition is an offset from the work area's origin.
        target = Bounds(work.Left + mmi.ptMaxPosition.X, work.Top + mmi.ptMaxPosition.Y, mmi.ptMaxSize.X, mmi.ptMaxSize.Y);
      } else {
        target = restore;
      }
      {
        std::lock_guard<std::mutex> lk(s.Lock);
        Window* w = Find(h);
        if (!w) return wasVisible;
        if (toMin) w->RestoreMaximized = maximized;
        w->Minimized = toMin;
        w->Maximized = toMax;
        VisibilityChanged();
        if (toMin) w->MinPosition = target.TopLeft();
        if (toMax) w->MaxPosition = target.TopLeft();
        w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        if (toMin) w->Style |= WS_MINIMIZE;
        if (toMax) w->Style |= WS_MAXIMIZE;
      }
      // SWP_FRAMECHANGED makes WM_NCCALCSIZE run again, which gives a minimized window an empty
      // client. SWP_STATECHANGED makes the default WM_WINDOWPOSCHANGED send WM_SIZE even when the
      // client size did not change.
      UINT f = SWP_NOZORDER | SWP_FRAMECHANGED | SWP_STATECHANGED | (wasVisible ? 0 : SWP_SHOWWINDOW);
      // Minimising hands the activation on rather than taking it.
      if (cmd == SW_SHOWMINNOACTIVE || cmd == SW_MINIMIZE || cmd == SW_FORCEMINIMIZE) f |= SWP_NOACTIVATE;
      SetWindowPos(h, HWND_TOP, target.Left, target.Top, target.Width(), target.Height(), f);
      // The owned pop-ups of a top-level window leave with it and come back
      // when it is restored; each is asked first (WM_SHOWWINDOW), and the
      // default handling does the hiding or showing.
      if (!(style & WS_CHILD) && (toMin != minimized)) {
        std::vector<HWND> owned;
        {
          std::lock_guard<std::mutex> lk(s.Lock);
          for (Window* o : s.TopLevels)
            if (o->Owner == h && (toMin ? (o->Style & WS_VISIBLE) != 0 : o->HiddenWithOwner)) owned.push_back(o->Handle);
        }
        for (HWND o : owned) Send(o, WM_SHOWWINDOW, toMin ? 0 : 1, toMin ? SW_PARENTCLOSING : SW_PARENTOPENING);
      }
      return wasVisible;
    }
    default: {  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE, SW_SHOWMAXIMIZED
      // SW_SHOWMAXIMIZED is handled exactly as SW_MAXIMIZE.
      if (cmd == SW_SHOWMAXIMIZED) return ShowWindow(h, SW_MAXIMIZE);
      if (wasVisible) return true;
      Send(h, WM_SHOWWINDOW, 1, 0);
      UINT f = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
      // Showing a child never changes its place among its siblings.
      if (cmd != SW_SHOW || (style & WS_CHILD)) f |= SWP_NOACTIVATE | SWP_NOZORDER;
      SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, f);
      return false;
    }
  }
}

bool GetWindowRect(HWND h, RECT* r) {
  if (!r) return false;
  // A null handle fills in the screen rectangle but reports failure; the desktop reports success.
  if (h == kDesktop || !h) {
    *r = TRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return h == kDesktop;
  }
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w) return false;
  *r = ScreenRect(w);
  return true;
}

// The client rectangle always starts at 0,0; ClientToScreen gives its place on the screen.
bool GetClientRect(HWND h, RECT* r) {
  if (!r) return false;
  if (h == kDesktop) return GetWindowRect(h, r);
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w) return false;
  *r = TRect(0, 0, w->Client.Width(), w->Client.Height());
  return true;
}

// Grows a client rectangle into a window rectangle using the same insets as the default
// WM_NCCALCSIZE. A menu adds SM_CYMENU to the top; scroll bars are not counted. Example: client
// (0,0,200,100) with only WS_BORDER and a 1-pixel border gives (-1,-1,201,101).
bool AdjustWindowRectEx(RECT* r, DWORD style, bool menu, DWORD exStyle) {
  if (!r) return false;
  TRect in = NonClientInsets(style, exStyle);
  r->Left -= in.Left;
  r->Top -= in.Top;
  r->Right += in.Right;
  r->Bottom += in.Bottom;
  if (menu) r->Top -= GetSystemMetrics(SM_CYMENU);
  return true;
}

namespace {
bool ClientOrigin(HWND h, TPoint& p) {
  // A null handle and the desktop both have their client origin at 0,0, so points for them are
  // screen points.
  if (!h || h == kDesktop) { p = TPoint(); return true; }
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w) return false;
  TRect c = ScreenClient(w);
  p = c.TopLeft();
  return true;
}
}  // namespace

bool ClientToScreen(HWND h, POINT* p) {
  TPoint o;
  if (!p || !ClientOrigin(h, o)) return false;
  p->X += o.X;
  p->Y += o.Y;
  return true;
}

bool ScreenToClient(HWND h, POINT* p) {
  TPoint o;
  if (!p || !ClientOrigin(h, o)) return false;
  p->X -= o.X;
  p->Y -= o.Y;
  return true;
}

// Returns dx in the low word and dy in the high word. The last error is cleared first, so a return
// of 0 with no error means the offset was zero. Example: from a client at (100,50) to one at
// (20,10), every point moves by 80,40.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  TPoint a, b;
  if (!ClientOrigin(from, a) || !ClientOrigin(to, b)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  int dx = a.X - b.X, dy = a.Y - b.Y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].X += dx;
    points[i].Y += dy;
  }
  SetLastError(0);
  return int(MAKELPARAM(dx, dy));
}

// ---------------------------------------------------------------------------
// Relations

HWND GetDesktopWindow() { return kDesktop; }

// A window with a parent returns that parent, a top-level pop-up returns its owner, and an
// overlapped top-level window returns null.
HWND GetParent(HWND h) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w) return nullptr;
  if (w->Parent && (w->Style & WS_CHILD)) return w->Parent->Handle;
  if (w->Parent) return w->Parent->Handle;
  return (w->Style & WS_POPUP) ? w->Owner : nullptr;
}

// Refuses to make a window its own descendant. The area the window covered is invalidated before
// it leaves, and its new area after it is linked at the top of the new sibling list. WS_CHILD is
// not changed, and a message-only window stops being one. Returns the old parent, or the desktop
// handle for a former top-level window.
HWND SetParent(HWND child, HWND newParent) {
  Server& s = S();
  if (newParent == kDesktop) newParent = nullptr;
  HWND old;
  bool visible;
  {
    std::lock_guard<std::mutex> lk(s.Lock);
    Window* w = Find(child);
    if (!w || w->Destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    Window* np = newParent ? Find(newParent) : nullptr;
    if (newParent && !np) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    for (Window* p = np; p; p = p->Parent)
      if (p == w) {  // a window cannot become its own descendant
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    old = w->Parent ? w->Parent->Handle : kDesktop;
    visible = (w->Style & WS_VISIBLE) != 0;
    // Invalidation happens while the window is still linked under its old parent, so the area it
    // leaves is repainted.
    if (visible) InvalidateAll(w->Parent ? w->Parent : w, true, true);
    OnWindowShown(w, false);
    RemoveFromSiblings(w);
    w->Parent = np;
    w->MessageOnly = false;
    VisibilityChanged();
    LinkAt(w, HWND_TOP);
    if (visible) InvalidateAll(w, true, true);
    ScreenChanged();
  }
  return old;
}

HWND GetWindow(HWND h, UINT cmd) {
  Server& s = S();
  std::lock_guard<std::mutex> lk(s.Lock);
  // From the desktop, only GW_CHILD answers, with the frontmost top-level window.
  if (h == kDesktop) {
    if (cmd == GW_CHILD) return s.TopLevels.empty() ? nullptr : s.TopLevels.front()->Handle;
    return nullptr;
  }
  Window* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto& v = SiblingList(w);
  auto it = std::find(v.begin(), v.end(), w);
  switch (cmd) {
    // Index 0 of a sibling list is the front of the z-order, so GW_HWNDFIRST is the topmost
    // sibling and GW_HWNDNEXT moves toward the back.
    case GW_HWNDFIRST: return v.front()->Handle;
    case GW_HWNDLAST: return v.back()->Handle;
    case GW_HWNDNEXT: return (it + 1) == v.end() ? nullptr : (*(it + 1))->Handle;
    case GW_HWNDPREV: return it == v.begin() ? nullptr : (*(it - 1))->Handle;
    // Only top-level windows report an owner.
    case GW_OWNER: return w->Parent ? nullptr : w->Owner;
    case GW_CHILD: return w->Children.empty() ? nullptr : w->Children.front()->Handle;
    case GW_ENABLEDPOPUP:
      // The first visible, enabled window owned by h, in z-order.
      for (Window* t : s.TopLevels)
        if (t->Owner == h && (t->Style & WS_VISIBLE) && !(t->Style & WS_DISABLED)) return t->Handle;
      return nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HWND GetNextWindow(HWND h, UINT cmd) { return GetWindow(h, cmd); }

HWND GetAncestor(HWND h, UINT flags) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w) return nullptr;
  switch (flags) {
    // A top-level window's parent is the desktop; a message-only window has none.
    case GA_PARENT: return w->Parent ? w->Parent->Handle : (w->MessageOnly ? nullptr : kDesktop);
    case GA_ROOT: return TopOf(w)->Handle;
    // Follows owners from root to root until a window has no owner or its owner is no longer
    // known.
    case GA_ROOTOWNER: {
      Window* r = TopOf(w);
      while (r->Owner) {
        Window* o = Find(r->Owner);
        if (!o) break;
        r = TopOf(o);
      }
      return r->Handle;
    }
    default: return nullptr;
  }
}

// Null means the desktop, so the result is the frontmost top-level window.
HWND GetTopWindow(HWND h) { return GetWindow(h ? h : kDesktop, GW_CHILD); }

namespace {
std::vector<HWND> Snapshot(const std::vector<Window*>& v) {
  std::vector<HWND> r;
  for (Window* w : v) r.push_back(w->Handle);
  return r;
}
// Depth-first pre-order: each child comes before its own descendants.
void CollectDescendants(Window* w, std::vector<HWND>& out) {
  for (Window* c : w->Children) {
    out.push_back(c->Handle);
    CollectDescendants(c, out);
  }
}
}  // namespace

// Handles are copied under the lock and the callback runs unlocked. Windows destroyed meanwhile
// are skipped, and windows created meanwhile are not visited. Returns false as soon as the
// callback does.
bool EnumWindows(WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> list;
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    list = Snapshot(S().TopLevels);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, param)) return false;
  return true;
}

bool EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  // A null parent or the desktop enumerates only the top-level windows, not their descendants.
  if (!parent || parent == kDesktop) return EnumWindows(proc, param);
  std::vector<HWND> list;
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    Window* w = Find(parent);
    if (!w) return false;
    CollectDescendants(w, list);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, param)) return false;
  return true;
}

// Only top-level windows of the given thread are enumerated.
bool EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> list;
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    for (Window* w : S().TopLevels)
      if (w->ThreadId == threadId) list.push_back(w->Handle);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, param)) return false;
  return true;
}

// Searches one level only: the message-only windows, the children of parent, or the top-level
// windows. A class name that is not registered finds nothing. The class is compared by record, and
// the text exactly and case-sensitively.
HWND FindWindowExW(HWND parent, HWND childAfter, const char16_t* className, const char16_t* windowName) {
  Server& s = S();
  std::lock_guard<std::mutex> lk(s.Lock);
  std::vector<Window*>* list = &s.TopLevels;
  if (parent == HWND_MESSAGE) list = &s.MessageOnly;
  else if (parent && parent != kDesktop) {
    Window* p = Find(parent);
    if (!p) return nullptr;
    list = &p->Children;
  }
  std::shared_ptr<WndClass> cls;
  if (className) {
    cls = FindClass(className);
    if (!cls) return nullptr;
  }
  // The search starts just after childAfter; if childAfter is not in the list, nothing is found.
  bool started = childAfter == nullptr;
  for (Window* w : *list) {
    if (!started) {
      started = w->Handle == childAfter;
      continue;
    }
    if (cls && w->Class != cls) continue;
    if (windowName && w->Text != windowName) continue;
    return w->Handle;
  }
  return nullptr;
}

HWND FindWindowW(const char16_t* className, const char16_t* windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

// ---------------------------------------------------------------------------
// Text, longs, properties

int GetWindowTextW(HWND h, char16_t* buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  DWORD tid;
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    Window* w = Find(h);
    if (!w) { buffer[0] = 0; return 0; }
    tid = w->ThreadId;
    // For another thread's window, the stored text is copied and truncated to maxCount - 1
    // characters.
    if (tid != CurrentThreadId()) {
      // Another thread's window: its stored text, without running its procedure.
      int len = std::min<int>(int(w->Text.size()), maxCount - 1);
      std::memcpy(buffer, w->Text.data(), size_t(len) * sizeof(char16_t));
      buffer[len] = 0;
      return len;
    }
  }
  // The buffer is cleared first, so a procedure that writes nothing leaves an empty string.
  buffer[0] = 0;
  return int(Send(h, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND h) {
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    Window* w = Find(h);
    if (!w) return 0;
    if (w->ThreadId != CurrentThreadId()) return int(w->Text.size());
  }
  return int(Send(h, WM_GETTEXTLENGTH, 0, 0));
}

// Asks for the length first and allows one more character for the terminator, then cuts the string
// to what GetWindowTextW reported.
String GetWindowText(HWND h) {
  int n = GetWindowTextLengthW(h);
  String r(size_t(n) + 1, u'\0');
  int got = GetWindowTextW(h, r.data(), n + 1);
  r.resize(size_t(std::max(0, got)));
  return r;
}

bool SetWindowTextW(HWND h, const char16_t* text) {
  if (!IsWindow(h)) return false;
  // Goes through WM_SETTEXT, so a subclassing procedure sees the change; success is whatever the
  // handler returns.
  return Send(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

LONG_PTR GetWindowLongPtrW(HWND h, int index) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    // Styles pass through LONG, so a set high bit is sign-extended into the LONG_PTR.
    case GWL_STYLE: return LONG_PTR(LONG(w->Style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w->ExStyle));
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->Proc);
    case GWLP_USERDATA: return w->UserData;
    case GWLP_ID: return w->Id;
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->Instance);
    case GWLP_HWNDPARENT: return HwndValue(w->Parent ? w->Parent->Handle : w->Owner);
    default:
      if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->Extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->Extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// Style changes go through WM_STYLECHANGING, whose handler may rewrite styleNew, then are stored,
// then WM_STYLECHANGED follows. Setting or clearing WS_VISIBLE this way changes visibility
// directly, without the SetWindowPos sequence. The old style is returned.
LONG_PTR SetWindowLongPtrW(HWND h, int index, LONG_PTR value) {
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    STYLESTRUCT ss;
    {
      std::lock_guard<std::mutex> lk(S().Lock);
      Window* w = Find(h);
      if (!w) return 0;
      ss.styleOld = index == GWL_STYLE ? w->Style : w->ExStyle;
    }
    ss.styleNew = DWORD(value);
    Send(h, WM_STYLECHANGING, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
    {
      std::lock_guard<std::mutex> lk(S().Lock);
      Window* w = Find(h);
      if (!w) return 0;
      if (index == GWL_STYLE) {
        bool wasVisible = w->Style & WS_VISIBLE;
        w->Style = ss.styleNew;
        VisibilityChanged();
        // The scroll bars' shown state follows the new style bits.
        w->HScroll.Shown = w->Style & WS_HSCROLL;
        w->VScroll.Shown = w->Style & WS_VSCROLL;
        if (wasVisible != bool(w->Style & WS_VISIBLE)) ScreenChanged();
      } else {
        bool topmost = w->ExStyle & WS_EX_TOPMOST;
        w->ExStyle = ss.styleNew;
        VisibilityChanged();
        // Topmost is a place in the z-order; it changes through SetWindowPos.
        w->ExStyle = (w->ExStyle & ~WS_EX_TOPMOST) | (topmost ? WS_EX_TOPMOST : 0);
        OnExStyleChanged(w, ss.styleOld);
        ScreenChanged();
      }
    }
    Send(h, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
    return LONG_PTR(LONG(ss.styleOld));
  }
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = 0;
  switch (index) {
    // Replaces the procedure of this window only; the class procedure is unchanged.
    case GWLP_WNDPROC: old = reinterpret_cast<LONG_PTR>(w->Proc); w->Proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_USERDATA: old = w->UserData; w->UserData = value; break;
    case GWLP_ID: old = w->Id; w->Id = value; break;
    case GWLP_HINSTANCE: old = reinterpret_cast<LONG_PTR>(w->Instance); w->Instance = reinterpret_cast<HINSTANCE>(value); break;
    // Changes the owner of a top-level window only, always to the root of the named window's tree.
    // An unknown handle clears the owner. For a child, the old parent is returned and nothing
    // changes.
    case GWLP_HWNDPARENT:
      old = HwndValue(w->Parent ? w->Parent->Handle : w->Owner);
      if (!w->Parent) {
        Window* o = Find(HwndFromValue(value));
        w->Owner = o ? TopOf(o)->Handle : nullptr;
      }
      break;
    default:
      if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->Extra.size()) {
        std::memcpy(&old, w->Extra.data() + index, sizeof old);
        std::memcpy(w->Extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}

// The 32-bit forms truncate the value to LONG.
LONG GetWindowLongW(HWND h, int index) { return LONG(GetWindowLongPtrW(h, index)); }
LONG SetWindowLongW(HWND h, int index, LONG value) { return LONG(SetWindowLongPtrW(h, index, value)); }

int GetDlgCtrlID(HWND h) { return int(GetWindowLongPtrW(h, GWLP_ID)); }

HWND GetDlgItem(HWND parent, int id) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* p = Find(parent);
  if (!p) return nullptr;
  // Only direct children are searched; the first in z-order with the id wins.
  for (Window* c : p->Children)
    if (c->Id == id) return c->Handle;
  return nullptr;
}

bool SetPropW(HWND h, const char16_t* name, HANDLE data) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w || !name) return false;
  // Property names are compared through their upper-cased form; setting an existing name replaces
  // its value.
  w->Props[Upper(name)] = data;
  return true;
}

HANDLE GetPropW(HWND h, const char16_t* name) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w || !name) return nullptr;
  auto it = w->Props.find(Upper(name));
  return it == w->Props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND h, const char16_t* name) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w || !name) return nullptr;
  auto it = w->Props.find(Upper(name));
  if (it == w->Props.end()) return nullptr;
  HANDLE r = it->second;
  w->Props.erase(it);
  return r;
}

DWORD GetWindowThreadProcessId(HWND h, DWORD* processId) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Every window belongs to the current process.
  if (processId) *processId = GetCurrentProcessId();
  return w->ThreadId;
}

// ---------------------------------------------------------------------------
// Procedures

WNDPROC MakeObjectInstance(TWndMethod method) {
  // The record's address is the procedure value. The map keeps the record alive until
  // FreeObjectInstance, and each call makes a new record even for the same callable.
  auto inst = std::make_shared<ObjectInstance>();
  inst->Method = std::move(method);
  void* key = inst.get();
  std::lock_guard<std::mutex> lk(S().Lock);
  Instances()[key] = inst;
  return reinterpret_cast<WNDPROC>(key);
}

void FreeObjectInstance(WNDPROC proc) {
  std::shared_ptr<ObjectInstance> keep;  // destroyed after the lock is released
  std::lock_guard<std::mutex> lk(S().Lock);
  // A procedure that was not made by MakeObjectInstance is ignored.
  auto it = Instances().find(reinterpret_cast<void*>(proc));
  if (it != Instances().end()) {
    keep = it->second;
    Instances().erase(it);
  }
}

bool SetWindowInterposer(HWND h, WNDPROC interposer) {
  std::lock_guard<std::mutex> lk(S().Lock);
  Window* w = Find(h);
  // Only the owning thread may set an interposer; a window with thread id 0 accepts it from any
  // thread. Deliver calls the interposer in place of the window's procedure, and null removes it.
  if (!w || (w->ThreadId && w->ThreadId != CurrentThreadId())) {
    SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  w->Interposer = interposer;
  return true;
}

// The instance is looked up under the lock and called unlocked. The shared_ptr keeps it alive even
// if FreeObjectInstance runs during the call. A procedure not in the map is called as a plain
// function.
LRESULT CallWindowProcW(WNDPROC proc, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  std::shared_ptr<ObjectInstance> inst;
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    auto& m = Instances();
    auto it = m.find(reinterpret_cast<void*>(proc));
    if (it != m.end()) inst = it->second;
  }
  if (inst) {
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    inst->Method(m);
    return m.Result;
  }
  return proc(h, msg, wParam, lParam);
}

HWND AllocateHWnd(TWndMethod method) {
  // The class is registered on first use with DefWindowProcW as its procedure and no extra bytes.
  static const char16_t* kClass = u"TPUtilWindow";
  {
    std::lock_guard<std::mutex> lk(S().Lock);
    if (!FindClass(kClass)) {
      auto c = std::make_shared<WndClass>();
      c->Name = kClass;
      c->Key = Upper(kClass);
      c->Proc = DefWindowProcW;
      c->Atom = S().NextAtom++;
      S().Classes[c->Key] = c;
    }
  }
  // A message-only pop-up with no size: it takes messages but never appears among the top-level
  // windows.
  HWND h = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, u"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           nullptr, nullptr);
  if (h && method) SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MakeObjectInstance(std::move(method))));
  return h;
}

void DeallocateHWnd(HWND h) {
  // The procedure is read before the window is destroyed, and its instance is freed only
  // afterwards, so WM_DESTROY and WM_NCDESTROY still reach the method.
  WNDPROC p = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC));
  DestroyWindow(h);
  if (p != DefWindowProcW) FreeObjectInstance(p);
}

// The same name, in any case, always gives the same id. Once the id counter passes 0xFFFF, new
// names get 0.
UINT RegisterWindowMessageW(const char16_t* name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Server& s = S();
  std::lock_guard<std::mutex> lk(s.Lock);
  String key = Upper(name);
  auto it = s.RegisteredMessages.find(key);
  if (it != s.RegisteredMessages.end()) return it->second;
  if (s.NextMessage > 0xFFFF) return 0;
  UINT id = s.NextMessage++;
  s.RegisteredMessages[key] = id;
  return id;
}

// ---------------------------------------------------------------------------
// The default window procedure

LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Input handling goes first; when DefInputProc takes the message, its result is returned and
  // nothing below runs.
  if (LRESULT r = 0; DefInputProc(h, msg, wParam, lParam, r)) return r;
  // The menu key and Shift+F10 ask for the context menu when they are
  // released (one menu per press, however long held), with no point: the
  // window places the menu by itself.
  if ((msg == WM_KEYUP || msg == WM_SYSKEYUP) &&
      (wParam == VK_APPS || (wParam == WPARAM(VK_F1 + 9) && GetKeyState(VK_SHIFT) < 0))) {
    // Coordinates of -1,-1 mark a keyboard request.
    Send(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(-1, -1));
    return 0;
  }
  if (IsNonClientDefault(msg)) return DefNonClientProc(h, msg, wParam, lParam);
  switch (msg) {
    case WM_SHOWWINDOW:
      // Only owned top-level windows take part. A show comes only after an earlier hide by the
      // owner, and HiddenWithOwner records that hide for ShowWindow's restore.
      if (lParam == SW_PARENTCLOSING || lParam == SW_PARENTOPENING) {
        bool show = lParam == SW_PARENTOPENING;
        {
          std::lock_guard<std::mutex> lk(S().Lock);
          Window* w = Find(h);
          if (!w || (w->Style & WS_CHILD) || (show && !w->HiddenWithOwner)) return 0;
          w->HiddenWithOwner = !show;
        }
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
      }
      return 0;
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // The window text is taken from the create structure unless the name is an atom. Returning 1
      // lets creation go on.
      if (cs && cs->lpszName && !IsAtom(cs->lpszName)) {
        std::lock_guard<std::mutex> lk(S().Lock);
        if (Window* w = Find(h)) w->Text = cs->lpszName;
      }
      {
        std::lock_guard<std::mutex> lk(S().Lock);
        if (Window* w = Find(h)) {
          w->HScroll.Shown = w->Style & WS_HSCROLL;
          w->VScroll.Shown = w->Style & WS_VSCROLL;
        }
      }
      return 1;
    }
    case WM_NCCALCSIZE: {
      // With wParam set, lParam is an NCCALCSIZE_PARAMS and only its first rectangle is changed;
      // otherwise it is a plain rectangle.
      TRect* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<TRect*>(lParam);
      if (!r) return 0;
      DWORD style, ex;
      {
        std::lock_guard<std::mutex> lk(S().Lock);
        Window* w = Find(h);
        if (!w) return 0;
        style = w->Style;
        ex = w->ExStyle;
        if (w->Minimized) {  // a minimised window has no client area
          r->Right = r->Left;
          r->Bottom = r->Top;
          return 0;
        }
      }
      TRect in = NonClientInsets(style, ex);
      r->Left += in.Left;
      r->Top += in.Top;
      r->Right -= in.Right;
      r->Bottom -= in.Bottom;
      // A vertical bar is taken only when the client is at least as wide as the bar, and a
      // horizontal one only when the client is taller than the bar. Example: a 10-pixel-wide
      // client with a 17-pixel bar keeps all 10 pixels.
      if ((style & WS_VSCROLL) && r->Right - r->Left >= GetSystemMetrics(SM_CXVSCROLL)) {
        if (ex & WS_EX_LEFTSCROLLBAR) r->Left += GetSystemMetrics(SM_CXVSCROLL);
        else r->Right -= GetSystemMetrics(SM_CXVSCROLL);
      }
      if ((style & WS_HSCROLL) && r->Bottom - r->Top > GetSystemMetrics(SM_CYHSCROLL))
        r->Bottom -= GetSystemMetrics(SM_CYHSCROLL);
      if (r->Right < r->Left) r->Right = r->Left;
      if (r->Bottom < r->Top) r->Bottom = r->Top;
      return 0;
    }
    case WM_SETTEXT: {
      auto* t = reinterpret_cast<const char16_t*>(lParam);
      std::lock_guard<std::mutex> lk(S().Lock);
      Window* w = Find(h);
      if (!w) return 0;
      w->Text = t ? t : u"";
      // A window with a full caption shows its text in the frame, so its non-client area needs
      // repainting.
      if ((w->Style & WS_CAPTION) == WS_CAPTION) w->NcPaintNeeded = true;
      return 1;
    }
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char16_t*>(lParam);
      if (!buf || wParam == 0) return 0;
      std::lock_guard<std::mutex> lk(S().Lock);
      Window* w = Find(h);
      if (!w) return 0;
      // Copies at most wParam - 1 characters plus a terminator and returns the count without the
      // terminator.
      size_t len = std::min(w->Text.size(), size_t(wParam) - 1);
      std::memcpy(buf, w->Text.data(), len * sizeof(char16_t));
      buf[len] = 0;
      return LRESULT(len);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::mutex> lk(S().Lock);
      Window* w = Find(h);
      return w ? LRESULT(w->Text.size()) : 0;
    }
    case WM_CLOSE:
      // By default, closing destroys the window.
      DestroyWindow(h);
      return 0;
    case WM_WINDOWPOSCHANGING: {
      // A maximized window takes its maximized size, which reaches past the
      // tracking size. A minimized one is held too: its surface is kept at
      // the size asked for, and nobody sees it until it is restored.
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp || (wp->flags & SWP_NOSIZE)) return 0;
      {
        std::lock_guard<std::mutex> lk(S().Lock);
        Window* w = Find(h);
        // Only top-level windows that are not maximized and that HeldToMaxTrack accepts are held.
        if (!w || w->Parent || w->Maximized || !HeldToMaxTrack(w->Style)) return 0;
      }
      HoldToMaxTrack(QueryMinMaxInfo(h), wp->cx, wp->cy);
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      TRect cl;
      bool minimized, maximized;
      {
        std::lock_guard<std::mutex> lk(S().Lock);
        Window* w = Find(h);
        if (!w) return 0;
        cl = w->Client;
        OffsetRect(cl, w->Rect.Left, w->Rect.Top);
        minimized = w->Minimized;
        maximized = w->Maximized;
      }
      // SetWindowPos set these client flags, so WM_MOVE and WM_SIZE follow only real client
      // changes or a state change.
      if (!(wp->flags & SWP_NOCLIENTMOVE)) Send(h, WM_MOVE, 0, MAKELPARAM(cl.Left, cl.Top));
      if (!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & SWP_STATECHANGED)) {
        // WM_SIZE reports the state ShowWindow stored before calling SetWindowPos.
        WPARAM kind = minimized ? SIZE_MINIMIZED : maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        Send(h, WM_SIZE, kind, MAKELPARAM(cl.Width(), cl.Height()));
      }
      return 0;
    }
    case WM_QUERYENDSESSION:
      // By default, the session may end.
      return 1;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR: {
      // The control's colours: window colours for edits and lists, the face otherwise.
      HDC dc = reinterpret_cast<HDC>(wParam);
      // Edits and list boxes get window colours; every other control except the scroll bar gets
      // the face colour.
      bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      if (msg == WM_CTLCOLORSCROLLBAR) {
        SetTextColor(dc, GetSysColor(COLOR_3DFACE));
        SetBkColor(dc, GetSysColor(COLOR_3DHIGHLIGHT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
      }
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE));
    }
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: {
      POINT p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // A client click is converted to screen coordinates; a non-client click already is in them.
      if (msg == WM_RBUTTONUP) ClientToScreen(h, &p);
      Send(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(p.X, p.Y));
      return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU: {
      // Unhandled, these travel up to the parent.
      HWND parent = nullptr;
      {
        std::lock_guard<std::mutex> lk(S().Lock);
        Window* w = Find(h);
        // Only a child passes these on; a top-level window ends the climb with 0.
        if (w && w->IsChild()) parent = w->Parent->Handle;
      }
      return parent ? Send(parent, msg, wParam, lParam) : 0;
    }
    case WM_SETICON: {
      std::lock_guard<std::mutex> lk(S().Lock);
      Window* w = Find(h);
      if (!w) return 0;
      // wParam 0 (ICON_SMALL) selects the small icon; any other value selects the large one. The
      // previous icon is returned.
      HICON& slot = wParam == 0 ? w->IconSmall : w->IconBig;  // ICON_SMALL = 0, ICON_BIG = 1
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: {
      std::lock_guard<std::mutex> lk(S().Lock);
      Window* w = Find(h);
      if (!w) return 0;
      return reinterpret_cast<LRESULT>(wParam == 0 ? w->IconSmall : w->IconBig);
    }
    case WM_SETREDRAW:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_PRINT:
    case WM_PRINTCLIENT:
    case WM_NCPAINT:
      // Painting, erasing, printing and redraw control go to the paint code.
      return DefPaintProc(h, msg, wParam, lParam);
    default:
      // Any other message is answered with 0.
      return 0;
  }
}

}  // namespace vcl
