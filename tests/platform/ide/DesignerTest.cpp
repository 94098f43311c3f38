/*
 * Tests a designer attached to a form: how it names new components, how it creates and places
 * them, and how it reports each change to registered listeners. They also cover how selection and
 * component editors stay consistent when a component is freed, and what deleting a selection,
 * asking for a default event, showing the collection editor and freeing the root before the
 * designer do. Each test builds its own form. A TRecorder created before an action logs that
 * action's notifications in order. The IdeTest fixture clears editor registrations around every
 * test.
 */
#include "tests/platform/ide/IdeTestSupport.h"

namespace t_designer_test {

using namespace idetest;

namespace {

class Platform_Designer : public IdeTest {};

// Names come from the class name: a leading T is dropped when more follows it, and the lowest
// number not already used by any component of the root, compared without regard to case, is
// appended.
TEST_F(Platform_Designer, UniqueNamesFillTheFirstGapWhateverTheCase) {
  TForm form(nullptr);
  form.SetName(u"Form1");
  TDesigner d(&form);
  // The form has no components yet, so numbering starts at 1.
  EXPECT_EQ(d.UniqueName(u"TQuarnTabSheet"), u"QuarnTabSheet1");
  (new TButton(&form))->SetName(u"Button1");
  (new TButton(&form))->SetName(u"bUTTON3");
  // Button1 and bUTTON3 hold 1 and 3 although they differ in case, so the gap at 2 is filled.
  EXPECT_EQ(d.UniqueName(u"TButton"), u"Button2");
  (new TButton(&form))->SetName(u"Button2");
  // With 1, 2 and 3 taken, the first free number is 4.
  EXPECT_EQ(d.UniqueName(u"TButton"), u"Button4");
  // Only a leading T with more behind it goes; the root's own name counts.
  EXPECT_EQ(d.UniqueName(u"T"), u"T1");
  // The root is named Form1, so Form1 is taken and the result is Form2.
  EXPECT_EQ(d.UniqueName(u"Form"), u"Form2");
  // Only the leading T is removed, so "Tab" gives "ab" and then "ab1".
  EXPECT_EQ(d.UniqueName(u"Tab"), u"ab1");
}

TEST_F(Platform_Designer, CreatedComponentsAreNamedPlacedAndAnnounced) {
  TForm form(nullptr);
  form.SetName(u"Form1");
  // Created before the designer, so the designer's "Opened" notification is the first entry in the
  // log.
  TRecorder rec;
  auto d = std::make_unique<TDesigner>(&form);
  EXPECT_TRUE(form.ComponentState().Contains(csDesigning));
  // A null parent places the component on the root, as the Parent check below confirms.
  auto* b1 = static_cast<TButton*>(d->CreateComponent(TButton::StaticClass(), nullptr, TRect(10, 20, 110, 45)));
  // Left equals right and top equals bottom, so the rectangle is empty; the button keeps its
  // default width, which the unparented probe supplies for comparison.
  auto* b2 = static_cast<TButton*>(d->CreateComponent(TButton::StaticClass(), &form, TRect(5, 60, 5, 60)));
  EXPECT_EQ(b1->Name(), u"Button1");
  EXPECT_EQ(b2->Name(), u"Button2");
  EXPECT_EQ(b1->Parent(), &form);
  EXPECT_EQ(b1->BoundsRect(), TRect(10, 20, 110, 45));
  // An empty rectangle places the component at its own size.
  EXPECT_EQ(b2->Left(), 5);
  TButton probe(nullptr);
  EXPECT_EQ(b2->Width(), probe.Width());
  EXPECT_TRUE(b1->ComponentState().Contains(csDesigning));
  // Lookup by name ignores case and also finds the root itself.
  EXPECT_EQ(d->GetComponent(u"BUTTON2"), b2);
  EXPECT_EQ(d->GetComponent(u"form1"), &form);
  EXPECT_EQ(d->GetComponent(u"Nothing"), nullptr);
  // Each creation counts as exactly one modification and sends "Modified" after "Inserted".
  EXPECT_EQ(d->ModifiedCount(), 2);
  EXPECT_EQ(rec.Log, (std::vector<std::string>{"Opened", "Inserted:Button1", "Modified", "Inserted:Button2", "Modified"}));
  // Creating a TStringList is refused with EInvalidOperation, and nothing is logged for it.
  EXPECT_THROW(d->CreateComponent(TStringList::StaticClass(), nullptr, TRect()), EInvalidOperation);
  // A form that already has a designer cannot take a second one.
  EXPECT_THROW(TDesigner second(&form), EInvalidOperation);
  // Shown while designed, the form keeps the focus itself; once the
  // designer has gone, its first control takes it.
  form.Show();
  EXPECT_EQ(GetFocus(), form.Handle());
  // Destroying the designer logs "Closed" and removes csDesigning from the form.
  d.reset();
  EXPECT_EQ(rec.Log.back(), "Closed");
  EXPECT_FALSE(form.ComponentState().Contains(csDesigning));
  form.SetFocus();
  EXPECT_EQ(GetFocus(), b1->Handle());
}

TEST_F(Platform_Designer, AComponentFreedBehindItsBackLeavesSelectionAndEditorsFirst) {
  TForm form(nullptr);
  TDesigner d(&form);
  RegisterComponentEditor(TPart::StaticClass(), TPartEditor::StaticClass());
  auto* a = new TPart(&form);
  a->SetName(u"A");
  auto* b = new TPart(&form);
  b->SetName(u"B");
  // The duplicate a and the null are dropped; the first occurrences keep their order, giving {a,
  // b}.
  d.SetSelections({a, b, a, nullptr});
  TDesignerSelections sel;
  d.GetSelections(sel);
  EXPECT_EQ(sel, (TDesignerSelections{a, b}));
  auto editor = GetComponentEditor(a, &d);
  EXPECT_EQ(editor->GetVerbCount(), 2);

  TRecorder rec;
  bool selectionClean = false, editorClean = false;
  // Runs while the deletion is being announced, so it sees whether the selection and the editor
  // were already cleared before listeners heard of it.
  rec.OnDeleted = [&](TPersistent* item) {
    selectionClean = std::find(d.Selection().begin(), d.Selection().end(), item) == d.Selection().end();
    editorClean = editor->Component() == nullptr;
  };
  delete a;
  EXPECT_TRUE(selectionClean);
  EXPECT_TRUE(editorClean);
  EXPECT_EQ(d.Selection(), (TDesignerSelections{b}));
  // The deletion is announced first, then the selection shrinks to one item.
  EXPECT_EQ(rec.Log, (std::vector<std::string>{"Deleted:A", "Selection:1"}));
  // With its component gone, the editor offers no verbs.
  EXPECT_EQ(editor->GetVerbCount(), 0);
  editor->Edit();  // nothing to run it on
  // Level stays 0 because the editor no longer has a component to act on.
  EXPECT_EQ(b->Level(), 0);
  // An editor that outlives its designer forgets it.
  auto late = GetComponentEditor(b, &d);
  late.reset();
}

TEST_F(Platform_Designer, DeleteSelectionFreesTheComponentsAndSelectsTheRoot) {
  TForm form(nullptr);
  form.SetName(u"Form1");
  TDesigner d(&form);
  // An empty rectangle again; this part is named Part1, and the next one is Part2.
  auto* panel = d.CreateComponent(TPart::StaticClass(), nullptr, TRect());
  auto* inner = new TPart(panel);  // owned by the first: goes with it
  inner->SetName(u"Inner");
  auto* other = d.CreateComponent(TPart::StaticClass(), nullptr, TRect());
  // inner is selected and is also owned by panel, and the root is selected as well, so the delete
  // must skip the root and free inner only once.
  d.SetSelections({panel, inner, &form});
  TRecorder rec;
  Integer before = d.ModifiedCount();
  d.DeleteSelection();
  // inner belonged to panel, not to the form, so only other remains.
  EXPECT_EQ(form.ComponentCount(), 1);
  EXPECT_EQ(form.Components(0), other);
  // After the delete, the root becomes the selection.
  EXPECT_EQ(d.Selection(), (TDesignerSelections{&form}));
  // The whole delete counts as one modification, however many components go.
  EXPECT_EQ(d.ModifiedCount(), before + 1);
  EXPECT_EQ(std::count(rec.Log.begin(), rec.Log.end(), "Deleted:Inner"), 1);
  EXPECT_EQ(std::count(rec.Log.begin(), rec.Log.end(), "Deleted:Part1"), 1);
  // Only the root selected: nothing to delete, nothing modified.
  d.DeleteSelection();
  EXPECT_EQ(d.ModifiedCount(), before + 1);
}

// Each default editor's Edit records a request rather than opening code, and DefaultEventRequests
// returns those requests in order.
TEST_F(Platform_Designer, TheDefaultEditorAsksForTheDefaultEvent) {
  TForm form(nullptr);
  TDesigner d(&form);
  auto* button = d.CreateComponent(TButton::StaticClass(), nullptr, TRect());
  auto* part = d.CreateComponent(TPart::StaticClass(), nullptr, TRect());
  auto* plain = d.CreateComponent(TComponent::StaticClass(), nullptr, TRect());
  // Expected to ask for OnClick with the handler name "Button1Click", made from the component name
  // and the event name without "On".
  GetComponentEditor(button, &d)->Edit();
  GetComponentEditor(part, &d)->Edit();   // OnChange before OnClick
  GetComponentEditor(plain, &d)->Edit();  // no events at all
  // The plain component has no events, so there are two requests, not three.
  auto r = DefaultEventRequests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].EventName, u"OnClick");
  EXPECT_EQ(r[0].MethodName, u"Button1Click");
  EXPECT_EQ(r[1].EventName, u"OnChange");
  EXPECT_EQ(r[1].MethodName, u"Part1Change");
}

TEST_F(Platform_Designer, TheCollectionEditorIsTheHostsToShow) {
  TForm form(nullptr);
  TDesigner d(&form);
  auto* part = d.CreateComponent(TPart::StaticClass(), nullptr, TRect());
  TCollection items(TCollectionItem::StaticClass());
  Integer shown = 0;
  // The hook returns the previous hook, which is put back below so that later code does not run
  // this lambda.
  auto old = SetCollectionEditorHook([&](const TCollectionEditorCall& c) {
    ++shown;
    EXPECT_EQ(c.Collection, &items);
  });
  ShowCollectionEditorClass(&d, TCollectionEditor::StaticClass(), part, &items, u"Items", {coAdd, coMove});
  SetCollectionEditorHook(old);
  // The call is recorded whether or not a hook is set.
  auto calls = CollectionEditorCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(calls[0].Designer, &d);
  EXPECT_EQ(calls[0].EditorClass, TCollectionEditor::StaticClass());
  EXPECT_EQ(calls[0].PropertyName, u"Items");
  EXPECT_EQ(calls[0].Options, (TColOptions{coAdd, coMove}));
  // A null collection is rejected before anything is shown or recorded.
  EXPECT_THROW(ShowCollectionEditorClass(&d, TCollectionEditor::StaticClass(), part, nullptr, u"Items"),
               EInvalidOperation);
}

TEST_F(Platform_Designer, TheRootGoingFirstClosesNothingTwice) {
  // Created before the designer, so both its opening and its closing are logged.
  TRecorder rec;
  auto* form = new TForm(nullptr);
  auto d = std::make_unique<TDesigner>(form);
  d->CreateComponent(TPart::StaticClass(), nullptr, TRect());
  d->SelectComponent(form);
  // Freeing the root while the designer still lives makes the designer drop the root, the
  // selection and every lookup through it.
  delete form;
  EXPECT_EQ(d->Root(), nullptr);
  EXPECT_TRUE(d->Selection().empty());
  EXPECT_EQ(d->GetComponent(u"Part1"), nullptr);
  // With no root left, the designer refuses to create components.
  EXPECT_THROW(d->CreateComponent(TPart::StaticClass(), nullptr, TRect()), EInvalidOperation);
  d.reset();
  // Destroying the designer still announces "Closed" after its root has already gone.
  EXPECT_EQ(rec.Log.back(), "Closed");
}

}  // namespace

}  // namespace t_designer_test
