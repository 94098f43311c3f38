// The guide's everyday program (docs/getting-started.md): an expenses list.
// An expense has a name, a date from a date-time picker, an amount typed
// into a number edit and a category from a list read from a text file. The
// expenses are kept in an XML file, read when the program starts and
// written after every change; a file the program could not read whole is
// never written over. A report of them shows in a memo. Headless, the keys
// a person would type come from CloseByButton (QN_GUIDE_KEYS).
#include <cstdio>
#include <vector>

#include "package/Quarn.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "skin/controls/uQuarnBoxCtrls_ComboBox.h"
#include "skin/controls/uQuarnEdit.h"
#include "skin/controls/uQuarnMemo.h"
#include "skin/extended/uQuarnDatetimePicker.h"
#include "skin/forms/uQuarnForm.h"
#include "skin/forms/uQuarnNCCtrlBase.h"
#include "xml/PlainXml_qn.h"

using namespace vcl;
using namespace qn;

namespace {

struct TExpense {
  String Name;
  TDateTime Date = 0;
  Int64 Cents = 0;  // money in whole cents: totals come out to the cent
  String Category;
};

// Reads the expenses of FileName into List; false when the file was not
// read whole.
bool LoadExpenses(const String& FileName, std::vector<TExpense>& List) {
  List.clear();
  if (!FileExists(FileName)) return true;  // nothing yet: the first save makes it
  // A problem in the file never raises: the document says it through its
  // debug output, with a severity. A failure (wsFail) means the document
  // holds less than the file: what was read before the fault only.
  bool whole = true;
  TPlainXml doc(nullptr);
  doc.SetOnDebugOut([&whole](TObject*, TsdWarnStyle Style, const UTF8String& Message) {
    if (Style != wsFail) return;
    whole = false;
    std::printf("expenses: %s\n", Message.c_str());
  });
  doc.LoadFromFile(FileName);
  // An empty file, or one that holds no XML, has no root element: only an
  // empty one is no loss to write over.
  TsdElement* root = doc.Root();
  if (!root) return whole && doc.RootNodeCount() == 0;
  // Names and values are UTF-8 strings; the Unicode readers give a String.
  for (Integer i = 0; i < root->GetElementCount(); ++i) {
    TXmlNode* e = root->GetElements(i);
    List.push_back({e->ReadAttributeUnicodeString("name"), e->ReadAttributeDateTime("date"),
                    e->ReadAttributeInt64("cents"), e->ReadAttributeUnicodeString("category")});
  }
  return whole;
}

void SaveExpenses(const String& FileName, const std::vector<TExpense>& List) {
  TPlainXml doc("expenses", nullptr);
  doc.SetXmlFormat(xfReadable);
  for (const TExpense& x : List) {
    TXmlNode* e = doc.Root()->NodeNew("expense");
    e->WriteAttributeUnicodeString("name", x.Name);
    e->WriteAttributeDateTime("date", x.Date);
    e->WriteAttributeInt64("cents", x.Cents);
    e->WriteAttributeUnicodeString("category", x.Category);
  }
  // Written through a temporary file: a save that fails leaves the file
  // as it was.
  doc.SaveToFile(FileName);
}

String Money(Int64 Cents) {
  const String cents = IntToStr(Integer(Cents % 100));
  return IntToStr(Integer(Cents / 100)) + (cents.size() < 2 ? u".0" : u".") + cents;
}

}  // namespace

int main(int argc, char** argv) {
  qn::Initialize();

  // The folder of the data: the first argument, or the current one.
  const String dir = IncludeTrailingPathDelimiter(argc > 1 ? FromUtf8(argv[1]) : GetCurrentDir());
  const String file = dir + u"expenses.xml";
  std::vector<TExpense> expenses;
  // A file not read whole is kept as it is: a save would lose what the
  // read did not reach.
  const bool whole = LoadExpenses(file, expenses);
  if (!whole)
    std::printf("expenses: expenses.xml was not read whole (%d read): it is not saved over\n",
                Integer(expenses.size()));

  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption(u"Expenses");
  form->SetPosition(poScreenCenter);
  form->SetClientWidth(560);
  form->SetClientHeight(300);
  new TQuarnForm(form);
  auto* title = new TQuarnNCLabel(form);
  title->SetCaption(u"Expenses");
  new TQuarnSystemButton(form);

  auto* name = new TQuarnEdit(form);
  name->SetName(u"Name");
  name->SetParent(form);
  name->SetBounds(16, 16, 150, 28);
  name->SetText(u"");

  // An amount: tkNumReal takes digits, one decimal separator (the one of
  // the settings in force, and "." besides) and a leading minus.
  auto* amount = new TQuarnEdit(form);
  amount->SetName(u"Amount");
  amount->SetParent(form);
  amount->SetBounds(176, 16, 90, 28);
  amount->SetText(u"");
  amount->SetTextKind(tkNumReal);

  // The date: the picker is read-only, a person picks from the calendar its
  // icon drops down. The calendar's captions are Chinese until named.
  auto* date = new TQuarnDatetimePicker(form);
  date->SetParent(form);
  date->SetBounds(276, 16, 130, 28);
  date->SetKind(tkDate);
  date->SetFormat(u"yyyy-mm-dd");
  date->SetDate(Date());
  date->SetDefineTodayText(u"Today");
  date->SetDefineClearText(u"Clear");
  date->SetDefineOKText(u"OK");
  date->SetDefineSuText(u"Su");
  date->SetDefineMoText(u"Mo");
  date->SetDefineTuText(u"Tu");
  date->SetDefineWeText(u"We");
  date->SetDefineThText(u"Th");
  date->SetDefineFrText(u"Fr");
  date->SetDefineSaText(u"Sa");

  // The categories, one a line, from a text file: LF, CR and CR LF each
  // end a line, and bytes that are no UTF-8 read as U+FFFD.
  auto* category = new TQuarnComboBox(form);
  category->SetParent(form);
  category->SetBounds(416, 16, 128, 28);
  if (FileExists(dir + u"categories.txt")) category->Items()->LoadFromFile(dir + u"categories.txt");
  category->SetItemIndex(0);
  for (Integer i = 0; i < category->Items()->Count(); ++i)
    std::printf("expenses: category %s\n", ToUtf8(category->Items()->Strings(i)).c_str());

  auto* report = new TQuarnMemo(form);
  report->SetParent(form);
  report->SetBounds(16, 60, 528, 224);
  report->SetReadOnly(true);
  auto show = [&] {
    // Text built with "\n" is lines to a memo as to a string list.
    String text;
    Int64 total = 0;
    for (const TExpense& x : expenses) {
      text += x.Name + u"\t" + x.Category + u"\t" + Money(x.Cents) + u"\n";
      total += x.Cents;
    }
    text += u"Total\t\t" + Money(total);
    report->Lines()->SetText(text);
    std::printf("expenses: %d lines, total %s\n", report->Lines()->Count(), ToUtf8(Money(total)).c_str());
  };
  show();

  // Enter in the amount adds the expense, and the file is written at once.
  amount->SetOnKeyPress([&](TObject*, Char& Key) {
    if (Key != u'\r') return;
    Key = 0;
    Extended value = 0;
    if (name->Text().empty() || !TryStrToFloat(amount->Text(), value)) return;
    expenses.push_back({name->Text(), date->Date(), Int64(Round(value * 100)), category->Text()});
    show();
    if (!whole) {
      std::printf("expenses: not saved: expenses.xml was not read whole\n");
      return;
    }
    SaveExpenses(file, expenses);
    std::printf("expenses: saved %d expenses\n", Integer(expenses.size()));
  });

  Application->Run();

  delete form;
  qn::Finalize();
  return 0;
}
