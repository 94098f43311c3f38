#include "design/uQnReg.h"

#include <memory>

#include "design/frmAboutQuarn.h"
#include "design/frmQuarnResManager.h"
#include "design/uQnPalette.h"
#include "platform/ide/DesignPackage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Registry.h"
#include "skin/controls/uQuarnTabs.h"
#include "skin/extended/uQuarnToolbar.h"
#include "skin/foundation/uQnComm_Install.h"
#include "skin/foundation/uQuarnIntf.h"
#include "skin/foundation/uQuarnResManager.h"

namespace qn {

namespace {

struct TQnRegState {
  Integer InitCount = 0;
  String InstallFolder;
};

TQnRegState& RegState() {
  static TQnRegState s;
  return s;
}

bool HoldsMarker(const String& Folder) {
  return !Folder.empty() && FileExists(IncludeTrailingPathDelimiter(Folder) + kAboutQuarnDfm);
}

// The folder of the package's own module, or the current one when the
// host names no module. A name cut at the buffer's end names no real
// folder, so it counts as none.
String ModuleFolder() {
  constexpr DWORD kMaxName = 260;
  Char name[kMaxName + 1] = {};
  const DWORD n = GetModuleFileNameW(DesignPackageInstance(), name, kMaxName + 1);
  String folder;
  if (n > 0 && n <= kMaxName) folder = ExtractFileDir(String(name, n));
  if (folder.empty()) folder = GetCurrentDir();
  return Trim(IncludeTrailingPathDelimiter(Trim(folder)));
}

// Step 1 of Register: makes sure the run-time code finds the install
// folder, writing it only when the registered one lost its files.
void RecordInstallFolder() {
  TQnRegState& s = RegState();
  const String registered = GetQuarnInstallPath();
  if (HoldsMarker(registered)) {
    s.InstallFolder = IncludeTrailingPathDelimiter(registered);
    return;
  }
  s.InstallFolder.clear();
  const String folder = ModuleFolder();
  if (!HoldsMarker(folder)) return;
  auto reg = std::make_unique<TRegistry>();
  reg->SetRootKey(HKEY_CURRENT_USER);
  if (!reg->OpenKey(kQuarnRegKey, true)) throw ERegistryException(kQuarnRegOpenFailed);
  reg->WriteString(Format(u"Path%.0f", {21.0}), folder);
  reg->CloseKey();
  s.InstallFolder = folder;
}

}  // namespace

String QnRegResString(Integer Id) {
  switch (Id) {
    case SNewPage: return u"New page";
    case SDeletePage: return u"Delete page";
    default: throw EArgumentException(u"No resource string " + IntToStr(Id));
  }
}

// ---------------------------------------------------------------------------
// TQuarnPageControlEditor

Integer TQuarnPageControlEditor::GetVerbCount() { return 2; }

String TQuarnPageControlEditor::GetVerb(Integer Index) {
  switch (Index) {
    case 0: return QnRegResString(SNewPage);
    case 1: return QnRegResString(SDeletePage);
    default: return String();
  }
}

void TQuarnPageControlEditor::ExecuteVerb(Integer Index) {
  if (Index != 0 && Index != 1) return;
  TComponent* c = Component();
  TPageControl* target = dynamic_cast<TQuarnPageControl*>(c);
  if (!target) {
    if (auto* sheet = dynamic_cast<TQuarnTabSheet*>(c)) target = sheet->PageControl();
  }
  // A sheet on its own (or a component gone) has no page control to add
  // to or delete from.
  if (!target) return;
  IDesigner* designer = Designer();
  if (Index == 0) {
    TComponent* owner = designer ? designer->Root() : target->Owner();
    auto* sheet = new TQuarnTabSheet(owner);
    try {
      sheet->SetParent(target);
      sheet->SetPageControl(target);
      const String base = TQuarnTabSheet::StaticClass()->ClassName();
      String name;
      if (designer) name = designer->UniqueName(base);
      else if (owner) {
        // Without a designer the owner's own names decide.
        const String stem = base.size() > 1 && base[0] == u'T' ? base.substr(1) : base;
        for (Integer i = 1;; ++i)
          if (!owner->FindComponent(name = stem + IntToStr(i))) break;
      }
      sheet->SetName(name);
      sheet->SetCaption(name);
    } catch (...) {
      delete sheet;
      throw;
    }
  } else if (TTabSheet* page = target->ActivePage()) {
    page->SetPageControl(nullptr);
    delete page;
  }
  if (designer) designer->Modified();
}

// ---------------------------------------------------------------------------
// TQuarnToolbarEditor

Integer TQuarnToolbarEditor::GetVerbCount() { return 1; }

String TQuarnToolbarEditor::GetVerb(Integer) { return u"&Items Editor..."; }

void TQuarnToolbarEditor::ExecuteVerb(Integer) {
  auto* bar = dynamic_cast<TQuarnToolbar*>(Component());
  if (!bar) return;
  ShowCollectionEditorClass(Designer(), TCollectionEditor::StaticClass(), bar, bar->Items(), u"Items",
                            TColOptions{coAdd, coDelete, coMove});
}

// ---------------------------------------------------------------------------
// Register

void Register() {
  RecordInstallFolder();

  const String page = kQuarnPalettePage;
  const std::vector<TQnPaletteGroup>& groups = QnPaletteGroups();
  for (size_t i = 0; i < kQnPaletteGroupsBeforeEditors; ++i) RegisterComponents(page, groups[i].Classes);

  RegisterClass(TQuarnTabSheet::StaticClass());

  RegisterComponentEditor(TQuarnToolbar::StaticClass(), TQuarnToolbarEditor::StaticClass());
  RegisterComponentEditor(TQuarnPageControl::StaticClass(), TQuarnPageControlEditor::StaticClass());
  RegisterComponentEditor(TQuarnTabSheet::StaticClass(), TQuarnPageControlEditor::StaticClass());

  RegisterPropertyEditor(TypeRefOf<TQnAboutInfo>(), nullptr, u"About", TQnAboutBoxProperty::StaticClass());
  // Image ids are plain strings told apart only by their type name; an
  // empty property name gives every one of them (Image, HotImage,
  // CloseImage, ...) the image manager's "...".
  RegisterPropertyEditor(TTypeRef(tkUString, u"TQnResID"), nullptr, u"", TQnResManagerProperty::StaticClass());

  for (size_t i = kQnPaletteGroupsBeforeEditors; i < groups.size(); ++i) RegisterComponents(page, groups[i].Classes);
}

String QnRegInstallFolder() { return RegState().InstallFolder; }

void InitQnRegUnit() { ++RegState().InitCount; }

void FinalQnRegUnit() {
  TQnRegState& s = RegState();
  if (s.InitCount == 0 || --s.InitCount > 0) return;
  s.InstallFolder.clear();
}

}  // namespace qn
