// Shell drags by queued input: files onto a drop target and onto a window
// that only accepts files, the drag picture's window seen by a WinEvent
// hook, and a cancelled drag; the drag-image helpers, absent and present.
#include "platform/shell/ShellAPI.h"
#include "tests/platform/ole/OleTestSupport.h"
#include "tests/platform/user/UserTestSupport.h"

namespace t_shell_drag_test {

using namespace vcl;
using namespace oletest;

namespace {

// Shared between the WinEvent callback and the tests; SetUp clears it, and a test pumps messages
// before reading it.
std::vector<std::pair<DWORD, HWND>> gEvents;

// Records only the event id and the window; the object, child and thread arguments are ignored.
void CALLBACK_WinEvent(HWINEVENTHOOK, DWORD event, HWND h, LONG, LONG, DWORD, DWORD) {
  gEvents.push_back({event, h});
}

class Platform_ShellDrag : public ::testing::Test {
 protected:
  // Builds the layout that every drag test uses: the OLE target window covers screen x 200–300 and
  // y 0–100, and the file-accepting window covers x 0–200 and y 200–300 with a child inside it.
  // The hook covers every event from EVENT_OBJECT_CREATE to EVENT_OBJECT_DESTROY.
  void SetUp() override {
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    SetVirtualClock(true);
    ResetInput();
    usertest::ClearLog();
    gEvents.clear();
    OleWnd = usertest::MakeTop(200, 0, 100, 100);
    FileWnd = usertest::MakeTop(0, 200, 200, 100);
    FileChild = usertest::MakeChild(FileWnd, 10, 10, 50, 50);
    DragAcceptFiles(FileWnd, true);
    // The recording target appends its calls, prefixed "ole", to Journal.
    Target = new TRecordingTarget("ole", &Journal);
    ASSERT_EQ(RegisterDragDrop(OleWnd, Target.get()), S_OK);
    Hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_DESTROY, nullptr, CALLBACK_WinEvent, 0, 0,
                           WINEVENT_OUTOFCONTEXT);
  }
  // Undoes SetUp in reverse. The helper is revoked and its log taken so no picture or entry leaks
  // into the next test, and leftover input is reset and pumped before OLE is torn down.
  void TearDown() override {
    RevokeDragDropHelper();
    TakeDragHelperLog();
    UnhookWinEvent(Hook);
    RevokeDragDrop(OleWnd);
    for (HWND h : {FileWnd, OleWnd})
      if (IsWindow(h)) DestroyWindow(h);
    ResetInput();
    usertest::Pump();
    Target = nullptr;
    OleUninitialize();
  }
  // Presses at the start, moves along the points and releases at the last.
  void Script(std::initializer_list<POINT> path) {
    // The whole gesture is queued before the drag call runs, and that call's modal loop then
    // consumes the moves and the release. path must hold at least one point.
    auto it = path.begin();
    InputMouseMove(it->X, it->Y);
    InputMouseDown(VK_LBUTTON);
    usertest::Pump();  // the press is retrieved, as a real drag starts from it
    for (++it; it != path.end(); ++it) InputMouseMove(it->X, it->Y);
    InputMouseUp(VK_LBUTTON);
  }
  // Keeps the shell's call logs active for the fixture's whole lifetime.
  TCallRecording Recording;
  HWND OleWnd = nullptr, FileWnd = nullptr, FileChild = nullptr;
  HWINEVENTHOOK Hook = nullptr;
  std::vector<std::string> Journal;
  TIntf<TRecordingTarget> Target;
  const std::vector<String> Files = {u"C:\\one.txt", u"C:\\two.png", u"D:\\three"};
};

}  // namespace

TEST_F(Platform_ShellDrag, FilesOntoADropTargetArriveAsHDrop) {
  HWND seenImage = nullptr;
  bool seenLayered = false;
  // Runs during a DragOver, while the drag picture's window still exists, and records whether that
  // window is both layered and transparent to the mouse.
  Target->OnOver = [&] {
    seenImage = ShellDragImageWindow();
    seenLayered = seenImage && (GetWindowLongPtrW(seenImage, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) ==
                                   (WS_EX_LAYERED | WS_EX_TRANSPARENT);
  };
  // Starts outside both windows, then moves over the OLE window and releases at (250, 50) inside
  // it.
  Script({POINT(20, 20), POINT(230, 30), POINT(240, 40), POINT(250, 50)});
  DWORD effect = 0;
  ASSERT_EQ(ShellDragFiles(Files, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  // Both copy and move were allowed, but only copy comes back.
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  ASSERT_FALSE(Journal.empty());
  EXPECT_EQ(Journal.back().substr(0, 8), "ole drop");
  EXPECT_NE(seenImage, nullptr);
  EXPECT_TRUE(seenLayered);
  EXPECT_EQ(ShellDragImageWindow(), nullptr);
  // The picture's window was destroyed once the drag ended.
  EXPECT_FALSE(IsWindow(seenImage));
  // The hook is out of context, so its events arrive only when messages are pumped.
  usertest::Pump();
  std::vector<DWORD> ofImage;
  for (auto& e : gEvents)
    if (e.second == seenImage) ofImage.push_back(e.first);
  // The picture's window produced exactly one create event and one destroy event, in that order.
  EXPECT_EQ(ofImage, (std::vector<DWORD>{EVENT_OBJECT_CREATE, EVENT_OBJECT_DESTROY}));
  // A drop onto an OLE target must not also reach the window that accepts files.
  EXPECT_TRUE(usertest::MessagesOf(FileWnd, {WM_DROPFILES}).empty());
}

TEST_F(Platform_ShellDrag, FilesOntoAWindowThatAcceptsFilesArriveAsWmDropFiles) {
  HDROP got = nullptr;
  HWND gotBy = nullptr;
  // Only WM_DROPFILES is handled; every other message goes on to the default handling.
  usertest::SetHandler(FileWnd, [&](HWND h, UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
    handled = msg == WM_DROPFILES;
    if (handled) {
      got = reinterpret_cast<HDROP>(wp);
      gotBy = h;
    }
    return 0;
  });
  // Dropped over the child: the accepting parent gets it.
  Script({POINT(20, 20), POINT(25, 215), POINT(30, 225)});
  // The path never enters the OLE window, so the drop can reach FileWnd only through WM_DROPFILES.
  // It is released over the child at (30, 225).
  DWORD effect = 0;
  ASSERT_EQ(ShellDragFiles(Files, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  // WM_DROPFILES is posted, so it arrives only on this pump, after the drag call has returned.
  usertest::Pump();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(gotBy, FileWnd);
  ASSERT_EQ(DragQueryFileW(got, 0xFFFFFFFF, nullptr, 0), 3u);
  for (UINT i = 0; i < 3; ++i) {
    char16_t buf[64];
    DragQueryFileW(got, i, buf, 64);
    EXPECT_EQ(String(buf), Files[i]);
  }
  POINT p;
  EXPECT_TRUE(DragQueryPoint(got, &p));
  // The point is in FileWnd's client coordinates: (30, 225) on the screen, less the window's
  // origin at (0, 200), gives (30, 25).
  EXPECT_EQ(p, POINT(30, 25));
  // The receiver owns the HDROP and must free it.
  DragFinish(got);
  for (auto& j : Journal) EXPECT_EQ(j.find("drop"), std::string::npos);
}

TEST_F(Platform_ShellDrag, DroppedElsewhereOrCancelledNothingArrives) {
  Script({POINT(20, 20), POINT(400, 400), POINT(410, 410)});
  // Seeded with 7 so the test shows the call overwrites the effect with DROPEFFECT_NONE.
  DWORD effect = 7;
  // A release over no window still ends the drag as a drop, with no effect.
  EXPECT_EQ(ShellDragFiles(Files, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  InputMouseMove(20, 20);
  InputMouseDown(VK_LBUTTON);
  usertest::Pump();
  InputMouseMove(30, 215);
  // Escape is pressed while the button is still down, so the drag loop cancels instead of
  // dropping.
  InputKeyDown(VK_ESCAPE);
  EXPECT_EQ(ShellDragFiles(Files, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
  // The key and button releases come after the drag returns; they only clear the queued state for
  // TearDown.
  InputKeyUp(VK_ESCAPE);
  InputMouseUp(VK_LBUTTON);
  usertest::Pump();
  EXPECT_TRUE(usertest::MessagesOf(FileWnd, {WM_DROPFILES}).empty());
  EXPECT_EQ(ShellDragImageWindow(), nullptr);
  // An empty file list is refused before any drag starts.
  EXPECT_EQ(ShellDragFiles({}, DROPEFFECT_COPY, &effect), E_INVALIDARG);
}

namespace {

template <class I>
TIntf<I> MakeHelper(HRESULT* hr, IUnknown* outer = nullptr) {
  void* p = nullptr;
  *hr = CoCreateInstance(CLSID_DragDropHelper, outer, CLSCTX_INPROC_SERVER, I::IID, &p);
  // Attach takes the interface as it is. When creation fails p stays null, so the result is empty
  // and tests as false.
  TIntf<I> out;
  out.Attach(static_cast<I*>(p));
  return out;
}

// A drop target that lets the shell's helper show the picture over it.
class THelpedTarget : public TInterfacedObject, public virtual IDropTarget {
  // Hands every drag event to the shell's target helper for FWnd, so the helper draws the picture
  // over that window. Every callback answers DROPEFFECT_COPY.
  QN_CLASS(THelpedTarget, TInterfacedObject)
  QN_INTERFACES(IDropTarget)
 public:
  THelpedTarget(HWND wnd, IDropTargetHelper* helper) : FWnd(wnd), FHelper(helper) {}
  std::function<void(POINT)> OnOver;
  HRESULT DragEnter(IDataObject* obj, DWORD, POINTL pt, DWORD* effect) override {
    POINT p(pt.x, pt.y);
    *effect = DROPEFFECT_COPY;
    return FHelper->DragEnter(FWnd, obj, &p, *effect);
  }
  HRESULT DragOver(DWORD, POINTL pt, DWORD* effect) override {
    POINT p(pt.x, pt.y);
    *effect = DROPEFFECT_COPY;
    FHelper->DragOver(&p, *effect);
    // Called after the helper has moved the picture, so OnOver sees it at the pointer's current
    // place. DragOver ignores the helper's result and returns S_OK.
    if (OnOver) OnOver(p);
    return S_OK;
  }
  HRESULT DragLeave() override { return FHelper->DragLeave(); }
  HRESULT Drop(IDataObject* obj, DWORD, POINTL pt, DWORD* effect) override {
    POINT p(pt.x, pt.y);
    *effect = DROPEFFECT_COPY;
    return FHelper->Drop(obj, &p, *effect);
  }

 private:
  HWND FWnd;
  TIntf<IDropTargetHelper> FHelper;
};

// Mark is RGB(0, 160, 60), which reads as 0x00A03C in the 0x00RRGGBB order the picture's pixels
// use; Key is 0xFF00FF.
constexpr COLORREF Key = RGB(255, 0, 255), Mark = RGB(0, 160, 60);

// A 40 x 30 picture: key colour round a mark of 20 x 10 in the middle.
HBITMAP MakePicture() {
  // The mark covers x 10–29 and y 10–19, so its centre at (20, 15) is the ptOffset used below,
  // which places the mark under the pointer.
  std::vector<uint32_t> px(40 * 30, 0xFF00FFu);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 30; ++x) px[size_t(y * 40 + x)] = 0x00A03Cu;
  return CreateBitmap(40, 30, 1, 32, px.data());
}

TIntf<IDataObject> TextObject() {
  void* p = nullptr;
  // Starts from an empty shell data object and adds the text to it.
  SHCreateDataObject(nullptr, 0, nullptr, nullptr, IDataObject::IID, &p);
  TIntf<IDataObject> obj;
  obj.Attach(static_cast<IDataObject*>(p));
  FORMATETC f;
  f.cfFormat = CF_TEXT;
  f.tymed = TYMED_HGLOBAL;
  STGMEDIUM m;
  m.tymed = TYMED_HGLOBAL;
  m.hGlobal = Block("text");
  // With fRelease TRUE the data object takes ownership of the block.
  obj->SetData(&f, &m, TRUE);
  return obj;
}

// Collapses consecutive equal method names, so many DragOver calls compare as one entry.
std::vector<std::string> Methods(const std::vector<TDragHelperCall>& log) {
  std::vector<std::string> v;
  for (auto& c : log)
    if (v.empty() || v.back() != c.Method) v.push_back(c.Method);  // runs of DragOver count once
  return v;
}

}  // namespace

TEST_F(Platform_ShellDrag, WithoutTheHelperTheClassIsNotRegistered) {
  HRESULT hr = S_OK;
  // Before RegisterDragDropHelper the class cannot be created through either interface.
  EXPECT_FALSE(MakeHelper<IDropTargetHelper>(&hr));
  EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(MakeHelper<IDragSourceHelper>(&hr));
  EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
  ASSERT_EQ(RegisterDragDropHelper(), S_OK);
  // Registering a second time reports S_FALSE.
  EXPECT_EQ(RegisterDragDropHelper(), S_FALSE);
  EXPECT_TRUE(MakeHelper<IDragSourceHelper2>(&hr));
  bool alive = false;
  TIntf<IUnknown> outer(new TWatched(&alive));
  // Creating the object with an outer unknown, that is, as part of an aggregate, is refused.
  EXPECT_FALSE(MakeHelper<IDropTargetHelper>(&hr, outer.get()));
  EXPECT_EQ(hr, CLASS_E_NOAGGREGATION);
  EXPECT_EQ(RevokeDragDropHelper(), S_OK);
  // Revoking a second time reports S_FALSE, and after that the class cannot be created.
  EXPECT_EQ(RevokeDragDropHelper(), S_FALSE);
  EXPECT_FALSE(MakeHelper<IDropTargetHelper>(&hr));
  EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
}

TEST_F(Platform_ShellDrag, HelperPictureRidesTheDragAndIsFreedAtItsEnd) {
  ASSERT_EQ(RegisterDragDropHelper(), S_OK);
  HRESULT hr = S_OK;
  TIntf<IDragSourceHelper2> source = MakeHelper<IDragSourceHelper2>(&hr);
  TIntf<IDropTargetHelper> targetHelper = MakeHelper<IDropTargetHelper>(&hr);
  ASSERT_TRUE(source && targetHelper);
  // The fixture's recording target is swapped for one that passes events to the helper, since a
  // window can hold only one registration.
  RevokeDragDrop(OleWnd);
  TIntf<THelpedTarget> target(new THelpedTarget(OleWnd, targetHelper.get()));
  ASSERT_EQ(RegisterDragDrop(OleWnd, target.get()), S_OK);
  TIntf<IDataObject> obj = TextObject();
  EXPECT_EQ(source->SetFlags(DSH_ALLOWDROPDESCRIPTIONTEXT), S_OK);
  // 8 is not an accepted flag, and the log later shows this call as entry 1 with E_INVALIDARG.
  EXPECT_EQ(source->SetFlags(8), E_INVALIDARG);
  HBITMAP picture = MakePicture();
  SHDRAGIMAGE image;
  image.sizeDragImage = SIZE(40, 30);
  image.ptOffset = POINT(20, 15);
  image.hbmpDragImage = picture;
  image.crColorKey = Key;
  ASSERT_EQ(source->InitializeFromBitmap(&image, obj.get()), S_OK);
  // Over the target: the mark is centred on the pointer, the key shows what
  // lies beneath.
  usertest::Pump();
  // Taken after pumping and before the drag, so it shows what lies under the picture's
  // key-coloured pixels.
  TScreenImage before = CaptureScreen();
  uint32_t seenMark = 0, seenKey = 0, beneath = 0;
  HWND seenWindow = nullptr;
  String seenClass;
  target->OnOver = [&](POINT p) {
    seenWindow = ShellDragImageWindow();
    seenClass = GetClassName(seenWindow);
    TScreenImage s = CaptureScreen();
    seenMark = s.Pixel(p.X, p.Y) & 0xFFFFFF;
    // Offset (-18, -13) from the pointer is pixel (2, 2) of the picture, given ptOffset (20, 15),
    // which lies in the key colour, so it must match the screen beneath.
    seenKey = s.Pixel(p.X - 18, p.Y - 13) & 0xFFFFFF;
    beneath = before.Pixel(p.X - 18, p.Y - 13) & 0xFFFFFF;
  };
  Script({POINT(20, 20), POINT(240, 40), POINT(250, 50)});
  TIntf<TSource> src(new TSource);
  DWORD effect = 0;
  ASSERT_EQ(DoDragDrop(obj.get(), src.get(), DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  ASSERT_NE(seenWindow, nullptr);
  EXPECT_EQ(seenClass, u"SysDragImage");
  EXPECT_EQ(seenMark, uint32_t(GetRValue(Mark) << 16 | GetGValue(Mark) << 8 | GetBValue(Mark)));
  EXPECT_EQ(seenKey, beneath);
  // The drag is over: window and bitmap are gone.
  EXPECT_FALSE(IsWindow(seenWindow));
  // When the drag ends the helper frees the bitmap it took on success, so the handle no longer
  // names any object.
  EXPECT_EQ(ShellDragImageWindow(), nullptr);
  EXPECT_EQ(GetObjectType(picture), 0u);
  auto log = TakeDragHelperLog();
  EXPECT_EQ(Methods(log), (std::vector<std::string>{"SetFlags", "InitializeFromBitmap", "DragEnter", "DragOver",
                                                    "Drop"}));
  // Entries 0–1 are the two SetFlags calls, 2 is InitializeFromBitmap, 3 is the first DragEnter,
  // and the last entry is the Drop.
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[1].Result, E_INVALIDARG);
  EXPECT_EQ(log[2].ImageSize, SIZE(40, 30));
  EXPECT_EQ(log[2].Offset, POINT(20, 15));
  EXPECT_EQ(log[2].ColorKey, Key);
  EXPECT_EQ(log[3].Wnd, OleWnd);
  EXPECT_EQ(log.back().Pt, POINT(250, 50));
  EXPECT_EQ(log.back().Effect, DROPEFFECT_COPY);
  RevokeDragDrop(OleWnd);
}

TEST_F(Platform_ShellDrag, HelperRefusalsLeaveTheBitmapWithTheCaller) {
  ASSERT_EQ(RegisterDragDropHelper(), S_OK);
  HRESULT hr = S_OK;
  TIntf<IDragSourceHelper> source = MakeHelper<IDragSourceHelper>(&hr);
  TIntf<IDropTargetHelper> target = MakeHelper<IDropTargetHelper>(&hr);
  ASSERT_TRUE(source && target);
  TIntf<IDataObject> obj = TextObject();
  HBITMAP picture = MakePicture();
  SHDRAGIMAGE image;
  image.sizeDragImage = SIZE(41, 30);  // larger than the bitmap
  image.hbmpDragImage = picture;
  EXPECT_EQ(source->InitializeFromBitmap(&image, obj.get()), E_INVALIDARG);
  image.sizeDragImage = SIZE(40, 30);
  EXPECT_EQ(source->InitializeFromBitmap(&image, nullptr), E_INVALIDARG);
  EXPECT_EQ(source->InitializeFromBitmap(nullptr, obj.get()), E_INVALIDARG);
  image.hbmpDragImage = reinterpret_cast<HBITMAP>(CreateSolidBrush(Key));
  EXPECT_EQ(source->InitializeFromBitmap(&image, obj.get()), E_INVALIDARG);
  DeleteObject(image.hbmpDragImage);
  EXPECT_EQ(GetObjectType(picture), OBJ_BITMAP);
  // Taken, then replaced before any drag: the first bitmap is freed then.
  image.hbmpDragImage = picture;
  // Each refused call above left the caller owning the picture; this successful call hands it to
  // the helper.
  ASSERT_EQ(source->InitializeFromBitmap(&image, obj.get()), S_OK);
  HBITMAP second = MakePicture();
  image.hbmpDragImage = second;
  // A second successful call frees the bitmap taken by the first one.
  ASSERT_EQ(source->InitializeFromBitmap(&image, obj.get()), S_OK);
  EXPECT_EQ(GetObjectType(picture), 0u);
  // Text data has no files for the shell to draw.
  EXPECT_EQ(source->InitializeFromWindow(nullptr, nullptr, obj.get()), E_FAIL);
  // Each target-helper method refuses a null point with E_INVALIDARG, even when the rest of its
  // arguments are valid.
  POINT p(5, 5);
  EXPECT_EQ(target->DragEnter(OleWnd, nullptr, &p, DROPEFFECT_COPY), E_INVALIDARG);
  EXPECT_EQ(target->DragOver(nullptr, DROPEFFECT_COPY), E_INVALIDARG);
  EXPECT_EQ(target->Drop(obj.get(), nullptr, DROPEFFECT_COPY), E_INVALIDARG);
  // A picture never dragged goes with the helper's class.
  EXPECT_EQ(RevokeDragDropHelper(), S_OK);
  // Revoking the class frees a bitmap that was taken but never dragged.
  EXPECT_EQ(GetObjectType(second), 0u);
}

TEST_F(Platform_ShellDrag, FilesPictureFromTheHelperAndShowHidesIt) {
  ASSERT_EQ(RegisterDragDropHelper(), S_OK);
  HRESULT hr = S_OK;
  TIntf<IDragSourceHelper> source = MakeHelper<IDragSourceHelper>(&hr);
  TIntf<IDropTargetHelper> targetHelper = MakeHelper<IDropTargetHelper>(&hr);
  ASSERT_TRUE(source && targetHelper);
  void* p = nullptr;
  ASSERT_EQ(SHCreateDataObject(nullptr, 0, nullptr, nullptr, IDataObject::IID, &p), S_OK);
  TIntf<IDataObject> obj;
  obj.Attach(static_cast<IDataObject*>(p));
  FORMATETC f;
  f.cfFormat = CF_HDROP;
  f.tymed = TYMED_HGLOBAL;
  STGMEDIUM m;
  m.tymed = TYMED_HGLOBAL;
  m.hGlobal = CreateHDrop(Files, POINT(), false);
  ASSERT_EQ(obj->SetData(&f, &m, TRUE), S_OK);
  ASSERT_EQ(source->InitializeFromWindow(nullptr, nullptr, obj.get()), S_OK);
  // The shell drag shows the helper's picture, not a second one of its own;
  // a target hiding it for a moment takes it off the screen.
  RevokeDragDrop(OleWnd);
  // The fixture's target is replaced so the helper draws over OleWnd.
  TIntf<THelpedTarget> target(new THelpedTarget(OleWnd, targetHelper.get()));
  ASSERT_EQ(RegisterDragDrop(OleWnd, target.get()), S_OK);
  int pictures = 0;
  bool shownThenHidden = false;
  target->OnOver = [&](POINT) {
    int n = 0;
    // Counts every top-level window of the picture's class; keeping the largest count over all
    // DragOver calls shows that only one picture ever existed.
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
      if (GetClassName(h) == u"SysDragImage") ++n;
    pictures = std::max(pictures, n);
    HWND w = ShellDragImageWindow();
    bool shown = w && IsWindowVisible(w);
    // Show(FALSE) must hide the window at once, and Show(TRUE) restores it, so the rest of the
    // drag proceeds as before.
    targetHelper->Show(FALSE);
    shownThenHidden = shown && !IsWindowVisible(w);
    targetHelper->Show(TRUE);
  };
  Script({POINT(20, 20), POINT(240, 40), POINT(250, 50)});
  DWORD effect = 0;
  ASSERT_EQ(ShellDragData(obj.get(), DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_EQ(pictures, 1);
  EXPECT_TRUE(shownThenHidden);
  EXPECT_EQ(ShellDragImageWindow(), nullptr);
  auto log = TakeDragHelperLog();
  ASSERT_FALSE(log.empty());
  // The first entry is the files picture set up before the drag, so the shell drag used that
  // picture and made none of its own.
  EXPECT_EQ(log.front().Method, "InitializeFromWindow");
  RevokeDragDrop(OleWnd);
}

}  // namespace t_shell_drag_test
