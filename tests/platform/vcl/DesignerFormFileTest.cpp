// Form files as the platform's designer writes them: fonts, named colours and
// charsets, the form's text height and create order, anchored children with
// their container's design size and explicit bounds. Each must read, act,
// and come back out when the form is written again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/classes/FormText.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/FormsTestSupport.h"

namespace t_designer_form_file_test {

using namespace vcl;
using namespace formstest;

namespace {

// Each test below runs in the FormsTest fixture; this subclass only gives the tests of this file
// their own suite name.
class Platform_DesignerFormFile : public FormsTest {};

// The panel is 185 wide but was 165 in the designer (DesignSize), so reading must move its
// right-anchored button. The button carries a font of its own with ParentFont False, while the
// edit has no font lines and so must inherit one.
const char* const kDesigned =
    "object Form1: TForm\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Caption = 'Orders'\n"
    "  ClientHeight = 200\n"
    "  ClientWidth = 300\n"
    "  Color = clWindow\n"
    "  Font.Charset = DEFAULT_CHARSET\n"
    "  Font.Color = clWindowText\n"
    "  Font.Height = -11\n"
    "  Font.Name = 'Tahoma'\n"
    "  Font.Style = []\n"
    "  OldCreateOrder = False\n"
    "  PixelsPerInch = 96\n"
    "  TextHeight = 13\n"
    "  object Panel1: TPanel\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "    Width = 185\n"
    "    Height = 41\n"
    "    Caption = 'Panel1'\n"
    "    DesignSize = (\n"
    "      165\n"
    "      41)\n"
    "    object Button1: TButton\n"
    "      Left = 82\n"
    "      Top = 8\n"
    "      Width = 75\n"
    "      Height = 25\n"
    "      Anchors = [akTop, akRight]\n"
    "      Caption = 'Send'\n"
    "      Font.Charset = RUSSIAN_CHARSET\n"
    "      Font.Color = clRed\n"
    "      Font.Height = -13\n"
    "      Font.Name = 'Verdana'\n"
    "      Font.Style = [fsBold, fsItalic]\n"
    "      ParentFont = False\n"
    "      ExplicitLeft = 60\n"
    "    end\n"
    "    object Edit1: TEdit\n"
    "      Left = 8\n"
    "      Top = 10\n"
    "      Width = 60\n"
    "      Height = 21\n"
    "      TabOrder = 1\n"
    "      Text = 'Ann'\n"
    "    end\n"
    "  end\n"
    "end\n";

TEST_F(Platform_DesignerFormFile, ReadsFontsColoursAndAnchorsAndWritesThemBack) {
  // The reader finds classes by the names after the colons, so each class the text names is
  // registered before reading.
  RegisterClasses({TForm::StaticClass(), TPanel::StaticClass(), TButton::StaticClass(), TEdit::StaticClass()});
  auto form = std::make_unique<TForm>(nullptr);
  // Reading fills the existing form rather than creating one, so the form's own properties land on
  // this object.
  TextToComponent(kDesigned, form.get());

  EXPECT_EQ(form->Color(), clWindow);
  EXPECT_EQ(form->Font()->Name(), u"Tahoma");
  EXPECT_EQ(form->Font()->Height(), -11);
  EXPECT_EQ(form->Font()->Charset(), DEFAULT_CHARSET);
  // FindComponent searches by name, and dynamic_cast yields null if the class read differs, which
  // the two ASSERTs turn into a stop before any dereference.
  auto* button = dynamic_cast<TButton*>(form->FindComponent(u"Button1"));
  auto* label = dynamic_cast<TEdit*>(form->FindComponent(u"Edit1"));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(label, nullptr);
  // The charset, colour and style checks confirm that the named constants and the set syntax in
  // the text were turned into values, not just kept as strings.
  EXPECT_FALSE(button->ParentFont());
  EXPECT_EQ(button->Font()->Name(), u"Verdana");
  EXPECT_EQ(button->Font()->Charset(), RUSSIAN_CHARSET);
  EXPECT_EQ(button->Font()->Color(), clRed);
  EXPECT_EQ(button->Font()->Style(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
  // The edit takes its font from the panel, which takes the form's.
  EXPECT_TRUE(label->ParentFont());
  EXPECT_EQ(label->Font()->Name(), u"Tahoma");
  // The panel was 165 wide in the designer and is 185 now: the right-
  // anchored button keeps its distance to the right edge.
  EXPECT_EQ(button->Left(), 102);
  EXPECT_EQ(button->Width(), 75);
  // The edit has no Anchors line and keeps its designed left of 8 despite the wider panel.
  EXPECT_EQ(label->Left(), 8);

  std::string back = ComponentToText(form.get());
  // Carriage returns are removed so that the expected lines, which end in a bare newline, match
  // whatever line ending the writer uses.
  std::erase(back, '\r');
  // Indentation is part of each expected line, so a two-space match is the form's own property and
  // a six-space match is the button's.
  for (const char* line : {"  Color = clWindow\n", "  Font.Charset = DEFAULT_CHARSET\n",
                           "  Font.Color = clWindowText\n", "  Font.Name = 'Tahoma'\n", "  Font.Style = []\n",
                           "  TextHeight = 13\n", "      Font.Charset = RUSSIAN_CHARSET\n",
                           "      Font.Color = clRed\n", "      Font.Style = [fsBold, fsItalic]\n",
                           "      ParentFont = False\n", "      ExplicitLeft = 60\n", "    DesignSize = (\n"})
    EXPECT_NE(back.find(line), std::string::npos) << line << "missing from\n" << back;
  // A font taken from the parent is not the child's to write; the size is
  // written as its height only.
  const size_t labelAt = back.find("object Edit1");
  ASSERT_NE(labelAt, std::string::npos);
  // Edit1 is the last object in the text, so everything after its object line is its own lines and
  // the closing ends; any Font. line found there would belong to the edit.
  EXPECT_EQ(back.find("Font.", labelAt), std::string::npos) << back;
  // This search covers the whole text, so no object may write Font.Size.
  EXPECT_EQ(back.find("Font.Size"), std::string::npos) << back;

  // Read again, the text written is the same.
  auto again = std::make_unique<TForm>(nullptr);
  // The text just written is read into a fresh form and written again; byte equality shows that
  // nothing drifts on a second round trip.
  TextToComponent(back, again.get());
  std::string twice = ComponentToText(again.get());
  std::erase(twice, '\r');
  EXPECT_EQ(twice, back);
}

// Each bad line is placed in an otherwise empty form text, and the read is expected to throw the
// platform's Exception.
TEST_F(Platform_DesignerFormFile, UnknownCharsetAndColourNamesFailWithTheirName) {
  RegisterClasses({TForm::StaticClass()});
  for (const char* bad : {"  Font.Charset = NO_SUCH_CHARSET\n", "  Color = clNoSuchColour\n"}) {
    // A new form for each case keeps a half-read first case from affecting the second.
    auto form = std::make_unique<TForm>(nullptr);
    const std::string text = std::string("object Form1: TForm\n") + bad + "end\n";
    try {
      TextToComponent(text, form.get());
      // Reached only if the read did not throw, which counts as a failure for that line.
      ADD_FAILURE() << "read " << bad;
    } catch (const Exception&) {
    }
  }
}

// ---------------------------------------------------------------------------
// Every property the platform's standard classes publish reads from a form
// file and is written back as it was.

// A form whose methods the events of the families below name, one for each
// kind of event.
class TPublishedForm : public TForm {
  QN_CLASS_CREATE(TPublishedForm, TForm, TComponent)
 public:
  explicit TPublishedForm(TComponent* AOwner) : TForm(AOwner) {}
  // Counts calls to GotNotify, the only handler with a body; the action test hooks it to OnExecute
  // and expects one count per click.
  int Notified = 0;
  void GotNotify(TObject*) { ++Notified; }
  // The remaining handlers do nothing. Each exists so that its parameter list gives one event type
  // a published method that a form file can name.
  void GotMouse(TObject*, TMouseButton, TShiftState, Integer, Integer) {}
  void GotMouseMove(TObject*, TShiftState, Integer, Integer) {}
  void GotMouseActivate(TObject*, TMouseButton, TShiftState, Integer, Integer, Integer, TMouseActivate&) {}
  void GotKey(TObject*, Word&, TShiftState) {}
  void GotKeyPress(TObject*, Char&) {}
  void GotContextPopup(TObject*, TPoint, bool&) {}
  void GotDragDrop(TObject*, TObject*, Integer, Integer) {}
  void GotDragOver(TObject*, TObject*, Integer, Integer, TDragState, bool&) {}
  void GotEndDrag(TObject*, TObject*, Integer, Integer) {}
  void GotStartDrag(TObject*, TDragObject*&) {}
  void GotStartDock(TObject*, TDragDockObject*&) {}
  bool GotAlignInsertBefore(TWinControl*, TControl*, TControl*) { return false; }
  void GotMenuChange(TObject*, TMenuItem*, bool) {}
  void GotActionHint(String&, bool&) {}
  void GotDpiChanged(TObject*, Integer, Integer) {}
  void GotShortCut(TWMKey&, bool&) {}
  bool GotHelp(Word, NativeInt, bool&) { return false; }
  void GotDrawItem(TWinControl*, Integer, TRect, TOwnerDrawState) {}
  void GotMeasureItem(TWinControl*, Integer, Integer&) {}
  void GotData(TWinControl*, Integer, String&) {}
  void GotDataObject(TWinControl*, Integer, TObject*&) {}
  Integer GotDataFind(TWinControl*, String) { return -1; }
  void GotTabChanging(TObject*, bool&) {}
  void GotDrawTab(TCustomTabControl*, Integer, const TRect&, bool) {}
  void GotTabImage(TObject*, Integer, Integer&) {}
  void GotCanResize(TObject*, Integer&, Integer&, bool&) {}
  void GotConstrainedResize(TObject*, Integer&, Integer&, Integer&, Integer&) {}
  void GotAlignPosition(TWinControl*, TControl*, Integer&, Integer&, Integer&, Integer&, TRect&) {}
  void GotDockDrop(TObject*, TDragDockObject*, Integer, Integer) {}
  void GotDockOver(TObject*, TDragDockObject*, Integer, Integer, TDragState, bool&) {}
  void GotUnDock(TObject*, TControl*, TWinControl*, bool&) {}
  void GotSiteInfo(TObject*, TControl*, TRect&, TPoint, bool&) {}
  void GotMenuDrawItem(TObject*, TCanvas*, TRect, bool) {}
  void GotMenuAdvancedDrawItem(TObject*, TCanvas*, TRect, TOwnerDrawState) {}
  void GotMenuMeasureItem(TObject*, TCanvas*, Integer&, Integer&) {}
  void GotAction(TBasicAction*, bool&) {}
  void GotGesture(TObject*, const TGestureEventInfo&, bool&) {}
  void GotClose(TObject*, TCloseAction&) {}
  void GotMouseWheel(TObject*, TShiftState, Integer, TPoint, bool&) {}
  void GotMouseWheelUpDown(TObject*, TShiftState, TPoint, bool&) {}
  // The handler table in the published-property test looks up each of these by name, so this list
  // and that test's list must hold the same names.
  QN_PUBLISHED(TPublishedForm) {
    QN_METHOD(GotNotify);
    QN_METHOD(GotMouse);
    QN_METHOD(GotMouseMove);
    QN_METHOD(GotMouseActivate);
    QN_METHOD(GotKey);
    QN_METHOD(GotKeyPress);
    QN_METHOD(GotContextPopup);
    QN_METHOD(GotDragDrop);
    QN_METHOD(GotDragOver);
    QN_METHOD(GotEndDrag);
    QN_METHOD(GotStartDrag);
    QN_METHOD(GotStartDock);
    QN_METHOD(GotAlignInsertBefore);
    QN_METHOD(GotMenuChange);
    QN_METHOD(GotActionHint);
    QN_METHOD(GotDpiChanged);
    QN_METHOD(GotShortCut);
    QN_METHOD(GotHelp);
    QN_METHOD(GotDrawItem);
    QN_METHOD(GotMeasureItem);
    QN_METHOD(GotData);
    QN_METHOD(GotDataObject);
    QN_METHOD(GotDataFind);
    QN_METHOD(GotTabChanging);
    QN_METHOD(GotDrawTab);
    QN_METHOD(GotTabImage);
    QN_METHOD(GotCanResize);
    QN_METHOD(GotConstrainedResize);
    QN_METHOD(GotAlignPosition);
    QN_METHOD(GotDockDrop);
    QN_METHOD(GotDockOver);
    QN_METHOD(GotUnDock);
    QN_METHOD(GotSiteInfo);
    QN_METHOD(GotMenuDrawItem);
    QN_METHOD(GotMenuAdvancedDrawItem);
    QN_METHOD(GotMenuMeasureItem);
    QN_METHOD(GotAction);
    QN_METHOD(GotGesture);
    QN_METHOD(GotClose);
    QN_METHOD(GotMouseWheel);
    QN_METHOD(GotMouseWheelUpDown);
  }
};

// One class of a family: the platform's published list (less the bounds
// every control has) and the values the automatic choice would not give
// (a value starting with '.' names a property of the sub-object).
// Where: "" a component of the form, "^" the form itself (the root), else
// the class of the component it belongs in.
struct TFamily {
  // Registered class name, looked up with FindClass when the probe is created.
  const char* ClassName;
  // Space-separated property names, split into words by the published-property test. Bounds are
  // left out because the test adds them for every control.
  std::string Published;
  // Per-family values that take precedence over kCommonValues. An empty value means the property
  // is listed but not written.
  std::map<std::string, std::string> Values;
  // "" puts the probe directly on the form, "^" makes the probe the root form, and a class name
  // wraps the probe in an object of that class.
  const char* Where = "";
};

// Each shared list starts with a space, so appending one to another or to a class's own list keeps
// the names apart.
const char* const kControlEvents =
    " OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnGesture OnKeyDown"
    " OnKeyPress OnKeyUp OnMouseActivate OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp"
    " OnStartDock OnStartDrag";
const char* const kWinControl =
    " Align Anchors BiDiMode Constraints CustomHint DoubleBuffered DragCursor DragKind DragMode Enabled Font"
    " ParentBiDiMode ParentCustomHint ParentDoubleBuffered ParentFont ParentShowHint PopupMenu ShowHint TabOrder"
    " TabStop Touch Visible StyleElements StyleName";
// Only families whose lists concatenate this string get the bevel properties.
const char* const kBevels = " BevelEdges BevelInner BevelKind BevelOuter BevelWidth";

// Values shared by every family that has the property.
const std::map<std::string, std::string> kCommonValues = {
    {"Align", "alCustom"},
    {"BorderStyle", "bsNone"},
    {"ParentColor", "!False"},
    {"Caption", "'Go'"},
    {"Constraints", ".MaxWidth = 500"},
    {"CustomHint", "Images1"},
    {"Font", ".Charset = DEFAULT_CHARSET\n.Color = clRed\n.Height = -11\n.Name = 'Tahoma'\n.Style = []"},
    {"Margins", ".Left = 5"},
    {"Padding", ".Left = 4"},
    {"ParentFont", "!False"},
    {"TabOrder", "0"},
    {"Touch", ".InteractiveGestures = [igZoom]"},
    {"Text", "'Ann'"},
};

// Builds the table anew on each call; the order is the order in which families are tried, with the
// root form last.
std::vector<TFamily> Families() {
  // Turned into std::string so that the + chains below concatenate instead of adding pointers.
  const std::string ev = kControlEvents, win = kWinControl, bev = kBevels;
  return {
      {"TButton",
       std::string(win +
                   " Action Cancel Caption CommandLinkHint Default DisabledImageIndex DisabledImageName"
                   " DisabledImages DropDownMenu ElevationRequired HotImageIndex HotImageName"
                   " ImageAlignment ImageIndex ImageMargins ImageName Images ModalResult"
                   " PressedImageIndex PressedImageName SelectedImageIndex SelectedImageName Style"
                   " StylusHotImageIndex StylusHotImageName WordWrap OnDropDownClick" +
                   ev),
       {{"Action", "Action1"}, {"Caption", "'Act'"}, {"ImageMargins", ".Top = 2"}}},
      {"TCheckBox",
       std::string(win +
                   " Action Alignment AllowGrayed Caption Checked Color Ctl3D ParentColor ParentCtl3D"
                   " State WordWrap" +
                   ev),
       {{"Alignment", "taLeftJustify"}, {"Checked", "True"}, {"State", "cbChecked"}}},
      {"TRadioButton",
       std::string(win + " Action Alignment Caption Checked Color Ctl3D ParentColor ParentCtl3D WordWrap" + ev),
       {{"Alignment", "taLeftJustify"}}},
      {"TEdit",
       std::string(win + bev +
                   " Alignment AutoSelect AutoSize BorderStyle CharCase Color Ctl3D HideSelection ImeMode"
                   " ImeName MaxLength NumbersOnly OEMConvert ParentColor ParentCtl3D PasswordChar"
                   " ReadOnly Text TextHint OnChange" +
                   ev),
       {{"PasswordChar", "'*'"}}},
      {"TMemo",
       std::string(win + bev +
                   " Alignment BorderStyle CharCase Color Ctl3D HideSelection ImeMode ImeName Lines"
                   " MaxLength OEMConvert ParentColor ParentCtl3D ReadOnly ScrollBars WantReturns"
                   " WantTabs WordWrap OnChange" +
                   ev),
       {{"Lines", ".Strings = (\n  'one')"}}},
      {"TListBox",
       std::string(win + bev +
                   " AutoComplete AutoCompleteDelay BorderStyle Color Columns Ctl3D ExtendedSelect"
                   " ImeMode ImeName IntegralHeight ItemHeight Items MultiSelect ParentColor ParentCtl3D"
                   " ScrollWidth Sorted Style TabWidth OnData OnDataFind OnDataObject OnDrawItem"
                   " OnMeasureItem" +
                   ev),
       {{"Items", ".Strings = (\n  'one')"}}},
      {"TComboBox",
       std::string(win + bev +
                   " AutoCloseUp AutoComplete AutoCompleteDelay AutoDropDown AutoDropDownWidth"
                   " CharCase Color Ctl3D DropDownCount DropDownWidth ExtendedUI ImeMode ImeName"
                   " ItemHeight ItemIndex Items MaxLength ParentColor ParentCtl3D Sorted Style Text"
                   " TextHint OnChange OnCloseUp OnDrawItem OnDropDown OnMeasureItem OnSelect" +
                   ev),
       {{"Items", ".Strings = (\n  'one')"}, {"ItemIndex", "0"}, {"Text", "'one'"}, {"Style", "csDropDownList"}}},
      {"TLabel",
       std::string(
           " Align Alignment Anchors AutoSize BiDiMode Caption Color Constraints CustomHint DragCursor"
           " DragKind DragMode EllipsisPosition Enabled FocusControl Font GlowSize Layout ParentBiDiMode"
           " ParentColor ParentCustomHint ParentFont ParentShowHint PopupMenu ShowAccelChar ShowHint"
           " Touch Transparent Visible WordWrap StyleElements StyleName OnClick OnContextPopup OnDblClick OnGesture"
           " OnDragDrop OnDragOver OnEndDock OnEndDrag OnMouseActivate OnMouseDown OnMouseEnter"
           " OnMouseLeave OnMouseMove OnMouseUp OnStartDock OnStartDrag"),
       {{"FocusControl", "Edit1"}}},
      {"TGroupBox",
       std::string(win +
                   " Caption Color Ctl3D DefaultHeaderFont DockSite HeaderFont Padding ParentBackground"
                   " ParentColor ParentCtl3D OnAlignInsertBefore OnAlignPosition OnDockDrop OnDockOver"
                   " OnGetSiteInfo OnUnDock" +
                   ev),
       {{"HeaderFont", ".Charset = DEFAULT_CHARSET\n.Color = clRed\n.Height = -11\n.Name = 'Tahoma'\n.Style = []"}}},
      {"TPanel",
       std::string(win + bev +
                   " Alignment AutoSize BorderStyle BorderWidth Caption Color Ctl3D DockSite FullRepaint"
                   " Locked Padding ParentBackground ParentColor ParentCtl3D ShowCaption UseDockManager"
                   " VerticalAlignment OnAlignInsertBefore OnAlignPosition OnCanResize OnConstrainedResize"
                   " OnDockDrop OnDockOver OnGetSiteInfo OnResize OnUnDock" +
                   ev),
       {{"BorderStyle", "bsSingle"}}},
      {"TImage",
       std::string(
           " Align Anchors AutoSize Center Constraints CustomHint DragCursor DragKind DragMode Enabled"
           " IncrementalDisplay ParentCustomHint ParentShowHint PopupMenu Proportional ShowHint Stretch"
           " Touch Transparent Visible StyleName OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEndDock "
           "OnGesture"
           " OnEndDrag OnMouseActivate OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp"
           " OnStartDock OnStartDrag"),
       {}},
      {"TTabControl",
       std::string(win + " DockSite HotTrack Images MultiLine OwnerDraw ParentBackground RaggedRight"
                         " ScrollOpposite Style TabHeight TabIndex TabPosition Tabs TabWidth OnChange"
                         " OnChanging OnClick OnContextPopup OnDockDrop OnDockOver OnDragDrop OnDragOver"
                         " OnDrawTab OnEndDock OnEndDrag OnEnter OnExit OnGesture OnGetImageIndex OnGetSiteInfo"
                         " OnMouseActivate OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp"
                         " OnResize OnStartDock OnStartDrag OnUnDock"),
       {{"Tabs", ".Strings = (\n  'one')"}, {"TabIndex", "0"}, {"Style", "tsButtons"}}},
      {"TListView",
       std::string(win + bev +
                   " Action AllocBy BorderStyle BorderWidth Checkboxes Color ColumnClick Ctl3D"
                   " FlatScrollBars FullDrag GridLines GroupHeaderImages GroupView HideSelection"
                   " HotTrack HoverTime IconOptions LargeImages MultiSelect OwnerData OwnerDraw"
                   " ParentColor ParentCtl3D ReadOnly RowSelect ShowColumnHeaders ShowWorkAreas"
                   " SmallImages SortType StateImages ViewStyle" +
                   ev),
       {{"IconOptions", ".AutoArrange = True"}, {"Action", "Action1"}}},
      {"TTimer", std::string(" Enabled Interval OnTimer"), {}},
      {"TPopupMenu",
       std::string(" Alignment AutoHotkeys AutoLineReduction AutoPopup BiDiMode HelpContext Images MenuAnimation"
                   " OwnerDraw ParentBiDiMode TrackButton StyleName OnChange OnPopup"),
       {}},
      {"TImageList",
       std::string(" AllocBy BlendColor BkColor ColorDepth DrawingStyle GrayscaleFactor Height ImageType Masked"
                   " Scaled ShareImages Width OnChange"),
       {}},
      {"TOpenDialog",
       std::string(" DefaultExt FileName Filter FilterIndex HelpContext InitialDir Options OptionsEx Title"
                   " OnCanClose OnClose OnFolderChange OnSelectionChange OnShow OnTypeChange"),
       {}},
      {"TColorDialog",
       std::string(" Color Ctl3D CustomColors HelpContext Options OnClose OnShow"),
       {{"CustomColors", ".Strings = (\n  'ColorA=FFFFFF')"}}},
      {"TPageControl",
       std::string(win + " ActivePage DockSite HotTrack Images MultiLine OwnerDraw ParentBackground"
                         " RaggedRight ScrollOpposite Style TabHeight TabPosition TabWidth OnChange OnChanging"
                         " OnClick OnContextPopup OnDockDrop OnDockOver OnDragDrop OnDragOver OnDrawTab"
                         " OnEndDock OnEndDrag OnEnter OnExit OnGesture OnGetImageIndex OnGetSiteInfo OnMouseActivate"
                         " OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnResize OnStartDock"
                         " OnStartDrag OnUnDock"),
       {{"ActivePage", ""}, {"Style", "tsButtons"}}},
      {"TTabSheet",
       std::string(
           " BorderWidth Caption Constraints CustomHint DoubleBuffered DragMode Enabled Font Highlighted"
           " ImageIndex ImageName Padding ParentBackground ParentCustomHint ParentDoubleBuffered ParentFont"
           " ParentShowHint PopupMenu ShowHint StyleElements StyleName TabVisible Touch OnContextPopup OnGesture"
           " OnDragDrop OnDragOver OnEndDrag OnEnter OnExit OnHide OnMouseActivate OnMouseDown"
           " OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnResize OnShow OnStartDrag"),
       {},
       "TPageControl"},
      {"TMenuItem",
       std::string(" Action AutoCheck AutoHotkeys AutoLineReduction Bitmap Break Caption Checked Default Enabled"
                   " GroupIndex HelpContext Hint ImageIndex ImageName RadioItem ShortCut SubMenuImages Visible"
                   " OnAdvancedDrawItem OnClick OnDrawItem OnMeasureItem"),
       {{"Bitmap", ""}},
       "TPopupMenu"},
      {"TAction",
       std::string(" AutoCheck Caption Category Checked DisableIfNoHandler Enabled GroupIndex HelpContext"
                   " HelpKeyword HelpType Hint ImageIndex ImageName SecondaryShortCuts ShortCut Visible OnExecute"
                   " OnHint OnUpdate"),
       {{"SecondaryShortCuts", ".Strings = (\n  'Ctrl+S')"}},
       "TActionList"},
      {"TActionList", std::string(" Images State OnChange OnExecute OnStateChange OnUpdate"), {}},
      {"TPublishedForm",
       std::string(
           " Action ActiveControl Align AlphaBlend AlphaBlendValue Anchors AutoScroll AutoSize BiDiMode BorderIcons"
           " BorderStyle BorderWidth Caption ClientHeight ClientWidth Color Constraints Ctl3D CustomHint CustomTitleBar"
           " DefaultMonitor DockSite DoubleBuffered DragKind DragMode Enabled Font FormStyle GlassFrame HelpFile"
           " HorzScrollBar Icon KeyPreview Menu ObjectMenuItem OldCreateOrder Padding ParentBiDiMode ParentCustomHint"
           " ParentFont PixelsPerInch PopupMenu PopupMode PopupParent Position PrintScale Scaled ScreenSnap ShowHint"
           " SnapBuffer StyleElements StyleName Touch TransparentColor TransparentColorValue UseDockManager "
           "VertScrollBar"
           " Visible WindowMenu WindowState OnActivate OnAfterMonitorDpiChanged OnAlignInsertBefore OnAlignPosition"
           " OnBeforeMonitorDpiChanged OnCanResize OnClick OnClose OnCloseQuery OnConstrainedResize OnContextPopup"
           " OnCreate OnDblClick OnDeactivate OnDestroy OnDockDrop OnDockOver OnDragDrop OnDragOver OnEndDock OnGesture"
           " OnGetSiteInfo OnHelp OnHide OnKeyDown OnKeyPress OnKeyUp OnMouseActivate OnMouseDown OnMouseEnter"
           " OnMouseLeave OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown OnMouseWheelUp OnPaint OnResize"
           " OnShortCut OnShow OnStartDock OnUnDock"),
       {{"ActiveControl", "Edit1"},
        {"Align", ""},
        {"AutoSize", ""},
        {"ClientHeight", ""},
        {"ClientWidth", ""},
        {"CustomTitleBar", ".Height = 40"},
        {"FormStyle", "fsStayOnTop"},
        {"GlassFrame", ".Enabled = True"},
        {"HorzScrollBar", ".Range = 600"},
        {"Icon", ""},
        {"PopupParent", ""},
        {"VertScrollBar", ".Visible = False"},
        {"Visible", ""},
        {"WindowState", ""},
        {"PixelsPerInch", "120"}},
       "^"},
  };
}

// A value other than the property's default, as the writer writes it.
std::string AutoValue(const TPropInfo& p) {
  // A property without a declared default is treated as defaulting to 0 for choosing a different
  // value.
  const TPropType& t = p.PropType();
  const Int64 d = p.HasDefault() ? p.Default() : 0;
  switch (p.Kind()) {
    case tkEnumeration: {
      auto* e = static_cast<const TEnumTypeInfo*>(t.EnumType);
      // The next enumeration name after the default, wrapping around: with three names and a
      // default of index 2, (2 + 1) % 3 picks index 0.
      return ToUtf8(e->NameOf(Integer((d + 1) % e->Count())));
    }
    case tkSet: {
      auto* e = static_cast<const TEnumTypeInfo*>(t.EnumType);
      // Flipping bit 0 of the default toggles the set's first member, so the result always differs
      // from the default. The writer puts a space after each comma, so one is added here: "[a,b]"
      // becomes "[a, b]", and at += 2 steps past the comma and the inserted space.
      std::string r = ToUtf8(SetToString(e, UInt64(d) ^ 1u, true));
      for (size_t at = 0; (at = r.find(',', at)) != std::string::npos; at += 2) r.insert(at + 1, " ");
      return r;
    }
    case tkInteger:
    case tkInt64:
      // Colours and cursors are written as names, so a named constant is returned. Red is chosen
      // unless red is the default.
      if (t.Name == u"TColor") return d == clRed ? "clBlue" : "clRed";
      if (t.Name == u"TCursor") return "crHandPoint";
      // Adds 3 unless that leaves the type's range, then subtracts 3. For example, a range up to
      // 255 with a default of 254 gives 251.
      return std::to_string(d + 3 > t.MaxValue || d + 3 < t.MinValue ? d - 3 : d + 3);
    case tkChar:
    case tkWChar:
      return "'x'";
    default:
      return "'x'";
  }
}

// The component a reference of this class points to in the form below.
std::string ReferenceTo(TClass c) {
  // Action classes are tested before TControl so that an action reference gets Action1. Each name
  // returned is one of the helper objects that every probe form contains.
  if (c->InheritsFrom(TBasicAction::StaticClass())) return "Action1";
  if (c->InheritsFrom(TCustomImageList::StaticClass())) return "Images1";
  if (c->InheritsFrom(TMenu::StaticClass())) return "Menu1";
  if (c->InheritsFrom(TControl::StaticClass())) return "Edit1";
  return "Images1";
}

// Splits on newlines after dropping carriage returns. A trailing newline adds no empty last
// element, and an empty string gives an empty vector.
std::vector<std::string> SplitLines(std::string s) {
  std::erase(s, '\r');
  std::vector<std::string> r;
  for (size_t at = 0; at < s.size();) {
    size_t nl = s.find('\n', at);
    // When no newline remains, nl is npos, and substr clamps the length to the rest of the string.
    r.push_back(s.substr(at, nl - at));
    at = nl == std::string::npos ? s.size() : nl + 1;
  }
  return r;
}

// The property lines of the object named Name (its own, not its children's
// nor the inner lines of a list), sorted.
std::vector<std::string> ObjectLines(const std::string& text, const std::string& name) {
  std::vector<std::string> all = SplitLines(text), r;
  for (size_t i = 0; i < all.size(); ++i) {
    // The colon keeps a name from matching a longer one that starts with it, so "Probe1" does not
    // match "Probe10".
    size_t at = all[i].find("object " + name + ":");
    if (at == std::string::npos) continue;
    // Property lines of the object sit exactly two spaces deeper than its object line.
    const std::string in = all[i].substr(0, at) + "  ";
    // Scanning stops at the object's end line (shallower) or at its first child object, so
    // properties written after a child would not be collected.
    for (size_t j = i + 1; j < all.size() && all[j].starts_with(in) && !all[j].starts_with(in + "object "); ++j)
      if (all[j].size() > in.size() && all[j][in.size()] != ' ') r.push_back(all[j]);
    break;
  }
  // Sorting makes the result independent of writing order and ready for std::set_difference.
  std::sort(r.begin(), r.end());
  return r;
}

TEST_F(Platform_DesignerFormFile, EveryPublishedPropertyReadsAndWritesBack) {
  // Every class that a family names, or that the helper objects use, is registered so the reader
  // can create it by name.
  RegisterClasses({TPublishedForm::StaticClass(), TButton::StaticClass(),      TCheckBox::StaticClass(),
                   TRadioButton::StaticClass(),   TEdit::StaticClass(),        TMemo::StaticClass(),
                   TListBox::StaticClass(),       TComboBox::StaticClass(),    TLabel::StaticClass(),
                   TGroupBox::StaticClass(),      TPanel::StaticClass(),       TImage::StaticClass(),
                   TTabControl::StaticClass(),    TListView::StaticClass(),    TTimer::StaticClass(),
                   TPopupMenu::StaticClass(),     TMenuItem::StaticClass(),    TImageList::StaticClass(),
                   TActionList::StaticClass(),    TAction::StaticClass(),      TOpenDialog::StaticClass(),
                   TColorDialog::StaticClass(),   TPageControl::StaticClass(), TTabSheet::StaticClass()});
  // A stack instance used only to look up its published methods and their event types.
  TPublishedForm methods(nullptr);
  // Maps each event type to the one handler name that fits it, so an event property can be given a
  // method the reader accepts.
  std::map<std::type_index, std::string> handlers;
  for (const char* m : {"GotNotify",
                        "GotMouse",
                        "GotMouseMove",
                        "GotMouseActivate",
                        "GotKey",
                        "GotKeyPress",
                        "GotContextPopup",
                        "GotDragDrop",
                        "GotDragOver",
                        "GotEndDrag",
                        "GotStartDrag",
                        "GotStartDock",
                        "GotAlignInsertBefore",
                        "GotMenuChange",
                        "GotActionHint",
                        "GotDpiChanged",
                        "GotShortCut",
                        "GotHelp",
                        "GotDrawItem",
                        "GotMeasureItem",
                        "GotData",
                        "GotDataObject",
                        "GotDataFind",
                        "GotTabChanging",
                        "GotDrawTab",
                        "GotTabImage",
                        "GotCanResize",
                        "GotConstrainedResize",
                        "GotAlignPosition",
                        "GotDockDrop",
                        "GotDockOver",
                        "GotUnDock",
                        "GotSiteInfo",
                        "GotMenuDrawItem",
                        "GotMenuAdvancedDrawItem",
                        "GotMenuMeasureItem",
                        "GotAction",
                        "GotGesture",
                        "GotClose",
                        "GotMouseWheel",
                        "GotMouseWheelUpDown"})
    handlers.emplace(MethodAddress(&methods, FromUtf8(m))->EventType(), m);

  // Each family is built into its own form text, read, written and compared. SCOPED_TRACE labels
  // any failure with the class.
  for (const TFamily& f : Families()) {
    SCOPED_TRACE(f.ClassName);
    // A free-standing probe supplies the property information and the defaults of a fresh object;
    // it is not part of the form that is read.
    std::unique_ptr<TComponent> probe(CreateComponent(FindClass(FromUtf8(f.ClassName)), nullptr));
    const bool control = dynamic_cast<TControl*>(probe.get()) != nullptr;
    const std::string where = f.Where;
    // The indentation matches the nesting chosen in the text below: 2 spaces for the root, 4 for a
    // form child, 6 inside a wrapper.
    const std::string in = where == "^" ? "  " : where.empty() ? "    " : "      ";
    std::string body;
    // The families' lists leave bounds out, so each control gets explicit bounds here; non-visual
    // components get none.
    if (control) body = in + "Left = 8\n" + in + "Top = 8\n" + in + "Width = 320\n" + in + "Height = 240\n";
    std::vector<std::string> names;
    // Splits the space-separated list into names, skipping leading and repeated spaces.
    for (std::string list = f.Published; !list.empty();) {
      size_t at = list.find_first_not_of(' ');
      if (at == std::string::npos) break;
      size_t end = list.find(' ', at);
      names.push_back(list.substr(at, end - at));
      list = end == std::string::npos ? std::string() : list.substr(end);
    }
    for (const std::string& n : names) {
      const TPropInfo* p = GetPropInfo(probe.get(), FromUtf8(n));
      // ASSERT returns from the whole test, so a name that is not published stops the remaining
      // families too.
      ASSERT_NE(p, nullptr) << n << " is not published";
      // What a fresh object holds is what it does not write.
      if (p->HasDefault() && p->IsStored(probe.get())) {
        EXPECT_TRUE(p->IsDefaultValue(probe.get())) << n << " of a new object is not its default";
      }
      // Value precedence: the family's own, then the shared one, then a handler of the event's
      // type, then a helper reference for component properties, then AutoValue.
      std::string v;
      if (auto it = f.Values.find(n); it != f.Values.end())
        v = it->second;
      else if (auto c = kCommonValues.find(n); c != kCommonValues.end())
        v = c->second;
      else if (p->Kind() == tkMethod) {
        // The handler is found by the event's method type, so a property whose type has no handler
        // in the table fails here.
        auto h = handlers.find(std::type_index(*p->PropType().MethodType));
        ASSERT_NE(h, handlers.end()) << "no handler for " << n;
        v = h->second;
      } else if (p->Kind() == tkClass && p->PropType().ClassType->InheritsFrom(TComponent::StaticClass()))
        v = ReferenceTo(p->PropType().ClassType);
      else
        v = AutoValue(*p);
      // "!v": v, unless that is the default (then it follows from another
      // property of the list, such as a colour of its own).
      if (v.empty()) continue;  // listed, but not written (it follows from others)
      if (v[0] == '!') {
        v.erase(0, 1);
        // When the named value equals the enumeration's default, the writer would leave the line
        // out, so it is not put in the text either; the property then holds its value through
        // another listed one.
        if (p->Kind() == tkEnumeration && p->HasDefault() &&
            GetEnumValue(p->PropType().EnumType, FromUtf8(v)) == p->Default())
          continue;
      }
      // Inner lines of a list follow as "\n  item", indented from the property.
      for (size_t at = 0; (at = v.find("\n  ", at)) != std::string::npos; at += in.size() + 3) v.insert(at + 1, in);
      if (v[0] == '.') {
        // Further lines of the same sub-object follow as "\n.Name = value".
        for (size_t at; (at = v.find("\n.")) != std::string::npos;) v.replace(at, 2, "\n" + in + n + ".");
        // The first sub-object line has no leading dot to replace, so the property name is joined
        // to it here, giving "Font.Charset = ...".
        body += in + n + v + "\n";
      } else {
        body += in + n + " = " + v + "\n";
      }
    }
    // Targets for every reference ReferenceTo or a family value can name: an image list, a popup
    // menu, an action inside a list, and an edit.
    const std::string helpers =
        "  object Images1: TImageList\n  end\n"
        "  object Menu1: TPopupMenu\n  end\n"
        "  object Actions1: TActionList\n    object Action1: TAction\n    end\n  end\n"
        "  object Edit1: TEdit\n  end\n";
    std::string text;
    // As the root, the probe is the form object itself and the helpers follow its properties.
    // Otherwise the probe sits after the helpers, either directly or inside a wrapper of the class
    // in Where.
    if (where == "^")
      text = "object Probe1: TPublishedForm\n" + body + helpers + "end\n";
    else if (where.empty())
      text =
          "object Form1: TPublishedForm\n" + helpers + "  object Probe1: " + f.ClassName + "\n" + body + "  end\nend\n";
    else
      text = "object Form1: TPublishedForm\n" + helpers + "  object Wrap1: " + where +
             "\n    object Probe1: " + f.ClassName + "\n" + body + "    end\n  end\nend\n";
    auto form = std::make_unique<TPublishedForm>(nullptr);
    try {
      TextToComponent(text, form.get());
    } catch (const Exception& e) {
      // A read failure is reported with the full text and the family is skipped, since there is
      // nothing to write back.
      ADD_FAILURE() << ToUtf8(e.Message()) << "\n" << text;
      continue;
    }
    const std::string back = ComponentToText(form.get());
    // Only the probe's own property lines are compared, in sorted order, so reordering by the
    // writer does not count as a difference.
    std::vector<std::string> read = ObjectLines(text, "Probe1"), written = ObjectLines(back, "Probe1");
    // Bounds are removed from both sides for a sheet, since its page control sets them.
    if (where == "TPageControl") {
      // A sheet's bounds are its page control's to give.
      auto placed = [](const std::string& l) {
        return l.find(" Left = ") != std::string::npos || l.find(" Top = ") != std::string::npos ||
               l.find(" Width = ") != std::string::npos || l.find(" Height = ") != std::string::npos;
      };
      std::erase_if(read, placed);
      std::erase_if(written, placed);
    }
    std::vector<std::string> lost, added;
    // lost holds lines that were read but not written; added holds lines the writer produced that
    // the text never had.
    std::set_difference(read.begin(), read.end(), written.begin(), written.end(), std::back_inserter(lost));
    std::set_difference(written.begin(), written.end(), read.begin(), read.end(), std::back_inserter(added));
    EXPECT_TRUE(lost.empty() && added.empty())
        << "lost: " << ::testing::PrintToString(lost) << "\nadded: " << ::testing::PrintToString(added);
    auto again = std::make_unique<TPublishedForm>(nullptr);
    // A second read and write of the output must reproduce it exactly.
    TextToComponent(back, again.get());
    EXPECT_EQ(ComponentToText(again.get()), back);
  }
}

// Where the host has the machinery, what a form file gives acts as on the
// platform: size constraints, action links, cue text, border widths and
// scrolling.
const char* const kActing =
    "object Form1: TPublishedForm\n"
    "  Width = 400\n"
    "  Height = 300\n"
    "  BorderWidth = 8\n"
    "  Constraints.MaxHeight = 320\n"
    "  Constraints.MinWidth = 300\n"
    "  object Button1: TButton\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    Action = Action1\n"
    "    Constraints.MaxWidth = 50\n"
    "    Constraints.MinHeight = 30\n"
    "    TabOrder = 0\n"
    "  end\n"
    "  object Edit1: TEdit\n"
    "    Left = 8\n"
    "    Top = 48\n"
    "    Width = 150\n"
    "    Height = 21\n"
    "    TabOrder = 1\n"
    "    TextHint = 'Search here'\n"
    "  end\n"
    "  object Combo1: TComboBox\n"
    "    Left = 8\n"
    "    Top = 80\n"
    "    Width = 150\n"
    "    Height = 21\n"
    "    Style = csDropDownList\n"
    "    TabOrder = 2\n"
    "    TextHint = 'Pick one'\n"
    "  end\n"
    "  object Actions1: TActionList\n"
    "    object Action1: TAction\n"
    "      Caption = 'Save'\n"
    "      Hint = 'Saves the file'\n"
    "      OnExecute = GotNotify\n"
    "    end\n"
    "  end\n"
    "  object Menu1: TPopupMenu\n"
    "    object Item1: TMenuItem\n"
    "      Action = Action1\n"
    "    end\n"
    "  end\n"
    "end\n";

// Pixels of a window's client area that are not the window colour, inside
// its edges.
int Ink(TWinControl* c, int right = 0) {
  // Captures the window's client area; clWindow is converted below to the capture's byte order,
  // swapping its low and third bytes.
  TScreenImage img = CaptureWindow(c->Handle(), true);
  const uint32_t paper = uint32_t(ColorToRGB(clWindow));
  const uint32_t bg = ((paper & 0xFF) << 16) | (paper & 0xFF00) | ((paper >> 16) & 0xFF);
  int n = 0;
  // A two-pixel margin on every side is left out, along with `right` extra columns at the right,
  // such as a combo box's arrow.
  for (int y = 2; y < img.Height - 2; ++y)
    for (int x = 2; x < img.Width - 2 - right; ++x) n += (img.Pixel(x, y) & 0xFFFFFF) != bg;
  return n;
}

TEST_F(Platform_DesignerFormFile, ConstraintsActionsCueTextBorderWidthAndScrollingActAsRead) {
  RegisterClasses({TPublishedForm::StaticClass(), TButton::StaticClass(), TEdit::StaticClass(),
                   TComboBox::StaticClass(), TActionList::StaticClass(), TAction::StaticClass(),
                   TPopupMenu::StaticClass(), TMenuItem::StaticClass()});
  auto form = std::make_unique<TPublishedForm>(nullptr);
  TextToComponent(kActing, form.get());
  auto* button = dynamic_cast<TButton*>(form->FindComponent(u"Button1"));
  auto* edit = dynamic_cast<TEdit*>(form->FindComponent(u"Edit1"));
  auto* combo = dynamic_cast<TComboBox*>(form->FindComponent(u"Combo1"));
  auto* action = dynamic_cast<TAction*>(form->FindComponent(u"Action1"));
  auto* item = dynamic_cast<TMenuItem*>(form->FindComponent(u"Item1"));
  ASSERT_TRUE(button && edit && combo && action && item);

  // Constraints: on reading, on later sizing, and for sizing by the system.
  EXPECT_EQ(button->Width(), 50);
  EXPECT_EQ(button->Height(), 30);
  // Asking for 100 x 500 gives 300 x 320, held by MinWidth and MaxHeight.
  form->SetBounds(0, 0, 100, 500);
  EXPECT_EQ(form->Width(), 300);
  EXPECT_EQ(form->Height(), 320);
  MINMAXINFO mmi{};
  mmi.ptMaxTrackSize = TPoint(5000, 5000);
  mmi.ptMaxSize = TPoint(5000, 5000);
  // The system asks the window for its sizing limits this way. MinWidth raises the minimum track
  // width, MaxHeight caps the track height, and the max track width stays 5000 because no MaxWidth
  // is set.
  SendMessageW(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_GE(mmi.ptMinTrackSize.X, 300);
  EXPECT_EQ(mmi.ptMaxTrackSize.Y, 320);
  EXPECT_EQ(mmi.ptMaxTrackSize.X, 5000);

  // The action's caption and hint go to the button and the menu item, a
  // click on either runs it, and its state follows.
  EXPECT_EQ(button->Caption(), u"Save");
  EXPECT_EQ(button->Hint(), u"Saves the file");
  EXPECT_EQ(item->Caption(), u"Save");
  // Each click runs Action1, whose OnExecute is GotNotify, so two clicks leave Notified at 2.
  button->Click();
  item->Click();
  EXPECT_EQ(form->Notified, 2);
  // What the action gives is the action's to store.
  const std::string written = ComponentToText(form.get());
  // Caption, Hint and OnClick on the linked objects come from the action and must not be written
  // on them.
  for (const char* object : {"Button1", "Item1"})
    for (const std::string& line : ObjectLines(written, object))
      EXPECT_TRUE(line.find("Caption") == std::string::npos && line.find("Hint") == std::string::npos &&
                  line.find("OnClick") == std::string::npos)
          << object << ": " << line;
  action->SetEnabled(false);
  EXPECT_FALSE(button->Enabled());
  EXPECT_FALSE(item->Enabled());
  // Re-enabled so that the button can take the focus when the form is shown further down.
  action->SetEnabled(true);

  // The border width narrows the form's client area on every side.
  TForm plain(nullptr);
  plain.SetBounds(0, 0, 400, 300);
  form->SetBounds(0, 0, 400, 300);
  // The only difference between the two forms at the same outer size is BorderWidth 8, so each
  // axis loses 2 × 8 = 16 pixels.
  EXPECT_EQ(plain.ClientWidth() - form->ClientWidth(), 16);
  EXPECT_EQ(plain.ClientHeight() - form->ClientHeight(), 16);

  // The band lies inside the frame: a window of the same size has the same
  // caption, buttons and frame with a border as without, pixel for pixel,
  // on every border style that has a caption; and the client size a file
  // gives is the one shown, and the one read again from what is written.
  for (const char* style : {"bsSizeable", "bsSingle", "bsDialog", "bsToolWindow"}) {
    SCOPED_TRACE(style);
    TScreenImage strips[2];
    for (int border : {0, 4}) {
      // The client size shrinks by the border on each side: border 0 gives 328 × 188 and border 4
      // gives 320 × 180. Client plus border is then 328 × 188 in both cases, so both windows have
      // the same outer size.
      const int cw = 320 + 2 * (4 - border), ch = 180 + 2 * (4 - border);
      const std::string text = std::string("object Form1: TPublishedForm\n  Left = 30\n  Top = 30\n  BorderStyle = ") +
                               style + "\n  BorderWidth = " + std::to_string(border) +
                               "\n  Caption = 'Bordered'\n  ClientHeight = " + std::to_string(ch) +
                               "\n  ClientWidth = " + std::to_string(cw) + "\n  Position = poDesigned\nend\n";
      auto shown = std::make_unique<TPublishedForm>(nullptr);
      TextToComponent(text, shown.get());
      EXPECT_EQ(shown->ClientWidth(), cw);
      // Checked on reading, again after showing, and again after a write and a fresh read, so the
      // client size holds at every stage.
      EXPECT_EQ(shown->ClientHeight(), ch);
      shown->Show();
      Application->ProcessMessages();
      EXPECT_EQ(shown->ClientWidth(), cw);
      EXPECT_EQ(shown->ClientHeight(), ch);
      auto again = std::make_unique<TPublishedForm>(nullptr);
      TextToComponent(ComponentToText(shown.get()), again.get());
      EXPECT_EQ(again->ClientWidth(), cw);
      EXPECT_EQ(again->ClientHeight(), ch);
      // The strip above the client area, and on either side the frame.
      const TPoint origin = shown->ClientToScreen(TPoint(0, 0));
      RECT wr;
      GetWindowRect(shown->Handle(), &wr);
      // top is the height of the caption and frame above the band, and side is the frame width,
      // both measured without the border band.
      const int top = origin.Y - wr.Top - border, side = origin.X - wr.Left - border;
      // A point halfway down that top strip must hit-test as caption; the band must not have moved
      // the caption area.
      EXPECT_EQ(SendMessageW(shown->Handle(), WM_NCHITTEST, 0, MAKELPARAM(wr.Left + 40, wr.Top + top / 2)), HTCAPTION);
      TScreenImage whole = CaptureWindow(shown->Handle());
      // Each strip collects the rows above the client area and, for every lower row, four frame
      // columns: the outer and inner edge on each side.
      TScreenImage& strip = strips[border ? 1 : 0];
      strip.Width = whole.Width;
      strip.Height = top;
      for (int y = 0; y < top; ++y)
        for (int x = 0; x < whole.Width; ++x) strip.Pixels.push_back(whole.Pixel(x, y));
      for (int y = top; y < whole.Height; ++y)
        for (int x : {0, side - 1, whole.Width - side, whole.Width - 1}) strip.Pixels.push_back(whole.Pixel(x, y));
      // The band itself is the form's colour.
      if (border) {
        const uint32_t face = uint32_t(ColorToRGB(shown->Color()));
        // A point one pixel inside the band, on the left, must have the form's colour in the
        // capture's byte order.
        EXPECT_EQ(whole.Pixel(side + 1, top + 90) & 0xFFFFFF,
                  ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF));
      }
    }
    ASSERT_EQ(strips[0].Width, strips[1].Width);
    ASSERT_EQ(strips[0].Height, strips[1].Height);
    // The strip must be more than 10 rows tall, so the comparison covers a real caption.
    EXPECT_GT(strips[0].Height, 10);
    // Equal pixels show that the window's caption and frame are the same with a four-pixel band as
    // without one.
    EXPECT_TRUE(strips[0].Pixels == strips[1].Pixels) << "the caption or frame differs with a border";
  }

  // A control beyond the client area brings up the scroll bar that moves it
  // in; without AutoScroll it stays where it was put.
  auto* far = new TButton(&plain);
  far->SetParent(&plain);
  // Placed at a top of 500, below plain's client area, so a vertical bar is needed but not a
  // horizontal one.
  far->SetBounds(10, 500, 80, 25);
  plain.Show();
  // Re-reads the live window style on every call, so each check sees the effect of the message
  // just sent.
  auto style = [&] { return DWORD(GetWindowLongW(plain.Handle(), GWL_STYLE)); };
  EXPECT_TRUE(style() & WS_VSCROLL);
  EXPECT_FALSE(style() & WS_HSCROLL);
  SendMessageW(plain.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  // Scrolling to the bottom brings the button's lower edge to the client bottom.
  EXPECT_EQ(far->Top() + far->Height(), plain.ClientHeight());
  SendMessageW(plain.Handle(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(far->Top(), 500);
  SendMessageW(plain.Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  // A page down moves the contents by one client height, so the top becomes 500 minus that height.
  EXPECT_EQ(far->Top(), 500 - plain.ClientHeight());
  plain.SetAutoScroll(false);
  EXPECT_FALSE(style() & WS_VSCROLL);
  // Turning AutoScroll off removes the bar and puts the button back at its unscrolled top.
  EXPECT_EQ(far->Top(), 500);
  plain.Hide();

  // Cue text shows while the edit is empty and unfocused, and in a list
  // combo box while nothing is chosen.
  form->Show();
  Application->ProcessMessages();
  // The button has TabOrder 0, so it takes the focus on showing and leaves the edit unfocused,
  // with its cue showing.
  ASSERT_TRUE(button->Focused());
  Char cue[32] = {};
  // The edit's own cue banner is read back through the window to confirm the TextHint reached the
  // window itself.
  SendMessageW(edit->Handle(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 32);
  EXPECT_EQ(String(cue), u"Search here");
  // The combo box's drop-down arrow is about one scroll-bar width wide, and is left out so that
  // only text counts as ink.
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  const int cueInk = Ink(edit);
  EXPECT_GT(cueInk, 100);
  EXPECT_GT(Ink(combo, arrow), 100);
  edit->SetFocus();
  Application->ProcessMessages();
  // Once the edit is focused and still empty, the cue disappears; the small allowance leaves room
  // for pixels that are not the cue.
  EXPECT_LT(Ink(edit), 20);
  edit->SetText(u"x");
  button->SetFocus();
  Application->ProcessMessages();
  const int typed = Ink(edit);
  EXPECT_GT(typed, 0);
  // A single typed character draws far less than the cue, so typed text shows instead of the hint.
  EXPECT_LT(typed, cueInk / 2);
  combo->SetTextHint(String());
  Application->ProcessMessages();
  // With the hint cleared and nothing chosen in the list-style combo box, no text is drawn at all.
  EXPECT_EQ(Ink(combo, arrow), 0);
}

}  // namespace

}  // namespace t_designer_form_file_test
