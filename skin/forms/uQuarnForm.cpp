/*
 * Implements the form hook base and the two process-wide registries. A hook component sends each
 * of its form's messages through NewWndProc to OldWndProc, which hands it to the next procedure in
 * the form's hook chain. Each registry is created on its first Obj call and freed by
 * DoneQuarnForm. Each registry subscribes to free notifications from its members, so a destroyed
 * control, form or form skin drops out of its list.
 */
#include "skin/forms/uQuarnForm.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace qn {

// ---------------------------------------------------------------------------
// TQnHookWindowProc

TQnHookWindowProc::TQnHookWindowProc(TComponent* AOwner) : TComponent(AOwner) {
  auto* form = dynamic_cast<TForm*>(AOwner);
  // Nothing is hooked when the owner is not a TForm or either component is in design mode. FHook
  // then stays null, so OldWndProc and Unhook do nothing.
  if (!form || ComponentState().Contains(csDesigning) || AOwner->ComponentState().Contains(csDesigning)) return;
  FDestForm = form;
  // The lambda captures this, so the hook has to be removed before the object goes away; the
  // destructor does this through Unhook.
  FHook = HookWindowProc(form, [this](TMessage& m) { NewWndProc(m); });
}

TQnHookWindowProc::~TQnHookWindowProc() { Unhook(); }

void TQnHookWindowProc::NewWndProc(TMessage& Message) { OldWndProc(Message); }

void TQnHookWindowProc::OldWndProc(TMessage& Message) {
  if (FHook) FHook->CallNext(Message);
}

void TQnHookWindowProc::Unhook() {
  if (FHook) FHook->Remove();
}

// ---------------------------------------------------------------------------
// Registries

namespace {
TQnWinControlHelper* GWinControls = nullptr;
TQnFormSkinHelper* GFormSkins = nullptr;
}  // namespace

TQnWinControlHelper::~TQnWinControlHelper() {
  for (TWinControl* c : FList) RemoveFreeNotification(c);
}

void TQnWinControlHelper::Add(TWinControl* Control) {
  // The set rejects a second Add of the same control, so the list entry and the free notification
  // are made only once.
  if (!Control || !FMembers.insert(Control).second) return;
  FList.push_back(Control);
  FreeNotification(Control);
}

bool TQnWinControlHelper::Drop(TComponent* Control) {
  if (!FMembers.erase(Control)) return false;
  auto it = std::find(FList.rbegin(), FList.rend(), Control);
  // std::next(it).base() turns the reverse iterator into the forward one on the same element: for
  // [a, b, c] with it on c, it gives end() - 1.
  if (it != FList.rend()) FList.erase(std::next(it).base());
  return true;
}

void TQnWinControlHelper::Remove(TWinControl* Control) {
  if (Drop(Control)) RemoveFreeNotification(Control);
}

TWinControl* TQnWinControlHelper::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FList[size_t(Index)];
}

Integer TQnWinControlHelper::IndexOf(TWinControl* Control) const {
  auto it = std::find(FList.begin(), FList.end(), Control);
  return it == FList.end() ? -1 : Integer(it - FList.begin());
}

void TQnWinControlHelper::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Only the entry is dropped here; unlike Remove, no RemoveFreeNotification is made for the
  // component being destroyed.
  if (Operation == opRemove) Drop(AComponent);
}

TQnWinControlHelper* TQnWinControlHelperObj() {
  if (!GWinControls) GWinControls = new TQnWinControlHelper();
  return GWinControls;
}

TQnFormSkinHelper::~TQnFormSkinHelper() {
  for (const auto& e : FList) {
    RemoveFreeNotification(e.Form);
    if (e.SkinForm) RemoveFreeNotification(e.SkinForm);
  }
}

const TFormSkinHelperDataRec& TQnFormSkinHelper::Items(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FList[size_t(Index)];
}

void TQnFormSkinHelper::Add(TCustomForm* Form, TComponent* SkinForm) {
  if (!Form) return;
  // Any earlier entry of this skin is dropped first; with a null SkinForm, Remove does nothing, so
  // such entries are never replaced.
  Remove(SkinForm);
  FList.push_back({Form, SkinForm});
  FreeNotification(Form);
  if (SkinForm) FreeNotification(SkinForm);
}

void TQnFormSkinHelper::Remove(TComponent* SkinForm) {
  if (!SkinForm) return;
  std::erase_if(FList, [&](const TFormSkinHelperDataRec& e) { return e.SkinForm == SkinForm; });
}

Integer TQnFormSkinHelper::IndexOfForm(TCustomForm* Form) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].Form == Form) return Integer(i);
  return -1;
}

void TQnFormSkinHelper::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  std::erase_if(FList, [&](const TFormSkinHelperDataRec& e) {
    // An entry goes when either of its two components is the one being destroyed.
    return static_cast<TComponent*>(e.Form) == AComponent || e.SkinForm == AComponent;
  });
}

TQnFormSkinHelper* TQnFormSkinHelperObj() {
  if (!GFormSkins) GFormSkins = new TQnFormSkinHelper();
  return GFormSkins;
}

// A later Obj call after this makes a fresh, empty registry.
void DoneQuarnForm() {
  delete GWinControls;
  GWinControls = nullptr;
  delete GFormSkins;
  GFormSkins = nullptr;
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQnFormOptions)
QN_PUBLISHED_IMPL(qn::TQuarnForm)
