// The file dialogs. They show a dialog of our own built from the host's
// controls (the folder to look in, its list, the file name and the type),
// which a person answers with a name typed or picked, and Cancel or Escape
// cancels; a responder answers in its stead, one answer at a time, and
// answers the dialog refuses are put to it again.
#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/rtl/SysUtils.h"
#include "platform/user/CommonDialogs.h"
#include "platform/user/ComboBox.h"
#include "platform/user/DialogKit.h"
#include "platform/user/Edit.h"
#include "platform/user/ListBox.h"

namespace vcl {

namespace {

std::mutex gFileLock;
TFileDialogResponder gFileResponder;
TCallLog<TFileDialogCall>& FileCalls() {
  static TCallLog<TFileDialogCall> l;
  return l;
}
thread_local DWORD gLastError = 0;

// The texts of a double-NUL-ended list.
std::vector<String> SplitNulList(const Char* p) {
  std::vector<String> r;
  if (!p) return r;
  while (*p) {
    String s(p);
    p += s.size() + 1;
    r.push_back(std::move(s));
  }
  return r;
}

// The platform's names for the dialog's controls, so tools find them.
constexpr int kLookInId = cmb2, kListId = lst1, kNameId = edt1, kTypesId = cmb1;
constexpr int kUpId = 0xA001;  // the "Up" button (beside Look in)

Char Lower(Char c) { return c >= u'A' && c <= u'Z' ? Char(c + 32) : c; }

// A name against one pattern of a filter ("*", "?", case folded as the
// platform's file system would).
bool Matches(const Char* n, const Char* p) {
  for (; *p; ++p, ++n) {
    if (*p == u'*') {
      while (p[1] == u'*') ++p;
      if (!p[1]) return true;
      for (; *n; ++n)
        if (Matches(n, p + 1)) return true;
      return false;
    }
    if (!*n || (*p != u'?' && Lower(*p) != Lower(*n))) return false;
  }
  return !*n;
}

// A name with a wildcard is a pattern: it names no file.
bool IsPattern(const String& name) { return name.find_first_of(u"*?") != String::npos; }

// The names a person typed: one name, or several each in double quotes.
std::vector<String> TypedNames(const String& text) {
  std::vector<String> r;
  if (text.find(u'"') == String::npos) {
    String t = Trim(text);
    if (!t.empty()) r.push_back(t);
    return r;
  }
  size_t i = 0;
  while ((i = text.find(u'"', i)) != String::npos) {
    size_t j = text.find(u'"', i + 1);
    String t = Trim(text.substr(i + 1, j == String::npos ? String::npos : j - i - 1));
    if (!t.empty()) r.push_back(t);
    if (j == String::npos) break;
    i = j + 1;
  }
  return r;
}

// The dialog as a person uses it: "Look in" (the folder and those above
// it) with an Up button, the folder's list (folders first, then the files
// the chosen type shows), the file name and the type. Tab goes round all
// of them; Enter opens a folder or answers, Backspace in the list goes up.
// Accept is given the names typed and the folder they are relative to and
// says whether they answer the dialog.
class FileDialog : public dialogkit::Dialog {
 public:
  using TAccept = std::function<bool(const std::vector<String>& names, const String& dir)>;

  FileDialog(HWND owner, TFileDialogCall& call, TAccept accept) : FCall(call), FAccept(std::move(accept)) {
    Font = dialogkit::MakeMessageFont();
    Buttons.push_back({TRect(), call.Save ? u"&Save" : u"&Open", IDOK, true});
    Buttons.push_back({TRect(), u"Cancel", IDCANCEL, true});
    Default = 0;
    Focus = -1;
    PlaceButtons(kWidth, kHeight);
    Buttons.push_back({TRect(kWidth - 12 - 48, 12, kWidth - 12, 12 + kRow), u"&Up", kUpId, true});
    String caption = !call.Title.empty() ? call.Title : call.Save ? u"Save As" : u"Open";
    Create(owner, caption, TSize(kWidth, kHeight), true, false);
    FDir = StartFolder();
    size_t types = call.Filter.size() / 2;
    FType = call.FilterIndex >= 1 && call.FilterIndex <= types ? int(call.FilterIndex) - 1 : 0;
    if (!Hwnd) return;
    FLookIn = Child(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, kLookInId, TRect(112, 12, kWidth - 12 - 56, 12 + kRow));
    DWORD sel = (call.Flags & OFN_ALLOWMULTISELECT) ? LBS_EXTENDEDSEL : 0;
    FList = Child(WC_LISTBOX, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | sel, kListId,
                  TRect(12, 46, kWidth - 12, kNameTop - 10));
    FName = Child(WC_EDIT, ES_AUTOHSCROLL | WS_BORDER, kNameId, TRect(112, kNameTop, kWidth - 12, kNameTop + kRow));
    FTypes = Child(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, kTypesId,
                   TRect(112, kTypeTop, kWidth - 12, kTypeTop + kRow));
    for (size_t i = 0; i < types; ++i) SendMessageW(FTypes, CB_ADDSTRING, 0, LPARAM(call.Filter[i * 2].c_str()));
    SendMessageW(FTypes, CB_SETCURSEL, WPARAM(FType), 0);
    // A name given with its folder opens in that folder and shows the name.
    String name = call.FileName;
    if (!ExtractFilePath(name).empty() && DirectoryExists(ExtractFileDir(name))) name = ExtractFileName(name);
    SetWindowTextW(FName, name.c_str());
    SendMessageW(FName, EM_SETSEL, 0, -1);
    InitialFocus = FName;
    Go(FDir);
  }
  int DefaultResult() const override { return IDCANCEL; }
  int EscapeResult() const override { return IDCANCEL; }

  void PaintBody(HDC dc, const TRect&) override {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    Label(dc, u"Look &in:", 12);
    Label(dc, u"File &name:", kNameTop);
    Label(dc, u"Files of &type:", kTypeTop);
  }

  void Command(int id) override {
    if (id == kUpId) {
      Go(ExtractFileDir(ExcludeTrailingPathDelimiter(FDir)));
      // Clicked while a control has the focus, Up leaves it there, and
      // Enter with the default button.
      if (GetFocus() != Hwnd) {
        Focus = -1;
        Default = 0;
        Invalidate();
      }
    } else if (id == IDOK) {
      Answer();
    } else {
      End(id);
    }
  }

  bool PreTranslate(MSG& m) override {
    if (m.hwnd != Hwnd && !IsChild(Hwnd, m.hwnd)) return false;
    if (m.message == WM_SYSCHAR) {
      // Alt and a label's letter go to its control; the buttons' letters
      // are the dialog's.
      switch (Lower(Char(m.wParam))) {
        case u'i': ToStop(0); return true;
        case u'n': ToStop(3); return true;
        case u't': ToStop(4); return true;
        default: m.hwnd = Hwnd; return false;
      }
    }
    if (m.message != WM_KEYDOWN) return false;
    // An open list of a combo box takes its own keys.
    for (HWND c : {FLookIn, FTypes})
      if (SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0)) return false;
    HWND focus = GetFocus();
    switch (m.wParam) {
      case VK_TAB: ToStop(StopOf(focus) + (GetKeyState(VK_SHIFT) < 0 ? -1 : 1)); return true;
      case VK_RETURN:
        if (focus == Hwnd) return false;  // the focused button
        if (focus == FList && OpenSelectedFolder()) return true;
        Answer();
        return true;
      case VK_ESCAPE: Command(IDCANCEL); return true;
      case VK_BACK:
        if (focus != FList) return false;
        Command(kUpId);
        return true;
      default: return false;
    }
  }

  bool Message(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg != WM_COMMAND || !lp) return false;
    int id = LOWORD(wp), code = HIWORD(wp);
    if ((id == kNameId && code == int(EN_SETFOCUS)) || (id == kListId && code == int(LBN_SETFOCUS)) ||
        ((id == kLookInId || id == kTypesId) && code == int(CBN_SETFOCUS))) {
      // A control has the focus: Enter answers through the default button.
      Focus = -1;
      Default = 0;
      Invalidate();
    } else if (id == kListId && code == int(LBN_SELCHANGE)) {
      ShowSelectedFiles();
    } else if (id == kListId && code == int(LBN_DBLCLK)) {
      if (!OpenSelectedFolder() && !SelectedFiles().empty()) Answer();
    } else if (id == kLookInId && code == int(CBN_SELCHANGE)) {
      LRESULT i = SendMessageW(FLookIn, CB_GETCURSEL, 0, 0);
      if (i >= 0 && size_t(i) < FChain.size()) Go(FChain[size_t(i)]);
    } else if (id == kTypesId && code == int(CBN_SELCHANGE)) {
      LRESULT i = SendMessageW(FTypes, CB_GETCURSEL, 0, 0);
      if (i >= 0 && int(i) != FType) {
        FType = int(i);
        FTypeChosen = true;
      }
      FTyped.clear();
      Fill();
    } else {
      return false;
    }
    result = 0;
    return true;
  }

  // The type the person chose (1-based), or 0 when they left it.
  DWORD ChosenFilterIndex() const { return FTypeChosen ? DWORD(FType + 1) : 0; }

 private:
  static constexpr Integer kWidth = 480, kHeight = 336, kRow = 24, kNameTop = 214, kTypeTop = 248;

  static void Label(HDC dc, const String& text, Integer y) {
    RECT r{12, y, 108, y + kRow};
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER);
  }
  HWND Child(const char16_t* cls, DWORD style, int id, const TRect& r) {
    HWND h = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r.Left, r.Top, r.Width(),
                             r.Height(), Hwnd, reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    if (h && Font) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(Font), 0);
    return h;
  }

  String StartFolder() const {
    String name = FCall.FileName;
    if (!ExtractFilePath(name).empty() && DirectoryExists(ExtractFileDir(name))) return ExtractFileDir(name);
    if (!FCall.InitialDir.empty() && DirectoryExists(FCall.InitialDir)) return FCall.InitialDir;
    return GetCurrentDir();
  }

  // The tab order: Look in, Up, the list, the name, the type, the buttons.
  static constexpr int kStops = 7;
  int StopOf(HWND focus) const {
    if (focus == Hwnd) {
      for (int i = 0; i < kStops; ++i)
        if (StopButton(i) >= 0 && StopButton(i) == Focus) return i;
      return kStops - 2;
    }
    for (int i = 0; i < kStops; ++i)
      if (HWND c = StopWindow(i); c && (c == focus || IsChild(c, focus))) return i;
    return 3;
  }
  HWND StopWindow(int i) const {
    switch (i) {
      case 0: return FLookIn;
      case 2: return FList;
      case 3: return FName;
      case 4: return FTypes;
      default: return nullptr;
    }
  }
  int StopButton(int i) const {
    switch (i) {
      case 1: return 2;  // Up
      case 5: return 0;  // Open / Save
      case 6: return 1;  // Cancel
      default: return -1;
    }
  }
  void ToStop(int i) {
    i = (i % kStops + kStops) % kStops;
    if (HWND c = StopWindow(i)) {
      SetFocus(c);
      if (c == FName) SendMessageW(FName, EM_SETSEL, 0, -1);
      Focus = -1;
      Default = 0;
    } else {
      SetFocus(Hwnd);
      Focus = Default = StopButton(i);
    }
    Invalidate();
  }

  void Go(const String& dir) {
    FDir = dir.empty() ? String(1, PathDelim) : dir;
    // Look in: every folder from the root down to this one.
    FChain.clear();
    for (String d = ExcludeTrailingPathDelimiter(FDir);;) {
      FChain.insert(FChain.begin(), d.empty() ? String(1, PathDelim) : d);
      String up = ExtractFileDir(d);
      if (up.empty() || up == d) break;
      d = up;
    }
    SendMessageW(FLookIn, CB_RESETCONTENT, 0, 0);
    for (const String& d : FChain) SendMessageW(FLookIn, CB_ADDSTRING, 0, LPARAM(d.c_str()));
    SendMessageW(FLookIn, CB_SETCURSEL, WPARAM(FChain.size() - 1), 0);
    Fill();
  }

  void Fill() {
    namespace fs = std::filesystem;
    std::vector<String> folders, files;
    std::vector<String> patterns;
    size_t p = size_t(FType) * 2 + 1;
    if (!FTyped.empty() || p < FCall.Filter.size()) {
      String all = !FTyped.empty() ? FTyped : FCall.Filter[p];
      for (size_t i = 0; i <= all.size();) {
        size_t j = std::min(all.find(u';', i), all.size());
        String one = Trim(all.substr(i, j - i));
        if (!one.empty()) patterns.push_back(one == u"*.*" ? String(u"*") : one);
        i = j + 1;
      }
    }
    std::error_code ec;
    bool hidden = FCall.Flags & OFN_FORCESHOWHIDDEN;
    for (fs::directory_iterator it(HostPathUtf8(FDir), ec), end; !ec && it != end; it.increment(ec)) {
      String name = FromUtf8(it->path().filename().string());
      if (name.empty() || (name[0] == u'.' && !hidden)) continue;
      std::error_code e2;
      if (it->is_directory(e2)) {
        folders.push_back(name);
      } else if (patterns.empty() || std::any_of(patterns.begin(), patterns.end(), [&](const String& pt) {
                   return Matches(name.c_str(), pt.c_str());
                 })) {
        files.push_back(name);
      }
    }
    auto byName = [](const String& a, const String& b) { return AnsiCompareText(a, b) < 0; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    SendMessageW(FList, LB_RESETCONTENT, 0, 0);
    for (const String& f : folders) {
      String shown = f + PathDelim;
      LRESULT i = SendMessageW(FList, LB_ADDSTRING, 0, LPARAM(shown.c_str()));
      SendMessageW(FList, LB_SETITEMDATA, WPARAM(i), 1);
    }
    for (const String& f : files) SendMessageW(FList, LB_ADDSTRING, 0, LPARAM(f.c_str()));
  }

  String ItemText(int i) const {
    LRESULT n = SendMessageW(FList, LB_GETTEXTLEN, WPARAM(i), 0);
    if (n <= 0) return String();
    String t(size_t(n) + 1, u'\0');
    SendMessageW(FList, LB_GETTEXT, WPARAM(i), LPARAM(t.data()));
    t.resize(size_t(n));
    return t;
  }
  bool IsFolder(int i) const { return SendMessageW(FList, LB_GETITEMDATA, WPARAM(i), 0) == 1; }
  std::vector<int> Selected() const {
    std::vector<int> r;
    if (FCall.Flags & OFN_ALLOWMULTISELECT) {
      LRESULT n = SendMessageW(FList, LB_GETSELCOUNT, 0, 0);
      if (n > 0) {
        r.resize(size_t(n));
        SendMessageW(FList, LB_GETSELITEMS, WPARAM(n), LPARAM(r.data()));
      }
    } else if (LRESULT i = SendMessageW(FList, LB_GETCURSEL, 0, 0); i >= 0) {
      r.push_back(int(i));
    }
    return r;
  }
  std::vector<String> SelectedFiles() const {
    std::vector<String> r;
    for (int i : Selected())
      if (!IsFolder(i)) r.push_back(ItemText(i));
    return r;
  }
  // The selected files go into the name field (several: each in quotes).
  void ShowSelectedFiles() {
    std::vector<String> f = SelectedFiles();
    if (f.empty()) return;
    String text;
    if (f.size() == 1) {
      text = f[0];
    } else {
      for (const String& n : f) text += (text.empty() ? u"\"" : u" \"") + n + u"\"";
    }
    SetWindowTextW(FName, text.c_str());
  }
  bool OpenSelectedFolder() {
    LRESULT i = SendMessageW(FList, LB_GETCARETINDEX, 0, 0);
    if (i < 0 || !IsFolder(int(i)) || SendMessageW(FList, LB_GETSEL, WPARAM(i), 0) <= 0) return false;
    String name = ItemText(int(i));
    Go(IncludeTrailingPathDelimiter(FDir) + ExcludeTrailingPathDelimiter(name));
    return true;
  }

  // Open / Save: the name typed answers; a folder's name opens it; no name
  // answers nothing and the dialog stays.
  void Answer() {
    std::vector<String> names = TypedNames(GetWindowTextString(FName));
    if (names.empty()) {
      ToStop(3);
      return;
    }
    if (names.size() == 1) {
      String n = names[0];
      bool absolute = n[0] == u'/' || n[0] == u'\\';
      String full = ExpandFileName(absolute ? n : IncludeTrailingPathDelimiter(FDir) + n);
      if (IsPattern(n)) {
        // A pattern shows the files it matches, in its folder if it names
        // one, and the dialog stays with the pattern in the name field.
        String dir = ExtractFileDir(full);
        FTyped = ExtractFileName(full);
        if (DirectoryExists(dir)) Go(dir);
        else Fill();
        SetWindowTextW(FName, FTyped.c_str());
        ToStop(3);
        return;
      }
      if (DirectoryExists(full)) {
        Go(full);
        SetWindowTextW(FName, u"");
        return;
      }
    }
    if (FAccept(names, FDir)) {
      End(IDOK);
    } else if (Hwnd) {
      ToStop(3);
    }
  }
  static String GetWindowTextString(HWND h) {
    int n = GetWindowTextLengthW(h);
    String t(size_t(n) + 1, u'\0');
    GetWindowTextW(h, t.data(), n + 1);
    t.resize(size_t(n));
    return t;
  }

  TFileDialogCall& FCall;
  TAccept FAccept;
  String FDir;
  int FType = 0;
  bool FTypeChosen = false;
  String FTyped;  // a pattern typed into the name: the list shows what it matches
  std::vector<String> FChain;
  HWND FLookIn = nullptr, FList = nullptr, FName = nullptr, FTypes = nullptr;
};

// A name given (relative to Dir, or to the initial folder) as a full path,
// with the default extension when it has none. There are no drive letters:
// "a:b" is a name in that folder like any other.
String FullPath(const TFileDialogCall& call, const String& name, const String& dir) {
  bool absolute = !name.empty() && (name[0] == u'/' || name[0] == u'\\');
  String base = !dir.empty() ? dir : call.InitialDir.empty() ? GetCurrentDir() : call.InitialDir;
  String full = absolute ? name : IncludeTrailingPathDelimiter(base) + name;
  if (!call.DefaultExt.empty() && ExtractFileExt(full).empty()) {
    String ext = call.DefaultExt[0] == u'.' ? call.DefaultExt.substr(1) : call.DefaultExt;
    if (!ext.empty()) full += u"." + ext;
  }
  return full;
}

// Why the dialog turns an answer down, or empty when it takes it. Asked is
// set when the person was asked about replacing a file.
String Check(HWND dialog, const TFileDialogCall& call, const std::vector<String>& files, bool& asked) {
  if (files.empty()) return u"no file";
  if (files.size() > 1 && !(call.Flags & OFN_ALLOWMULTISELECT)) return u"several files";
  for (const String& f : files) {
    if (ExtractFileName(f).empty()) return f + u": no file name";
    if (IsPattern(ExtractFileName(f))) return f + u": a pattern, not a file name";
    if ((call.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !DirectoryExists(ExtractFileDir(f)))
      return f + u": the path does not exist";
    if ((call.Flags & OFN_FILEMUSTEXIST) && !FileExists(f)) return f + u": the file does not exist";
  }
  if (call.Save && (call.Flags & OFN_OVERWRITEPROMPT) && FileExists(files[0])) {
    asked = true;
    String text = ExtractFileName(files[0]) + u" already exists.\nDo you want to replace it?";
    if (MessageBoxW(dialog, text.c_str(), u"Confirm Save As", MB_YESNO | MB_ICONWARNING) != IDYES)
      return files[0] + u": not to be replaced";
  }
  return String();
}

bool Run(OPENFILENAMEW* ofn, bool save) {
  gLastError = 0;
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEW)) {
    gLastError = CDERR_STRUCTSIZE;
    return false;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0 || (ofn->hwndOwner && !IsWindow(ofn->hwndOwner))) {
    gLastError = CDERR_INITIALIZATION;
    return false;
  }
  TFileDialogCall call;
  call.Owner = ofn->hwndOwner;
  call.Save = save;
  call.Title = ofn->lpstrTitle ? String(ofn->lpstrTitle) : String();
  call.InitialDir = ofn->lpstrInitialDir ? String(ofn->lpstrInitialDir) : String();
  // The initial name need not be terminated within the buffer.
  const Char* f = ofn->lpstrFile;
  call.FileName = String(f, std::find(f, f + ofn->nMaxFile, Char(0)));
  call.Filter = SplitNulList(ofn->lpstrFilter);
  call.FilterIndex = ofn->nFilterIndex ? ofn->nFilterIndex : 1;
  call.DefaultExt = ofn->lpstrDefExt ? String(ofn->lpstrDefExt) : String();
  call.Flags = ofn->Flags;
  TFileDialogResponder responder;
  {
    std::lock_guard<std::mutex> lk(gFileLock);
    responder = gFileResponder;
  }

  std::vector<String> chosen;
  HWND dialog = nullptr;
  // An answer is names relative to dir; a blank name is no answer (the
  // default extension alone names no file).
  auto take = [&](const std::vector<String>& names, const String& dir, bool& asked) {
    std::vector<String> full;
    for (const String& n : names) {
      if (Trim(n).empty()) {
        call.Refused.push_back(u"no file name");
        return false;
      }
      full.push_back(FullPath(call, n, dir));
    }
    String why = Check(dialog, call, full, asked);
    if (!why.empty()) {
      call.Refused.push_back(why);
      return false;
    }
    chosen = full;
    return true;
  };
  // A person's answer; one turned down is said, unless the person was just
  // asked about it.
  auto person = [&](const std::vector<String>& names, const String& dir) {
    bool asked = false;
    if (take(names, dir, asked)) return true;
    if (!asked) MessageBoxW(dialog, call.Refused.back().c_str(), call.Save ? u"Save As" : u"Open", MB_OK | MB_ICONWARNING);
    return false;
  };
  FileDialog dlg(ofn->hwndOwner, call, person);
  dialog = dlg.Hwnd;
  int result = dlg.Run(ofn->hwndOwner, [&] {
    if (!responder) return false;
    bool asked = false;
    // Answers are taken in turn until one passes or the responder gives up.
    while (true) {
      call.Ok = false;
      call.Files.clear();
      if (!responder(call)) {
        if (!asked) return false;  // never answered: the dialog is the user's
        dlg.End(IDCANCEL);
        return true;
      }
      asked = true;
      if (!call.Ok) {
        dlg.End(IDCANCEL);
        return true;
      }
      bool asked = false;
      if (take(call.Files, String(), asked)) {
        dlg.End(IDOK);
        return true;
      }
    }
  });
  if (result == IDOK && chosen.empty()) result = IDCANCEL;
  // What the person left chosen answers along with the names.
  if (result == IDOK && !call.ResultFilterIndex) call.ResultFilterIndex = dlg.ChosenFilterIndex();

  bool ok = result == IDOK;
  if (ok) {
    // One file: its full path; several: the folder, then each name.
    String out;
    if (chosen.size() == 1) {
      out = chosen[0];
      out.push_back(0);
    } else {
      out = ExcludeTrailingPathDelimiter(ExtractFilePath(chosen[0]));
      out.push_back(0);
      for (const String& c : chosen) {
        out += ExtractFileName(c);
        out.push_back(0);
      }
    }
    out.push_back(0);
    if (out.size() > ofn->nMaxFile) {
      gLastError = FNERR_BUFFERTOOSMALL;
      ok = false;
    } else {
      std::copy(out.begin(), out.end(), ofn->lpstrFile);
      if (chosen.size() == 1) {
        String name = ExtractFileName(chosen[0]);
        ofn->nFileOffset = WORD(chosen[0].size() - name.size());
        String ext = ExtractFileExt(chosen[0]);
        ofn->nFileExtension = ext.empty() ? 0 : WORD(chosen[0].size() - ext.size() + 1);
      } else {
        ofn->nFileOffset = WORD(ExcludeTrailingPathDelimiter(ExtractFilePath(chosen[0])).size() + 1);
        ofn->nFileExtension = 0;
      }
      if (call.ResultFilterIndex) ofn->nFilterIndex = call.ResultFilterIndex;
    }
  }
  call.Ok = ok;
  call.Files = ok ? chosen : std::vector<String>();
  FileCalls().Add(std::move(call));
  return ok;
}

}  // namespace

bool GetOpenFileNameW(OPENFILENAMEW* ofn) { return Run(ofn, false); }
bool GetSaveFileNameW(OPENFILENAMEW* ofn) { return Run(ofn, true); }
DWORD CommDlgExtendedError() { return gLastError; }

TFileDialogResponder SetFileDialogResponder(TFileDialogResponder responder) {
  std::lock_guard<std::mutex> lk(gFileLock);
  TFileDialogResponder old = std::move(gFileResponder);
  gFileResponder = std::move(responder);
  return old;
}

std::vector<TFileDialogCall> FileDialogCalls() { return FileCalls().Items(); }
void ClearFileDialogCalls() { FileCalls().Clear(); }

}  // namespace vcl
