/*
 * Builds the designer palette as named groups of component classes, plus a separate list of
 * classes kept out of any group, and registers or unregisters every one of them in the class
 * registry. QnPaletteGroups and QnFormFileClasses each build their vector once, on first call, and
 * hand out a reference to it. AllNamedClasses joins the two into one sequence. InitQnPalette and
 * DoneQnPalette walk that sequence. RegisterPaletteUnits passes both routines to RegisterUnit
 * under the unit name "uQnPalette".
 */
#include "design/uQnPalette.h"

#include "graphics/raster/Pix32_Image_qn.h"
#include "graphics/raster/Pix32_RangeBars_qn.h"
#include "platform/rtl/Units.h"
#include "skin/controls/uQnHLSTrackBar.h"
#include "skin/controls/uQuarnBoxCtrls.h"
#include "skin/controls/uQuarnBoxCtrls_ComboBox.h"
#include "skin/controls/uQuarnBoxCtrls_ListBox.h"
#include "skin/controls/uQuarnButton.h"
#include "skin/controls/uQuarnCheckBox.h"
#include "skin/controls/uQuarnEdit.h"
#include "skin/controls/uQuarnEditTips.h"
#include "skin/controls/uQuarnExpandBox.h"
#include "skin/controls/uQuarnHtmlLabel.h"
#include "skin/controls/uQuarnLabel.h"
#include "skin/controls/uQuarnListView.h"
#include "skin/controls/uQuarnMemo.h"
#include "skin/controls/uQuarnPanel.h"
#include "skin/controls/uQuarnPasswordEdit.h"
#include "skin/controls/uQuarnProgressBar.h"
#include "skin/controls/uQuarnRadioBox.h"
#include "skin/controls/uQuarnScrollBar.h"
#include "skin/controls/uQuarnScrollBox.h"
#include "skin/controls/uQuarnSearchEdit.h"
#include "skin/controls/uQuarnSizeGrip.h"
#include "skin/controls/uQuarnSpinEdit.h"
#include "skin/controls/uQuarnSplitter.h"
#include "skin/controls/uQuarnTabs.h"
#include "skin/controls/uQuarnTips.h"
#include "skin/extended/uQnLikeMenuDlg.h"
#include "skin/extended/uQnQQAlign.h"
#include "skin/extended/uQnTrayIcon.h"
#include "skin/extended/uQuarnAlphaForm.h"
#include "skin/extended/uQuarnAnimation.h"
#include "skin/extended/uQuarnCalendar.h"
#include "skin/extended/uQuarnCalloutPanel.h"
#include "skin/extended/uQuarnCircleProgress.h"
#include "skin/extended/uQuarnCircleShape.h"
#include "skin/extended/uQuarnColorButton.h"
#include "skin/extended/uQuarnCornerButton.h"
#include "skin/extended/uQuarnCountBar.h"
#include "skin/extended/uQuarnDatetimePicker.h"
#include "skin/extended/uQuarnDragFile.h"
#include "skin/extended/uQuarnHint.h"
#include "skin/extended/uQuarnIconButtonList.h"
#include "skin/extended/uQuarnImageSlider.h"
#include "skin/extended/uQuarnLine.h"
#include "skin/extended/uQuarnMarker.h"
#include "skin/extended/uQuarnMessageBox.h"
#include "skin/extended/uQuarnNCMessage.h"
#include "skin/extended/uQuarnPng.h"
#include "skin/extended/uQuarnPopupMessage.h"
#include "skin/extended/uQuarnScrollMsgBar.h"
#include "skin/extended/uQuarnShape.h"
#include "skin/extended/uQuarnSpeedometer.h"
#include "skin/extended/uQuarnSwitchButton.h"
#include "skin/extended/uQuarnTabset.h"
#include "skin/extended/uQuarnTagsBox.h"
#include "skin/extended/uQuarnToolbar.h"
#include "skin/forms/uQnFormBorder.h"
#include "skin/forms/uQuarnForm.h"
#include "skin/forms/uQuarnMenu.h"
#include "skin/forms/uQuarnNCCtrlBase.h"
#include "skin/foundation/uQuarnIntf.h"
#include "treeview/LazyTrees_qn_DrawTree.h"
#include "treeview/LazyTrees_qn_StringTree.h"
#include "treeview/uQuarnLazyTree.h"
#include "xml/PlainXml_qn.h"
#include "xml/uQuarnRes.h"

namespace qn {

namespace {

// Expands the type pack into one StaticClass() call per type, so the vector keeps the types in the
// order they are written. For example, Classes<A, B>() gives {A::StaticClass(), B::StaticClass()},
// and an empty pack gives an empty vector.
template <class... T>
std::vector<TComponentClass> Classes() {
  return {T::StaticClass()...};
}

// Every class of both lists, each once, in list order.
std::vector<TComponentClass> AllNamedClasses() {
  // Builds a fresh vector on every call. The two lists behind it are statics created on first use,
  // so nothing has to be set up before this runs.
  std::vector<TComponentClass> all;
  // Groups are taken in declaration order, and each group's classes in their own order. The whole
  // palette therefore comes before the extra list.
  for (const TQnPaletteGroup& g : QnPaletteGroups()) all.insert(all.end(), g.Classes.begin(), g.Classes.end());
  const auto& extra = QnFormFileClasses();
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

void InitQnPalette() {
  // Registers in the same order that AllNamedClasses produces.
  for (TComponentClass c : AllNamedClasses()) RegisterClass(c);
}

// Form files of a later initialisation find the classes again; until then a
// name of the finalized library finds nothing.
void DoneQnPalette() {
  // Walks the same sequence as InitQnPalette, in the same order rather than reversed, so every
  // class registered there is removed here.
  for (TComponentClass c : AllNamedClasses()) UnRegisterClass(c);
}

}  // namespace

const std::vector<TQnPaletteGroup>& QnPaletteGroups() {
  // A function-local static is initialised only once, on the first call, and C++11 makes that
  // initialisation thread-safe. The returned reference stays valid until static destruction. Group
  // titles are UTF-16 literals, and a group may hold a single class.
  static const std::vector<TQnPaletteGroup> groups = {
      {u"Form skinning", Classes<TQuarnForm, TQnFormLayerBorder>()},
      {u"Title bar", Classes<TQuarnNCButton, TQuarnSystemButton, TQuarnNCLabel, TQuarnNCImage, TQuarnNCMessage,
                             TQuarnPopupMessage>()},
      {u"Alpha form", Classes<TQuarnAlphaForm>()},
      {u"Buttons", Classes<TQuarnImageButton, TQuarnButton, TQuarnToolbar, TQuarnToolButton, TQuarnAnimateButton,
                           TQnURLButton, TQuarnColorButton, TQuarnSwitchButton, TQuarnCornerButton>()},
      {u"Edits and pickers", Classes<TQuarnEdit, TQuarnPasswordEdit, TQuarnSearchEdit, TQuarnSpinEdit,
                                     TQuarnDatetimePicker, TQuarnCalendar>()},
      {u"Labels and tips", Classes<TQuarnLabel, TQuarnHtmlLabel, TQuarnTips, TQuarnHint, TQuarnScrollMsgBar>()},
      {u"Panels and shapes", Classes<TQuarnPanel, TQuarnBorderPanel, TQuarnLine, TQuarnSplitter, TQuarnSizeGrip,
                                     TQuarnAnimation, TQuarnShape, TQuarnCalloutPanel, TQuarnTagsBox>()},
      {u"Page control", Classes<TQuarnPageControl>()},
      {u"Tray icon", Classes<TQnTrayIcon>()},
      {u"Colour track bar", Classes<TQnHLSTrackBar>()},
      {u"Lists and boxes", Classes<TQuarnIconButtonList, TQuarnCountBar, TQuarnTabset, TQuarnListBox, TQuarnComboBox,
                                   TQuarnColorComboBox, TQuarnGroupBox, TQuarnExpandBox>()},
      {u"Check and radio boxes", Classes<TQuarnCheckBox, TQuarnRadioBox>()},
      {u"Memos", Classes<TQuarnMemo, TQuarnMemoEx>()},
      {u"Menu", Classes<TQuarnMenu>()},
      {u"Progress", Classes<TQuarnProgressBar, TQuarnCircleProgress, TQuarnSpeedometer>()},
      {u"Scrolling", Classes<TQuarnScrollBar, TQuarnScrollBox>()},
      {u"Skin resources", Classes<TQuarnRes>()},
      {u"Dialogs and files", Classes<TQuarnMessageBoxStyle, TQnLikeMenuDlg, TQuarnPng, TQuarnDragFile>()},
      {u"Alignment and markers", Classes<TQnQQAlign, TQuarnCircleMarker, TQuarnCircleShape>()},
      {u"Lists and trees", Classes<TQuarnListView, TQuarnLazyStringTree, TQuarnLazyDrawTree>()},
      {u"Images", Classes<TQuarnImageList, TQuarnImageSlider>()},
  };
  // Callers get the shared vector by const reference, so they cannot add or remove groups after
  // construction.
  return groups;
}

const std::vector<TComponentClass>& QnFormFileClasses() {
  // These classes are registered together with the grouped ones but appear in no palette group.
  // Because the list is a static like the groups, repeated calls return the same vector and never
  // rebuild it.
  static const std::vector<TComponentClass> classes =
      Classes<TQuarnTabSheet, TQuarnEditTips, TLazyStringTree_qn, TLazyDrawTree_qn, TPaintBox32, TImage32, TImgView32,
              TBitmap32List, TRangeBar, TGaugeBar, TPlainXml, TsdXmlCanonicalizer, TsdBinaryXml>();
  return classes;
}

// Only the two routines and the unit name reach RegisterUnit here. Nothing is registered in the
// class registry until InitQnPalette itself runs.
void RegisterPaletteUnits() { RegisterUnit({"uQnPalette", {"Classes"}, InitQnPalette, DoneQnPalette}); }

}  // namespace qn
