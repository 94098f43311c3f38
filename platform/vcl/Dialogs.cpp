/*
 * Runs the platform's modal colour and file dialogs and the OK message box. The parameterless
 * Execute picks an owner window and hands it to the virtual Execute(HWND). The colour dialog turns
 * the CustomColors text lines into a 16-entry COLORREF array and back again. The file dialog turns
 * the '|' filter into NUL-separated pairs, maps options to OFN flags, and reruns the dialog until
 * OnCanClose accepts an answer. Both set FRunning around the system call and call DoShow before it
 * and DoClose after it, even on cancel; an escaping exception clears FRunning and is rethrown
 * without DoClose.
 */
#include "platform/vcl/Dialogs.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"

namespace vcl {

namespace {

// The window a dialog without an explicit parent sits over: the active
// window when it is one of ours, else the main form, else the
// application's window.
HWND DefaultParent() {
  HWND active = GetActiveWindow();
  // Only a window owned by the calling thread qualifies; an active window of another thread falls
  // through to the main form.
  if (active && GetWindowThreadProcessId(active, nullptr) == GetCurrentThreadId()) return active;
  if (Application) {
    // A main form without an allocated handle is skipped in favour of the application's window.
    if (TCustomForm* f = Application->MainForm(); f && f->HandleAllocated()) return f->Handle();
    return Application->Handle();
  }
  // With no Application the dialog gets a null owner.
  return nullptr;
}

}  // namespace

bool TCommonDialog::Execute() { return Execute(DefaultParent()); }

void TCommonDialog::DoShow() {
  if (OnShow) OnShow(this);
}

void TCommonDialog::DoClose() {
  if (OnClose) OnClose(this);
}

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner), FCustomColors(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

bool TColorDialog::Execute(HWND ParentWnd) {
  COLORREF custom[16];
  for (int i = 0; i < 16; ++i) {
    // Keys run ColorA to ColorP; for example i = 2 reads "ColorC".
    String v = FCustomColors->Values(String(u"Color") + Char(u'A' + i));
    Integer c = 0;
    // The value is read as hexadecimal through the "$" prefix, so "ColorC= ff00" parses as 0xFF00;
    // an empty, unparseable, negative or over-0xFFFFFF value becomes white 0xFFFFFF.
    custom[i] = !v.empty() && TryStrToInt(u"$" + Trim(v), c) && c >= 0 && c <= 0xFFFFFF ? COLORREF(c) : 0xFFFFFF;
  }
  CHOOSECOLORW cc;
  cc.hwndOwner = ParentWnd;
  cc.rgbResult = COLORREF(ColorToRGB(FColor));
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT;
  if (FOptions.Contains(cdFullOpen)) cc.Flags |= CC_FULLOPEN;
  if (FOptions.Contains(cdPreventFullOpen)) cc.Flags |= CC_PREVENTFULLOPEN;
  if (FOptions.Contains(cdShowHelp)) cc.Flags |= CC_SHOWHELP;
  if (FOptions.Contains(cdSolidColor)) cc.Flags |= CC_SOLIDCOLOR;
  if (FOptions.Contains(cdAnyColor)) cc.Flags |= CC_ANYCOLOR;
  TApplication::ChooseProgramDisplay();
  // While this is set, Handle() reports the dialog's window; every exit path below clears it.
  FRunning = true;
  bool ok;
  try {
    DoShow();
    ok = ChooseColorW(&cc);
  } catch (...) {
    FRunning = false;
    throw;
  }
  FRunning = false;
  DoClose();
  // On cancel, Color and CustomColors keep their old values, but OnClose has already fired.
  if (!ok) return false;
  FColor = TColor(cc.rgbResult);
  FCustomColors->Clear();
  // All sixteen entries are written back as at least six lowercase hex digits, for example 0xFF00
  // as "ColorC=00ff00", so entries that could not be read come back as "ffffff".
  for (int i = 0; i < 16; ++i)
    FCustomColors->Add(Format(u"Color%s=%.6x", {String(1, Char(u'A' + i)), Integer(custom[i])}));
  return true;
}

// ---------------------------------------------------------------------------
// File dialogs

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFiles(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::DoCanClose() {
  bool can = true;
  // The handler starts from true and may set it to false to refuse the answer.
  if (FOnCanClose) FOnCanClose(this, can);
  return can;
}

bool TOpenDialog::Execute(HWND ParentWnd) {
  // "Text|*.txt|All|*.*" becomes the NUL-separated pairs the dialog reads.
  String filter;
  // "Text|*.txt" becomes "Text\0*.txt\0\0". An empty filter yields a single NUL, which c_str's
  // terminator doubles.
  for (Char c : FFilter) filter.push_back(c == u'|' ? Char(0) : c);
  if (!filter.empty()) filter.push_back(0);
  filter.push_back(0);
  String ext = FDefaultExt;
  // The default extension is passed without its dot, so ".txt" becomes "txt".
  if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
  DWORD flags = 0;
  static const std::pair<TOpenOption, DWORD> map[] = {
      {ofReadOnly, OFN_READONLY}, {ofOverwritePrompt, OFN_OVERWRITEPROMPT}, {ofHideReadOnly, OFN_HIDEREADONLY},
      {ofNoChangeDir, OFN_NOCHANGEDIR}, {ofShowHelp, OFN_SHOWHELP}, {ofNoValidate, OFN_NOVALIDATE},
      {ofAllowMultiSelect, OFN_ALLOWMULTISELECT}, {ofExtensionDifferent, OFN_EXTENSIONDIFFERENT},
      {ofPathMustExist, OFN_PATHMUSTEXIST}, {ofFileMustExist, OFN_FILEMUSTEXIST},
      {ofCreatePrompt, OFN_CREATEPROMPT}, {ofShareAware, OFN_SHAREAWARE},
      {ofNoReadOnlyReturn, OFN_NOREADONLYRETURN}, {ofNoTestFileCreate, OFN_NOTESTFILECREATE},
      {ofNoNetworkButton, OFN_NONETWORKBUTTON}, {ofNoLongNames, OFN_NOLONGNAMES},
      {ofNoDereferenceLinks, OFN_NODEREFERENCELINKS}, {ofEnableIncludeNotify, OFN_ENABLEINCLUDENOTIFY},
      {ofEnableSizing, OFN_ENABLESIZING}, {ofDontAddToRecent, OFN_DONTADDTORECENT},
      {ofForceShowHidden, OFN_FORCESHOWHIDDEN}};
  for (auto [o, f] : map)
    if (FOptions.Contains(o)) flags |= f;
  // ofOldStyleDialog is absent from the map above; its only effect is to drop OFN_EXPLORER.
  if (!FOptions.Contains(ofOldStyleDialog)) flags |= OFN_EXPLORER;

  TApplication::ChooseProgramDisplay();
  FRunning = true;
  try {
    DoShow();
    while (true) {
      // The buffer holds 65536 chars for multi-select and 4096 otherwise. It is rebuilt on each
      // pass, so a refused answer reseeds from the restored FFileName.
      std::vector<Char> buffer(FOptions.Contains(ofAllowMultiSelect) ? 0x10000 : 0x1000, 0);
      // FFileName is truncated to leave at least one NUL at the end of the buffer.
      std::copy_n(FFileName.begin(), std::min(FFileName.size(), buffer.size() - 1), buffer.begin());
      OPENFILENAMEW ofn;
      ofn.hwndOwner = ParentWnd;
      ofn.lpstrFilter = filter.c_str();
      // A FilterIndex below 1 is passed as 1.
      ofn.nFilterIndex = DWORD(std::max<Integer>(FFilterIndex, 1));
      ofn.lpstrFile = buffer.data();
      ofn.nMaxFile = DWORD(buffer.size());
      ofn.lpstrInitialDir = FInitialDir.empty() ? nullptr : FInitialDir.c_str();
      ofn.lpstrTitle = FTitle.empty() ? nullptr : FTitle.c_str();
      ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
      ofn.Flags = flags;
      bool ok = IsSave() ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
      // On cancel or failure, FileName, Files and FilterIndex keep their previous values.
      if (!ok) {
        FRunning = false;
        DoClose();
        return false;
      }
      // One path, or the folder and the names.
      std::vector<String> parts;
      const Char* p = buffer.data();
      // Strings are split until the empty one. For example "C:\d\0a.txt\0b.txt\0\0" gives parts
      // C:\d, a.txt and b.txt, hence the files C:\d\a.txt and C:\d\b.txt; a single part is the
      // full path itself.
      while (*p) {
        String s(p);
        p += s.size() + 1;
        parts.push_back(std::move(s));
      }
      std::vector<String> files;
      if (parts.size() == 1) files = parts;
      for (size_t i = 1; i < parts.size(); ++i) files.push_back(IncludeTrailingPathDelimiter(parts[0]) + parts[i]);
      // The previous answer is saved so a refusal from OnCanClose can put it back.
      String oldName = FFileName;
      auto oldFiles = std::make_unique<TStringList>();
      oldFiles->Assign(FFiles.get());
      Integer oldIndex = FFilterIndex;
      FFiles->Clear();
      for (const String& f : files) FFiles->Add(f);
      FFileName = files.empty() ? String() : files[0];
      FFilterIndex = Integer(ofn.nFilterIndex);
      if (DoCanClose()) break;
      // Turned down: the dialog asks again, the old answer stands meanwhile.
      FFileName = oldName;
      FFiles->Assign(oldFiles.get());
      FFilterIndex = oldIndex;
    }
  } catch (...) {
    FRunning = false;
    throw;
  }
  FRunning = false;
  DoClose();
  return true;
}

void ShowMessage(const String& Msg) {
  // Without an Application the box has an empty caption and no owner.
  String title = Application ? Application->Title() : String();
  if (Application) Application->MessageBox(Msg, title, MB_OK);
  else MessageBoxW(nullptr, Msg.c_str(), title.c_str(), MB_OK);
}

}  // namespace vcl

QN_PUBLISHED_IMPL(vcl::TColorDialog)
QN_PUBLISHED_IMPL(vcl::TOpenDialog)
