// A program that runs for days: what long-running programs do again and
// again leaves the heap where it was once the first cycles have filled the
// caches. Each row repeats one kind of work N and 4N times (counts, not
// times) and compares the heap; the same cycles while a test records calls
// show that the row reaches the record it stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/gdi/GdiIcon.h"
#include "platform/ide/DesignIntf.h"
#include "platform/ole/Ole2.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/ShellAPI.h"
#include "platform/theme/UxTheme.h"
#include "platform/user/CommonDialogs.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Themes.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/vcl/FormsTestSupport.h"

namespace t_heap_soak_test {

using namespace vcl;
using namespace formstest;

namespace {

// SetUp starts OLE and applies freshly reset themes; TearDown clears every responder, revokes the
// drag helper, restarts the shell and resets the themes before uninitialising OLE, so no test
// leaves hooks behind.
class Platform_HeapSoak : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    // Any non-negative result counts as success, so a repeated initialisation on the thread also
    // passes.
    ASSERT_GE(OleInitialize(nullptr), 0);
    ResetThemes();
    ThemeServices()->ApplyThemeChange();
  }
  void TearDown() override {
    SetMessageBoxResponder(nullptr);
    SetColorDialogResponder(nullptr);
    SetFileDialogResponder(nullptr);
    RevokeDragDropHelper();
    RestartShell();
    ResetThemes();
    OleUninitialize();
    FormsTest::TearDown();
  }
};

struct TSoakRow {
  const char* What;
  int N;
  size_t RecordedPerCycle;  // the least a cycle adds to its record
  // Called with the cycle index, which rows use to vary their work from one cycle to the next.
  std::function<void(int)> Cycle;
};

}  // namespace

TEST_F(Platform_HeapSoak, CallsOnlyATestReadsKeepNothingUnlessRecorded) {
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetBounds(100, 100, 320, 200);
  auto* check = new TCheckBox(form.get());
  check->SetParent(form.get());
  check->SetBounds(10, 10, 150, 20);
  check->SetCaption(u"Themed");
  auto* radio = new TRadioButton(form.get());
  radio->SetParent(form.get());
  radio->SetBounds(10, 40, 150, 20);
  radio->SetChecked(true);
  form->Show();
  Application->ProcessMessages();
  HWND owner = form->Handle();

  TBitmap canvas(400, 40);
  HDC dc = canvas.Canvas()->Handle();

  String longText;
  for (int i = 0; i < 100; ++i) longText += u"word ";
  // The responders answer at once: the message box with IDOK, the colour dialog with OK and RGB(1,
  // 2, 3), and the file dialog with false, so no cycle waits for input.
  SetMessageBoxResponder([](const TMessageBoxCall&) { return IDOK; });
  SetColorDialogResponder([](TColorDialogCall& Call) {
    Call.Ok = true;
    Call.Result = RGB(1, 2, 3);
    return true;
  });
  SetFileDialogResponder([](TFileDialogCall&) { return false; });
  Application->SetHelpFile(u"C:\\Soak\\Soak.hlp");

  // The helper class is registered first so that CoCreateInstance below can return an in-process
  // instance.
  ASSERT_EQ(RegisterDragDropHelper(), S_OK);
  void* p = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IDropTargetHelper::IID, &p), S_OK);
  TIntf<IDropTargetHelper> helper;
  helper.Attach(static_cast<IDropTargetHelper*>(p));

  NOTIFYICONDATAW tray;
  tray.hWnd = owner;
  tray.uID = 1;
  tray.uFlags = NIF_ICON | NIF_TIP;
  tray.hIcon = LoadIconW(nullptr, IDI_APPLICATION);

  const TSoakRow rows[] = {
      {"a repaint of a header's four cells and a tree's glyphs, themed", 100, 600,
       [&](int i) {
         TThemeServices* t = ThemeServices();
         // The hot cell moves with the cycle: cycle 5 makes cell 1 hot and leaves cells 0, 2 and 3
         // normal.
         for (int c = 0; c < 4; ++c)
           t->DrawElement(dc, t->GetElementDetails(c == i % 4 ? thHeaderItemHot : thHeaderItemNormal),
                          TRect(c * 80, 0, c * 80 + 80, 20));
         t->DrawElement(dc, t->GetElementDetails(thHeaderItemRightNormal), TRect(320, 0, 400, 20));
         TSize s;
         t->GetElementSize(dc, t->GetElementDetails(ttGlyphOpened), esActual, s);
         t->DrawElement(dc, t->GetElementDetails(ttGlyphOpened), TRect(0, 20, 9, 29));
         // The theme handle is opened and closed within the same cycle, so each handle taken is
         // also given back.
         HTHEME h = OpenThemeData(owner, u"HEADER");
         CloseThemeData(h);
       }},
      {"a themed check box and radio button repainted", 60, 40,
       [&](int) {
         check->Repaint();
         radio->Repaint();
       }},
      {"a message box with a long text", 3, 800,
       [&](int) { MessageBoxW(owner, longText.c_str(), u"Soak", MB_OKCANCEL); }},
      {"a modal dialog", 10, 60,
       [&](int) {
         TForm dialog(nullptr);
         dialog.SetName(u"SoakDialog");
         // The script sets mrOk, so ShowModal returns without any input.
         SetModalScript([](TCustomForm* F) { F->SetModalResult(mrOk); });
         dialog.ShowModal();
       }},
      {"a tray icon added, its tip changed twice, and taken away", 30, 2000,
       [&](int i) {
         Shell_NotifyIconW(NIM_ADD, &tray);
         for (int k = 0; k < 2; ++k) {
           // Each cycle uses new tips; for example, cycle 3 gives "Tip 6" and then "Tip 7".
           String tip = u"Tip " + IntToStr(i * 2 + k);
           // Copies the terminator too, hence size() + 1.
           std::copy_n(tip.c_str(), tip.size() + 1, tray.szTip);
           Shell_NotifyIconW(NIM_MODIFY, &tray);
         }
         Shell_NotifyIconW(NIM_DELETE, &tray);
       }},
      {"colour and file dialogs", 6, 150,
       [&](int) {
         CHOOSECOLORW cc;
         cc.hwndOwner = owner;
         ChooseColorW(&cc);
         Char name[260] = u"soak.txt";
         OPENFILENAMEW ofn;
         ofn.hwndOwner = owner;
         ofn.lpstrFile = name;
         ofn.nMaxFile = 260;
         GetOpenFileNameW(&ofn);
       }},
      {"beeps, help, shell execution, drag-helper and design-host requests", 200, 250,
       [&](int i) {
         MessageBeep(MB_ICONHAND);
         Beep(440, 10);
         Application->HelpContext(i);
         ShellExecuteW(owner, u"open", u"soak.txt", nullptr, nullptr, 1);
         helper->Show(TRUE);
         RecordDefaultEventRequest({u"Button1", u"OnClick", u"Button1Click"});
       }},
  };
  for (const TSoakRow& row : rows) {
    // The row's description labels any failure reported inside the helper.
    SCOPED_TRACE(row.What);
    qntest::ExpectRecordsOnlyWhileRecording(row.N, row.RecordedPerCycle, row.Cycle);
  }
}

}  // namespace t_heap_soak_test
