/*
 * Tests the file open and save dialogs in two ways: through a responder that answers each call
 * directly, and through mouse and keyboard input queued while the real dialog is open. SetUp makes
 * a temporary folder holding a.txt and b.txt, and each test points a dialog at it. Each test then
 * runs Execute and checks the dialog's FileName and Files, plus what FileDialogCalls and
 * MessageBoxCalls recorded. Answers gives a queue of replies in turn. The final test runs a table
 * of rows, each on a new dialog with cleared calls and reset input.
 */
#include <unistd.h>

#include <functional>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"
#include "tests/platform/vcl/FormsTestSupport.h"

namespace t_file_dialogs_test {

using namespace vcl;
using namespace formstest;

namespace {

class Platform_FileDialogs : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    ClearDialogCalls();
    // The process id in the folder name keeps concurrent runs apart. The trailing delimiter lets
    // Dir + u"a.txt" form a path.
    Dir = IncludeTrailingPathDelimiter(GetTempPath() + u"qn_filedialogs_" + IntToStr(Integer(::getpid())));
    ForceDirectories(Dir);
    WriteAllText(Dir + u"a.txt", u"a");
    WriteAllText(Dir + u"b.txt", u"b");
    Owner.reset(new TForm(nullptr));
    Owner->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    // Responders are cleared here because some capture locals by reference, such as replies in
    // OverwriteAnsweredNoAsksAgain. Leaving them set would let a later dialog call into a finished
    // test's stack.
    SetFileDialogResponder(nullptr);
    SetMessageBoxResponder(nullptr);
    // The files go first because RemoveDir removes an empty folder; the last test deletes its own
    // extra files for the same reason.
    DeleteFile(Dir + u"a.txt");
    DeleteFile(Dir + u"b.txt");
    RemoveDir(Dir);
    Owner.reset();
    FormsTest::TearDown();
  }
  // A responder that gives the answers in turn, then gives up.
  void Answers(std::vector<std::vector<String>> answers) {
    // The lambda owns the queue through the shared_ptr, so the queue outlives this call and can
    // shrink between Execute runs.
    auto queue = std::make_shared<std::vector<std::vector<String>>>(std::move(answers));
    SetFileDialogResponder([queue](TFileDialogCall& c) {
      // Once the queue is empty the responder returns false and leaves the call unanswered. The
      // tests show the dialog then ends cancelled.
      if (queue->empty()) return false;
      c.Ok = true;
      // Answers may be relative names; the checks show they resolve against the initial folder.
      c.Files = queue->front();
      queue->erase(queue->begin());
      return true;
    });
  }
  String Dir;
  TCallRecording Recording;
  std::unique_ptr<TForm> Owner;
};

TEST_F(Platform_FileDialogs, MultiSelectAnswersEveryFileAndTheCallIsRecorded) {
  TOpenDialog d(nullptr);
  d.SetFilter(u"Text files|*.txt|All files|*.*");
  d.SetFilterIndex(2);
  d.SetInitialDir(Dir);
  d.SetTitle(u"Pick some");
  d.SetOptions({ofAllowMultiSelect, ofFileMustExist});
  Answers({{u"a.txt", u"b.txt"}});
  ASSERT_TRUE(d.Execute());
  ASSERT_EQ(d.Files()->Count(), 2);
  EXPECT_EQ(d.Files()->Strings(0), Dir + u"a.txt");
  EXPECT_EQ(d.Files()->Strings(1), Dir + u"b.txt");
  // FileName is the first of the selected files.
  EXPECT_EQ(d.FileName(), Dir + u"a.txt");
  auto calls = FileDialogCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].Save);
  EXPECT_EQ(calls[0].Title, u"Pick some");
  EXPECT_EQ(calls[0].Filter, (std::vector<String>{u"Text files", u"*.txt", u"All files", u"*.*"}));
  EXPECT_EQ(calls[0].FilterIndex, 2u);
  EXPECT_TRUE(calls[0].Flags & OFN_ALLOWMULTISELECT);
  EXPECT_TRUE(calls[0].Flags & OFN_FILEMUSTEXIST);
  EXPECT_TRUE(calls[0].Ok);
  // Without multi-select two files are no answer: the next one is taken.
  d.SetOptions({});
  // The first answer is refused because two files need multi-select, and that refusal is recorded
  // in Refused. The second answer then succeeds.
  Answers({{u"a.txt", u"b.txt"}, {u"b.txt"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.Files()->Count(), 1);
  EXPECT_EQ(d.FileName(), Dir + u"b.txt");
  EXPECT_EQ(FileDialogCalls().back().Refused.size(), 1u);
}

TEST_F(Platform_FileDialogs, TheDefaultExtensionGoesOnANameWithoutOne) {
  TSaveDialog d(nullptr);
  d.SetInitialDir(Dir);
  d.SetDefaultExt(u".quarn");
  // The default extension is added after a dot, e.g. "skin" with ".quarn" gives "skin.quarn".
  Answers({{u"skin"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), Dir + u"skin.quarn");
  d.SetDefaultExt(u"png");  // the dot is optional
  // The second Execute takes the next queued answer, "photo.jpg", which already has an extension
  // and so keeps it.
  Answers({{u"shot"}, {u"photo.jpg"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), Dir + u"shot.png");
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), Dir + u"photo.jpg");
  EXPECT_TRUE(FileDialogCalls()[0].Save);
  // A blank answer is no name: refused, not answered with the extension
  // alone; a pattern names no file either.
  Answers({{u""}, {u" "}, {u"*.png"}, {u"named"}});
  // Three refusals come before "named" is accepted, and each reason is kept in order in Refused.
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), Dir + u"named.png");
  EXPECT_EQ(FileDialogCalls().back().Refused,
            (std::vector<String>{u"no file name", u"no file name", Dir + u"*.png: a pattern, not a file name"}));
  Answers({{u""}});
  // A lone blank answer is refused and the queue runs out, so the dialog cancels and the previous
  // FileName stays.
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.FileName(), Dir + u"named.png");
}

TEST_F(Platform_FileDialogs, MustExistRefusesMissingFilesAndNoneLeftCancels) {
  TOpenDialog d(nullptr);
  d.SetInitialDir(Dir);
  d.SetFileName(u"before");
  d.SetOptions({ofFileMustExist});
  // "missing.txt" does not exist and is refused; the absolute path that follows is accepted
  // unchanged.
  Answers({{u"missing.txt"}, {Dir + u"a.txt"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), Dir + u"a.txt");
  ASSERT_EQ(FileDialogCalls().back().Refused.size(), 1u);
  // Only wrong answers: cancelled, the old name stays.
  d.SetFileName(u"before");
  // Both answers are refused and nothing is left, so Execute fails and FileName goes back to
  // "before".
  Answers({{u"missing.txt"}, {u"nowhere/x.txt"}});
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.FileName(), u"before");
  EXPECT_EQ(FileDialogCalls().back().Refused.size(), 2u);
  EXPECT_FALSE(FileDialogCalls().back().Ok);
  // A path that must exist: a new file in an existing folder is fine.
  d.SetOptions({ofPathMustExist});
  // With ofPathMustExist only the folder is checked, so "nowhere/new.txt" fails but a new file in
  // Dir passes.
  Answers({{u"nowhere/new.txt"}, {u"new.txt"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), Dir + u"new.txt");
}

TEST_F(Platform_FileDialogs, OverwriteAnsweredNoAsksAgain) {
  TSaveDialog d(nullptr);
  d.SetInitialDir(Dir);
  d.SetOptions({ofOverwritePrompt});
  // Replies to the overwrite prompts, used in order: the first No turns down a.txt, and the later
  // Yes accepts b.txt.
  std::vector<int> replies{IDNO, IDYES};
  SetMessageBoxResponder([&](const TMessageBoxCall& c) {
    EXPECT_EQ(c.Caption, u"Confirm Save As");
    EXPECT_EQ(c.Flags & MB_TYPEMASK, UINT(MB_YESNO));
    int r = replies.front();
    replies.erase(replies.begin());
    return r;
  });
  // "fresh.txt" does not exist, so it raises no prompt; that is why only one box is expected after
  // this run.
  Answers({{u"a.txt"}, {u"fresh.txt"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), Dir + u"fresh.txt");
  ASSERT_EQ(MessageBoxCalls().size(), 1u);
  EXPECT_NE(MessageBoxCalls()[0].Text.find(u"a.txt already exists."), String::npos);
  Answers({{u"b.txt"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), Dir + u"b.txt");
  EXPECT_EQ(MessageBoxCalls().size(), 2u);
}

TEST_F(Platform_FileDialogs, OnCanCloseTurnsAnAnswerDown) {
  TOpenDialog d(nullptr);
  d.SetInitialDir(Dir);
  Integer asked = 0;
  // FileName already holds the candidate when the handler runs. Turning down a.txt makes the
  // dialog take the next answer, so the handler runs twice.
  d.SetOnCanClose([&](TObject*, bool& can) {
    ++asked;
    can = ExtractFileName(d.FileName()) == u"b.txt";
  });
  Answers({{u"a.txt"}, {u"b.txt"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(d.FileName(), Dir + u"b.txt");
}

TEST_F(Platform_FileDialogs, UnansweredItCancelsAndBadRecordsFail) {
  TOpenDialog d(nullptr);
  d.SetFileName(u"keep");
  // No responder: the dialog waits for input; none comes and the idle
  // hook gives up.
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.FileName(), u"keep");
  EXPECT_GE(IdleGiveUps, 1);
  OPENFILENAMEW bad;
  // A record whose size field is wrong is rejected before any dialog opens.
  bad.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&bad));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  // An answer longer than the buffer.
  Char small[8] = {};
  OPENFILENAMEW ofn;
  ofn.lpstrFile = small;
  // The buffer holds eight characters, far less than Dir plus "a.txt". The call therefore fails
  // and leaves the buffer empty.
  ofn.nMaxFile = 8;
  ofn.lpstrInitialDir = Dir.c_str();
  Answers({{u"a.txt"}});
  EXPECT_FALSE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  EXPECT_EQ(small[0], 0);
}

// A person at the dialog: pointer and keys queued once it is up, and what
// Execute answers. Dir holds a.txt, b.txt, x.log and the folder sub with
// c.txt; every row starts with the name field focused.
namespace person {
void Key(int vk) {
  InputKeyDown(vk);
  InputKeyUp(vk);
}
// A double click is sent as two down/up pairs at the same point.
void ClickAt(POINT p, bool twice = false) {
  InputMouseMove(p.X, p.Y);
  for (int i = 0; i < (twice ? 2 : 1); ++i) {
    InputMouseDown(VK_LBUTTON);
    InputMouseUp(VK_LBUTTON);
  }
}
// Row i of the folder's list.
POINT Row(HWND dialog, int i, bool twice = false) {
  HWND list = GetDlgItem(dialog, lst1);
  int h = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  // Six pixels in, halfway down row i. For example, with a row height of 16, row 2 is at y = 40 in
  // the list's client area.
  POINT p{6, i * h + h / 2};
  ClientToScreen(list, &p);
  return p;
}
// A point of the dialog's client area, from its right/bottom edges when
// the offsets are negative.
POINT At(HWND dialog, Integer x, Integer y) {
  RECT c;
  GetClientRect(dialog, &c);
  // With a client width of 400, x = -56 gives 344.
  POINT p{x < 0 ? c.Right + x : x, y < 0 ? c.Bottom + y : y};
  ClientToScreen(dialog, &p);
  return p;
}
POINT UpButton(HWND d) { return At(d, -12 - 24, 24); }
// This point is 152 pixels left of the right edge and 24 above the bottom.
POINT AnswerButton(HWND d) { return At(d, -12 - 88 - 8 - 44, -24); }
}  // namespace person

TEST_F(Platform_FileDialogs, APersonTypesPicksAndMovesBetweenFolders) {
  using namespace person;
  WriteAllText(Dir + u"x.log", u"x");
  ForceDirectories(Dir + u"sub");
  WriteAllText(Dir + u"sub/c.txt", u"c");
  // Rows of the list in Dir: sub/, a.txt, b.txt (text files shown).
  const struct {
    const char* Name;
    bool Save;
    TOpenOptions Options;
    std::function<void(HWND)> Play;
    bool Ok;
    std::vector<String> Files;  // relative to Dir
    Integer FilterIndex = 1;
    size_t Boxes = 0;  // message boxes the person saw
  } rows[] = {
      {"a name typed, Enter", true, {}, [](HWND) { InputType(u"notes\r"); }, true, {u"notes.txt"}},
      {"Enter with no name stays open", true, {}, [](HWND) { InputType(u"\rabc\r"); }, true, {u"abc.txt"}},
      {"no name, nothing else: cancelled", true, {}, [](HWND) { Key(VK_RETURN); }, false, {}},
      {"blanks are no name either", true, {}, [](HWND) { InputType(u"  \r"); }, false, {}},
      {"a name that has an extension keeps it", true, {}, [](HWND) { InputType(u"list.csv\r"); }, true,
       {u"list.csv"}},
      {"a pattern typed filters the list and the dialog stays", false, {},
       [](HWND d) {
         // With the *.log filter the rows are sub/ and x.log, so row 1 is x.log.
         InputType(u"*.log\r");
         ClickAt(Row(d, 1));
         ClickAt(AnswerButton(d));
       },
       true, {u"x.log"}},
      {"a ? is a pattern too; a name then answers", true, {}, [](HWND) { InputType(u"a?b\rnew\r"); }, true,
       {u"new.txt"}},
      {"no drive letters: a:b is a name in the folder shown", true, {}, [](HWND) { InputType(u"a:b\r"); }, true,
       {u"a:b.txt"}},
      {"a file clicked, then Open", false, {},
       [](HWND d) {
         ClickAt(Row(d, 2));
         ClickAt(AnswerButton(d));
       },
       true, {u"b.txt"}},
      {"a folder double-clicked, a file double-clicked", false, {},
       [](HWND d) {
         // The first double-click enters sub, where row 0 is then c.txt.
         ClickAt(Row(d, 0), true);
         ClickAt(Row(d, 0), true);
       },
       true, {u"sub/c.txt"}},
      {"a folder's name typed opens it", false, {}, [](HWND) { InputType(u"sub\rc.txt\r"); }, true, {u"sub/c.txt"}},
      {"in and Up again", false, {ofFileMustExist},
       [](HWND d) {
         ClickAt(Row(d, 0), true);
         ClickAt(UpButton(d));
         InputType(u"a.txt\r");
       },
       true, {u"a.txt"}},
      {"the list by keys: Shift+Tab, Home, Enter in, Home, Enter; Backspace goes up", false, {},
       [](HWND) {
         InputKeyStroke(VK_TAB, true);
         Key(VK_HOME);
         Key(VK_RETURN);
         Key(VK_BACK);
         Key(VK_HOME);
         Key(VK_RETURN);
         Key(VK_HOME);
         Key(VK_RETURN);
       },
       true, {u"sub/c.txt"}},
      {"Files of type by keys filters the list", false, {},
       [](HWND) {
         // Tab reaches the file type box, and Down picks Logs, which gives FilterIndex 2. Two
         // Shift+Tabs return to the list, where End selects x.log.
         Key(VK_TAB);
         Key(VK_DOWN);  // Logs
         InputKeyStroke(VK_TAB, true);
         InputKeyStroke(VK_TAB, true);
         Key(VK_END);
         Key(VK_RETURN);
       },
       true, {u"x.log"}, 2},
      {"Alt and a label's letter", false, {},
       [](HWND) {
         InputKeyDown(VK_MENU);
         Key('T');
         InputKeyUp(VK_MENU);
         Key(VK_DOWN);
         InputKeyDown(VK_MENU);
         Key('N');
         InputKeyUp(VK_MENU);
         InputType(u"x.log\r");
       },
       true, {u"x.log"}, 2},
      {"seven Tabs come round to the name", true, {},
       [](HWND) {
         // Seven Tabs return focus to the name field.
         for (int i = 0; i < 7; ++i) Key(VK_TAB);
         InputType(u"round\r");
       },
       true, {u"round.txt"}},
      {"Tab twice reaches Save, Enter presses it", true, {},
       [](HWND) {
         InputType(u"t");
         Key(VK_TAB);
         Key(VK_TAB);
         Key(VK_RETURN);
       },
       true, {u"t.txt"}},
      {"Tab three times reaches Cancel", true, {},
       [](HWND) {
         InputType(u"t");
         for (int i = 0; i < 3; ++i) Key(VK_TAB);
         Key(VK_SPACE);
       },
       false, {}},
      {"Escape cancels", true, {}, [](HWND) { InputType(u"t\x1b"); }, false, {}},
      {"a missing file is said (Enter closes the box) and the dialog stays", false, {ofFileMustExist},
       [](HWND) { InputType(u"missing.txt\r\ra.txt\r"); }, true, {u"a.txt"}, 1, 1},
      {"several files picked with Ctrl", false, {ofAllowMultiSelect},
       [](HWND d) {
         ClickAt(Row(d, 1));
         // Holding Ctrl adds b.txt to the selection instead of replacing a.txt.
         InputKeyDown(VK_CONTROL);
         ClickAt(Row(d, 2));
         InputKeyUp(VK_CONTROL);
         Key(VK_RETURN);
       },
       true, {u"a.txt", u"b.txt"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    ClearDialogCalls();
    ResetInput();
    HWND seen = nullptr;
    // The responder only records the window and queues input. Returning false leaves the answer to
    // that input.
    SetFileDialogResponder([&](TFileDialogCall&) {
      seen = ActiveDialogWindow();
      r.Play(seen);
      return false;  // the person answers
    });
    // One pointer type holds both kinds, so every row runs the same checks.
    std::unique_ptr<TOpenDialog> d(r.Save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
    d->SetInitialDir(Dir);
    d->SetFilter(u"Text files|*.txt|Logs|*.log");
    d->SetDefaultExt(u"txt");
    d->SetOptions(r.Options);
    // Each row starts with an empty name, so a cancelled row leaves FileName empty, as checked
    // below.
    d->SetFileName(u"");
    bool ok = d->Execute();
    // This fails if the responder never ran, meaning no dialog came up.
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(ok, r.Ok);
    std::vector<String> files;
    for (Integer i = 0; ok && i < d->Files()->Count(); ++i) files.push_back(d->Files()->Strings(i));
    std::vector<String> want;
    for (const String& f : r.Files) want.push_back(Dir + f);
    EXPECT_EQ(files, want);
    EXPECT_EQ(d->FileName(), ok ? want[0] : String(u""));
    if (ok) {
      EXPECT_EQ(d->FilterIndex(), r.FilterIndex);
    }
    EXPECT_EQ(MessageBoxCalls().size(), r.Boxes);
  }
  // Removing what this test added lets TearDown's RemoveDir find an empty folder.
  DeleteFile(Dir + u"x.log");
  DeleteFile(Dir + u"sub/c.txt");
  RemoveDir(Dir + u"sub");
}

}  // namespace

}  // namespace t_file_dialogs_test
