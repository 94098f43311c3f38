// TCustomForm: the top of a control tree as a top-level window; showing,
// modal loops, closing, focus bookkeeping and dialog keys.
#include <algorithm>
#include <deque>

#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Forms.h"

namespace vcl {

namespace {

// Counts focus changes: a notification during which it moved means a
// handler moved the focus elsewhere, and the change in progress stops.
Integer gFocusCount = 0;

constexpr WORD kInactive = 0;  // WM_ACTIVATE's WA_INACTIVE

[[noreturn]] void RaiseCannotFocus() {
  throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
}

// The thread's visible, enabled top-level windows, disabled for a modal
// loop and enabled again afterwards.
std::vector<HWND> DisableTaskWindows(HWND Except) {
  std::vector<HWND> all, disabled;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM p) {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return true;
      },
      reinterpret_cast<LPARAM>(&all));
  for (HWND h : all)
    if (h != Except && IsWindowVisible(h) && IsWindowEnabled(h)) {
      EnableWindow(h, false);
      disabled.push_back(h);
    }
  return disabled;
}

void EnableTaskWindows(const std::vector<HWND>& Windows) {
  for (HWND h : Windows)
    if (IsWindow(h)) EnableWindow(h, true);
}

}  // namespace

Integer TApplication::MessageBox(const String& Text, const String& Caption, Integer Flags) {
  HWND active = GetActiveWindow();
  if (active && GetWindowThreadProcessId(active, nullptr) != GetCurrentThreadId()) active = nullptr;
  HWND owner = active;
  if (!owner && FMainForm && FMainForm->HandleAllocated() && IsWindowVisible(FMainForm->Handle()))
    owner = FMainForm->Handle();
  if (!owner) owner = Handle();
  ChooseProgramDisplay();
  std::vector<HWND> disabled = DisableTaskWindows(nullptr);
  Integer result;
  try {
    result = MessageBoxW(owner, Text.c_str(), Caption.c_str(), UINT(Flags));
  } catch (...) {
    EnableTaskWindows(disabled);
    throw;
  }
  EnableTaskWindows(disabled);
  if (active && IsWindow(active)) SetActiveWindow(active);
  return result;
}

// ---------------------------------------------------------------------------
// Life cycle

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FVisible = false;
  SetBounds(0, 0, 320, 240);
  SetParentColor(false);
  SetColor(clBtnFace);
  SetParentFont(false);
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  if (Screen) {
    FPixelsPerInch = Screen->PixelsPerInch();
    Screen->AddForm(this);
  }
}

void TCustomForm::BeforeDestruction() {
  try {
    DoDestroy();
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
  if (Screen) Screen->RemoveForm(this);
  inherited::BeforeDestruction();
}

TCustomForm::~TCustomForm() {
  // A form that was not on the heap arrives here without BeforeDestruction.
  // Its controls go now, as they would have there, while it is still a
  // form: the hooks on its window (skins, docking) read it as one, and
  // stand aside once it is marked.
  if (!ComponentState().Contains(csDestroying)) {
    Destroying();
    while (ControlCount() > 0) delete Controls(ControlCount() - 1);
  }
  if (Screen) Screen->RemoveForm(this);
  FCanvas->FreeHandle();
}

void TCustomForm::DoCreate() {
  if (FOnCreate) FOnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (FOnDestroy) FOnDestroy(this);
}

void TCustomForm::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineProperty(
      u"TextHeight", [this](TReader* Reader) { FTextHeight = Reader->ReadInteger(); },
      [this](TWriter* Writer) { Writer->WriteInteger(FTextHeight); }, FTextHeight != 0);
}

void TCustomForm::ReadState(TReader* Reader) {
  DisableAlign();
  try {
    inherited::ReadState(Reader);
    // Designed at another density: what the file measures in pixels is
    // brought to the screen's, so the form shows at the size designed.
    const Integer screen = Screen ? Screen->PixelsPerInch() : 96;
    if (FScaled && FPixelsPerInch != screen) ScaleForDensity(screen, FPixelsPerInch);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TCustomForm::ScaleForDensity(Integer M, Integer D) {
  // The form stays where it is; its client area, its font (which its
  // children sharing it follow) and its children scale.
  Font()->SetHeight(MulDiv(Font()->Height(), M, D));
  if (FLoadedClientSize.X >= 0) {
    SetClientSize(TPoint(MulDiv(FLoadedClientSize.X, M, D), MulDiv(FLoadedClientSize.Y, M, D)));
  } else {
    const TRect client = GetClientRect();
    SetClientSize(TPoint(MulDiv(client.Width(), M, D), MulDiv(client.Height(), M, D)));
  }
  ScaleControls(M, D);
  if (FTextHeight > 0) FTextHeight = MulDiv(FTextHeight, M, D);
  FPixelsPerInch = M;
}

void TCustomForm::Loaded() {
  inherited::Loaded();
  // The frame depends on properties that may come after the client size
  // in the form file; the size is worked out again with all of them.
  if (FLoadedClientSize.X >= 0) {
    TPoint size = FLoadedClientSize;
    FLoadedClientSize = TPoint(-1, -1);
    SetClientSize(size);
  }
  // Reading kept the window off screen; what the file says now decides, for
  // a form read into an instance (one being made shows once OnCreate ran),
  // once its controls are loaded too: a control shown before its own
  // Loaded would draw what it was before it.
  if (!FFormState.Contains(fsCreating) && !ComponentState().Contains(csDesigning))
    WhenLoadedWhole([this] { UpdateControlState(); });
}

// The styles the window will be created with, without CreateParams' other
// work (the parent window it would look up may not exist yet).
TCreateParams TCustomForm::StyleParams() {
  TCreateParams params;
  FStyleOnly = true;
  try {
    CreateParams(params);
  } catch (...) {
    FStyleOnly = false;
    throw;
  }
  FStyleOnly = false;
  return params;
}

namespace {

// What a form's window will take around its client area on each side, from
// the styles it will have and the room its BorderWidth and bevels add.
TRect FrameWithout(const TCreateParams& Params, const TWinControl* Form) {
  RECT styled(0, 0, 0, 0);
  AdjustWindowRectEx(&styled, Params.Style, false, Params.ExStyle);
  const TRect room = controls_detail::FrameRoom(Form);
  return TRect(room.Left - styled.Left, room.Top - styled.Top, room.Right + styled.Right, room.Bottom + styled.Bottom);
}

}  // namespace

void TCustomForm::SetClientSize(const TPoint& Value) {
  if (ComponentState().Contains(csLoading)) FLoadedClientSize = Value;
  if (HandleAllocated()) {
    inherited::SetClientSize(Value);
    return;
  }
  // No window yet: the frame follows from the styles it will have and the
  // band BorderWidth (and any bevel) adds inside them.
  const TRect frame = FrameWithout(StyleParams(), this);
  SetBounds(Left(), Top(), Value.X + frame.Left + frame.Right, Value.Y + frame.Top + frame.Bottom);
}

TRect TCustomForm::GetClientRect() {
  if (HandleAllocated()) return inherited::GetClientRect();
  const TRect frame = FrameWithout(StyleParams(), this);
  return TRect(0, 0, std::max(0, Width() - frame.Left - frame.Right), std::max(0, Height() - frame.Top - frame.Bottom));
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  inherited::GetChildren(Proc, Root);
  // Components the form owns that are not controls (timers, menus...)
  // stream as its children too.
  if (Root == this)
    for (Integer i = 0; i < ComponentCount(); ++i) {
      TComponent* c = Components(i);
      if (!c->HasParent()) Proc(c);
    }
}

// ---------------------------------------------------------------------------
// The window

void TCustomForm::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // A form given a parent is a child window inside it, as any control.
  Params.Style &= ~(WS_GROUP | WS_TABSTOP | WS_CLIPSIBLINGS | (Parent() || ParentWindow() ? 0 : WS_CHILD));
  Params.Style |= WS_CLIPCHILDREN;
  if (!Parent() && !ParentWindow()) {
    Params.WndParent = nullptr;
    if (Application && !FStyleOnly) {
      TCustomForm* main = Application->MainForm();
      if (Application->MainFormOnTaskBar() && (!main || main == this)) {
        Params.ExStyle |= WS_EX_APPWINDOW;
      } else {
        // Owned by the window that stands for the application, so it stays
        // above it and has no taskbar button of its own.
        Params.WndParent = Application->MainFormOnTaskBar() && main && main != this ? main->Handle()
                                                                                      : Application->Handle();
      }
    }
  }
  switch (FBorderStyle) {
    case bsNone:
      if (!Parent() && !ParentWindow()) Params.Style |= WS_POPUP;
      break;
    case bsSingle:
    case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION;
      Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
  if (FBorderStyle != bsNone && FBorderIcons.Contains(biSystemMenu)) {
    Params.Style |= WS_SYSMENU;
    // Dialogs and tool windows have no minimise and maximise boxes.
    bool boxes = FBorderStyle == bsSingle || FBorderStyle == bsSizeable;
    if (boxes && FBorderIcons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
    if (boxes && FBorderIcons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
    if (FBorderStyle == bsDialog && FBorderIcons.Contains(biHelp)) Params.ExStyle |= WS_EX_CONTEXTHELP;
  }
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  if (FAlphaBlend || FTransparentColor) Params.ExStyle |= WS_EX_LAYERED;
  if (!FPositioned && (FPosition == poDefault || FPosition == poDefaultPosOnly)) {
    Params.X = CW_USEDEFAULT;
    Params.Y = CW_USEDEFAULT;
  }
  if (!FPositioned && (FPosition == poDefault || FPosition == poDefaultSizeOnly)) {
    Params.Width = CW_USEDEFAULT;
    Params.Height = CW_USEDEFAULT;
  }
  Params.WindowClass.style |= CS_DBLCLKS;
}

void TCustomForm::CreateWnd() {
  // A window made to be shown takes its default place on the screen it
  // will show on.
  if (FVisible && !ComponentState().Contains(csDesigning)) TApplication::ChooseProgramDisplay();
  inherited::CreateWnd();
  UpdateLayered();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  if (HandleAllocated())
    SetWindowPos(Handle(), Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetPosition(TPosition Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  FPositioned = false;
}

TWindowState TCustomForm::WindowState() const {
  if (WindowHandle() && Showing()) {
    if (IsIconic(WindowHandle())) return wsMinimized;
    if (IsZoomed(WindowHandle())) return wsMaximized;
    return wsNormal;
  }
  return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  FWindowState = Value;
  if (!Showing()) return;
  static constexpr int kShow[] = {SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMAXIMIZED};
  ShowWindow(Handle(), kShow[static_cast<int>(Value)]);
}

TMonitor* TCustomForm::Monitor() {
  if (!Screen) return nullptr;
  if (HandleAllocated()) return Screen->MonitorFromWindow(Handle(), mdNearest);
  return Screen->MonitorFromRect(BoundsRect(), mdNearest);
}

// ---------------------------------------------------------------------------
// Showing

void TCustomForm::Show() {
  SetVisible(true);
  if (!Showing()) UpdateControlState();
  // Not from OnShow, while the window is on its way up.
  else if (!FFormState.Contains(fsShowing) && !IsWindowVisible(Handle())) Perform(CM_SHOWINGCHANGED, 0, 0);
  BringToFront();
}

void TCustomForm::ApplyPosition() {
  if (FPositioned) return;
  FPositioned = true;
  if (!Screen) return;
  // A form larger than the area keeps its title bar on it, where it can be
  // taken and moved.
  auto centerIn = [this](const TRect& r) {
    SetBounds(std::max(r.Left, r.Left + (r.Width() - Width()) / 2),
              std::max(r.Top, r.Top + (r.Height() - Height()) / 2), Width(), Height());
  };
  auto monitorArea = [this]() -> TRect {
    TMonitor* m = nullptr;
    switch (FDefaultMonitor) {
      case dmDesktop: return Screen->DesktopRect();
      case dmPrimary: m = Screen->PrimaryMonitor(); break;
      case dmMainForm:
        if (Application && Application->MainForm() && Application->MainForm() != this)
          m = Application->MainForm()->Monitor();
        break;
      case dmActiveForm:
        if (Screen->ActiveForm() && Screen->ActiveForm() != this) m = Screen->ActiveForm()->Monitor();
        break;
    }
    if (!m) m = Screen->PrimaryMonitor();
    return m ? m->WorkareaRect() : Screen->WorkAreaRect();
  };
  TCustomForm* around = nullptr;
  switch (FPosition) {
    case poScreenCenter: centerIn(monitorArea()); break;
    case poDesktopCenter: centerIn(Screen->DesktopRect()); break;
    case poOwnerFormCenter: around = dynamic_cast<TCustomForm*>(Owner()); [[fallthrough]];
    case poMainFormCenter:
      if (!around && Application) around = Application->MainForm();
      if (around && around != this && around->HandleAllocated()) centerIn(around->BoundsRect());
      else centerIn(monitorArea());
      break;
    default: break;
  }
}

void TCustomForm::KeepOnWorkArea() {
  if (!Screen || Parent() || ParentWindow()) return;
  const TRect bounds = BoundsRect();
  TMonitor* m = Screen->MonitorFromRect(bounds, mdNearest);
  const TRect work = m ? m->WorkareaRect() : Screen->WorkAreaRect();
  TRect common;
  if (IntersectRect(common, bounds, work) || work.IsEmpty()) return;
  // Wholly off the screen (placed for another screen, or designed on a
  // larger one) nobody could reach it: it comes in whole where it fits,
  // its top-left corner on the area where it does not.
  auto into = [](Integer At, Integer Size, Integer Low, Integer High) {
    return std::max(Low, std::min(At, High - Size));
  };
  SetBounds(into(bounds.Left, bounds.Width(), work.Left, work.Right),
            into(bounds.Top, bounds.Height(), work.Top, work.Bottom), bounds.Width(), bounds.Height());
}

void TCustomForm::CMShowingChanged(TMessage&) {
  if (FFormState.Contains(fsShowing)) throw EInvalidOperation(u"Cannot change Visible in OnShow or OnHide");
  FFormState.Include(fsShowing);
  struct Guard {
    TFormState& S;
    ~Guard() { S.Exclude(fsShowing); }
  } guard{FFormState};
  if (Showing()) {
    // The screen the form is placed on is the one it shows on.
    TApplication::ChooseProgramDisplay();
    try {
      DoShow();
    } catch (...) {
      if (!Application) throw;
      Application->HandleException(this);
    }
    ApplyPosition();
    KeepOnWorkArea();
    static constexpr int kShow[] = {SW_SHOWNORMAL, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED};
    ShowWindow(Handle(), kShow[static_cast<int>(FWindowState)]);
    FFormState.Include(fsVisible);
    // The window server may activate the form (WM_ACTIVATE sets the
    // focus); where it did not, the form takes the focus itself.
    if (FWindowState != wsMinimized) {
      HWND focus = GetFocus();
      if (!focus || (focus != Handle() && !IsChild(Handle(), focus))) SetWindowFocus();
    }
  } else {
    try {
      DoHide();
    } catch (...) {
      if (!Application) throw;
      Application->HandleException(this);
    }
    FFormState.Exclude(fsVisible);
    HWND focus = GetFocus();
    bool hadFocus = focus && (focus == Handle() || IsChild(Handle(), focus));
    ShowWindow(Handle(), SW_HIDE);
    if (hadFocus && GetFocus() == focus) ::vcl::SetFocus(nullptr);
    if (FActive) SetActive(false);
  }
}

void TCustomForm::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TCustomForm::DoHide() {
  if (FOnHide) FOnHide(this);
}

// ---------------------------------------------------------------------------
// Modal loops and closing

namespace {

struct TModalScripts {
  std::deque<TModalScript> Queue;
  TCallLog<TModalRun> Runs;
};
TModalScripts& ModalScripts() {
  static TModalScripts s;
  return s;
}
TModalScript TakeModalScript() {
  auto& q = ModalScripts().Queue;
  if (q.empty()) return nullptr;
  TModalScript s = std::move(q.front());
  q.pop_front();
  return s;
}
void RecordModalRun(const TModalRun& Run) { ModalScripts().Runs.Add(Run); }

}  // namespace

void SetModalScript(TModalScript Proc) {
  if (!Proc) throw EInvalidOperation(u"A modal script needs a procedure");
  ModalScripts().Queue.push_back(std::move(Proc));
}
Integer PendingModalScripts() { return Integer(ModalScripts().Queue.size()); }
void ClearModalScripts() { ModalScripts().Queue.clear(); }
std::vector<TModalRun> ModalRuns() { return ModalScripts().Runs.Items(); }
void ClearModalRuns() { ModalScripts().Runs.Clear(); }

Integer TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || FFormState.Contains(fsModal))
    throw EInvalidOperation(u"Cannot make a visible window modal");
  if (HWND c = GetCapture()) SendMessageW(c, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  HWND savedFocus = GetFocus();
  Application->ModalStarted();
  FFormState.Include(fsModal);
  Screen->FSaveFocusedList.insert(Screen->FSaveFocusedList.begin(), Screen->FFocusedForm);
  Screen->FFocusedForm = this;
  TCursor savedCursor = Screen->Cursor();
  Screen->SetCursor(crDefault);
  std::vector<HWND> disabled = DisableTaskWindows(nullptr);
  // Runs on every way out, the exceptional ones included.
  struct Restore {
    TCustomForm* Form;
    std::vector<HWND>& Disabled;
    HWND SavedFocus;
    TCursor SavedCursor;
    ~Restore() {
      EnableTaskWindows(Disabled);
      if (Screen) {
        if (!Screen->FSaveFocusedList.empty()) {
          Screen->FFocusedForm = Screen->FSaveFocusedList.front();
          Screen->FSaveFocusedList.erase(Screen->FSaveFocusedList.begin());
        }
        Screen->SetCursor(SavedCursor);
      }
      if (SavedFocus && IsWindow(SavedFocus) && IsWindowVisible(SavedFocus)) ::vcl::SetFocus(SavedFocus);
      Form->FFormState.Exclude(fsModal);
      if (Application) Application->ModalFinished();
    }
  } restore{this, disabled, savedFocus, savedCursor};
  Integer result = mrNone;
  TModalScript script = TakeModalScript();
  bool scripted = static_cast<bool>(script);
  Show();
  try {
    SendMessageW(Handle(), CM_ACTIVATE, 0, 0);
    FModalResult = mrNone;
    Application->FModalIdleGaveUp = false;
    do {
      MSG m;
      if (Application->ProcessMessage(m)) {
      } else if (script) {
        // The first idle moment belongs to the script.
        TModalScript run = std::move(script);
        script = nullptr;
        run(this);
      } else {
        Application->Idle(m);
      }
      if (Application->Terminated() || Application->FModalIdleGaveUp) FModalResult = mrCancel;
      else if (FModalResult != mrNone) CloseModal();
    } while (FModalResult == mrNone);
    Application->FModalIdleGaveUp = false;
    result = FModalResult;
    SendMessageW(Handle(), CM_DEACTIVATE, 0, 0);
  } catch (...) {
    RecordModalRun({ClassName(), Name(), scripted, mrNone});
    Hide();
    throw;
  }
  RecordModalRun({ClassName(), Name(), scripted, result});
  Hide();
  return result;
}

void TCustomForm::CloseModal() {
  try {
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    switch (action) {
      case caNone: FModalResult = mrNone; break;
      case caFree: Release(); break;
      default: break;
    }
  } catch (...) {
    FModalResult = mrNone;
    Application->HandleException(this);
  }
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (FOnCloseQuery) FOnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (FOnClose) FOnClose(this, Action);
}

void TCustomForm::Close() {
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application && Application->MainForm() == this) Application->Terminate();
  else if (action == caHide) Hide();
  else if (action == caMinimize) SetWindowState(wsMinimized);
  else Release();
}

void TCustomForm::Release() {
  PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

// ---------------------------------------------------------------------------
// Focus

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  bool loading = ComponentState().Contains(csLoading);
  if (Control && (Control == this || GetParentForm(Control, false) != this || (!loading && !Control->CanFocus())))
    RaiseCannotFocus();
  FActiveControl = Control;
  // Forgetting the active control leaves the focus where it is: a window
  // that is no control of ours (an embedded object's) may hold it.
  if (!loading && FActive && Control) SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
  if (FActiveControl && !FActiveControl->CanFocus()) FActiveControl = nullptr;
  // A form being designed keeps the focus itself: its controls are laid
  // out, not used.
  if (!FActiveControl && !FDesigner) FActiveControl = FindNextControl(nullptr, true, true, false);
  HWND h = FActiveControl && !FDesigner ? FActiveControl->Handle() : Handle();
  if (GetFocus() != h) ::vcl::SetFocus(h);
}

void TCustomForm::SetActive(bool Value) {
  FActive = Value;
  if (Value) {
    FFormState.Include(fsActivated);
    SetWindowFocus();
  }
}

void TCustomForm::SetFocus() {
  if (!(Visible() && Enabled())) RaiseCannotFocus();
  SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
  bool wasActive = FActive;
  SetActiveControl(Control);
  if (!wasActive || GetFocus() != Control->Handle()) SetFocus();
}

bool TCustomForm::SendFocusMessage(HWND Window, UINT Msg) {
  Integer saved = gFocusCount;
  SendMessageW(Window, Msg, 0, 0);
  return saved == gFocusCount;
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (!Control) return false;
  ++gFocusCount;
  FActiveControl = Control != this ? Control : nullptr;
  // A form on its way out only keeps its own books: no activation events.
  if (Screen && !ComponentState().Contains(csDestroying)) {
    bool formChanged = Screen->FActiveForm != this;
    bool controlChanged = Screen->FActiveControl != Control;
    Screen->FActiveControl = Control;
    Screen->FActiveForm = this;
    auto& forms = Screen->FForms;
    auto it = std::find(forms.begin(), forms.end(), this);
    if (it != forms.end()) std::rotate(forms.begin(), it, it + 1);
    if (Control->ControlState().Contains(csFocusing)) return false;
    if (Screen->FFocusedForm != this) {
      if (TCustomForm* old = Screen->FFocusedForm) {
        Screen->FFocusedForm = nullptr;
        if (old->HandleAllocated() && !SendFocusMessage(old->Handle(), CM_DEACTIVATE)) return false;
      }
      Screen->FFocusedForm = this;
      if (!SendFocusMessage(Handle(), CM_ACTIVATE)) return false;
    }
    if (formChanged && Screen->OnActiveFormChange) Screen->OnActiveFormChange(Screen);
    if (controlChanged && Screen->OnActiveControlChange) Screen->OnActiveControlChange(Screen);
  }
  return inherited::SetFocusedControl(Control);
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  if (FActiveControl && Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
  if (Screen && Screen->FActiveControl && Control->ContainsControl(Screen->FActiveControl))
    Screen->FActiveControl = nullptr;
  inherited::DefocusControl(Control, Removing);
}

void TCustomForm::Activate() {
  if (FOnActivate) FOnActivate(this);
}

void TCustomForm::Deactivate() {
  if (FOnDeactivate) FOnDeactivate(this);
}

// ---------------------------------------------------------------------------
// Keys

void TCustomForm::CMDialogKey(TMessage& Message) {
  if (GetKeyState(VK_MENU) >= 0) {
    switch (Message.WParam) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          Message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        // The arrows move among the active control's siblings, tab stops
        // or not.
        if (FActiveControl && FActiveControl->Parent()) {
          FActiveControl->Parent()->SelectNext(FActiveControl, Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN,
                                               false);
          Message.Result = 1;
        }
        return;
      default: break;
    }
  }
  inherited::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// Painting

void TCustomForm::PaintWindow(HDC DC) {
  FCanvas->Lock();
  FCanvas->FreeHandle();
  FCanvas->SetHandle(DC);
  try {
    Paint();
  } catch (...) {
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
    throw;
  }
  FCanvas->SetHandle(nullptr);
  FCanvas->Unlock();
}

void TCustomForm::Paint() {
  if (FOnPaint) FOnPaint(this);
}

TBitmap* TCustomForm::GetFormImage() {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetWidth(ClientWidth());
  bmp->SetHeight(ClientHeight());
  bmp->Canvas()->Brush()->SetColor(Color());
  bmp->Canvas()->FillRect(TRect(0, 0, bmp->Width(), bmp->Height()));
  if (HandleAllocated()) {
    // PaintTo draws the whole window, frame included; shifting it by the
    // client area's offset leaves only the client area on the bitmap.
    RECT wr;
    GetWindowRect(Handle(), &wr);
    TPoint origin = ClientOrigin();
    bmp->Canvas()->Lock();
    PaintTo(bmp->Canvas()->Handle(), wr.Left - origin.X, wr.Top - origin.Y);
    bmp->Canvas()->Unlock();
  }
  return bmp.release();
}

// ---------------------------------------------------------------------------
// Layered attributes

void TCustomForm::SetAlphaBlend(bool Value) {
  if (FAlphaBlend == Value) return;
  FAlphaBlend = Value;
  UpdateLayered();
}

void TCustomForm::SetAlphaBlendValue(Byte Value) {
  if (FAlphaBlendValue == Value) return;
  FAlphaBlendValue = Value;
  UpdateLayered();
}

void TCustomForm::SetTransparentColor(bool Value) {
  if (FTransparentColor == Value) return;
  FTransparentColor = Value;
  UpdateLayered();
}

void TCustomForm::SetTransparentColorValue(TColor Value) {
  if (FTransparentColorValue == Value) return;
  FTransparentColorValue = Value;
  UpdateLayered();
}

void TCustomForm::UpdateLayered() {
  if (!HandleAllocated()) return;
  HWND h = Handle();
  LONG ex = GetWindowLongW(h, GWL_EXSTYLE);
  bool layered = FAlphaBlend || FTransparentColor;
  if (layered) {
    if (!(ex & WS_EX_LAYERED)) SetWindowLongW(h, GWL_EXSTYLE, ex | static_cast<LONG>(WS_EX_LAYERED));
    DWORD flags = (FAlphaBlend ? LWA_ALPHA : 0) | (FTransparentColor ? LWA_COLORKEY : 0);
    SetLayeredWindowAttributes(h, static_cast<COLORREF>(ColorToRGB(FTransparentColorValue)),
                               FAlphaBlend ? FAlphaBlendValue : Byte(255), flags);
  } else if (ex & WS_EX_LAYERED) {
    SetWindowLongW(h, GWL_EXSTYLE, ex & ~static_cast<LONG>(WS_EX_LAYERED));
    RedrawWindow(h, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

// ---------------------------------------------------------------------------
// Messages

void TCustomForm::WMActivate(TMessage& Message) { SetActive(LOWORD(Message.WParam) != kInactive); }

// ---------------------------------------------------------------------------
// Scrolling

void TCustomForm::SetAutoScroll(bool Value) {
  if (FAutoScroll == Value) return;
  FAutoScroll = Value;
  UpdateScrollRange();
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
  inherited::AlignControls(AControl, Rect);
  UpdateScrollRange();
}

void TCustomForm::AdjustClientRect(TRect& Rect) {
  inherited::AdjustClientRect(Rect);
  OffsetRect(Rect, -FScrollOffset.X, -FScrollOffset.Y);
}

void TCustomForm::WriteState(TWriter* Writer) {
  // Scrolled, the controls are written where they lie with the form
  // scrolled home: read back, the form starts there, and each control is
  // where the scroll reaches it. The form is scrolled back afterwards.
  const TPoint at = FScrollOffset;
  if (at.X == 0 && at.Y == 0) {
    inherited::WriteState(Writer);
    return;
  }
  FScrollOffset = TPoint();
  ScrollBy(at.X, at.Y);
  auto again = [&] {
    ScrollBy(-at.X, -at.Y);
    FScrollOffset = at;
  };
  try {
    inherited::WriteState(Writer);
  } catch (...) {
    again();
    throw;
  }
  again();
}

void TCustomForm::UpdateScrollRange() {
  if (!HandleAllocated() || FUpdatingScroll || ComponentState().Contains(csLoading)) return;
  // A minimised window has no client area to scroll; the bars are worked
  // out again when it is restored.
  if (IsIconic(WindowHandle())) return;
  FUpdatingScroll = true;
  // The far edges of the controls that scroll, where they would be unscrolled.
  Integer right = 0, bottom = 0;
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() || c->Align() != alNone) continue;
    if (!c->Anchors().Contains(akRight)) right = std::max(right, c->Left() + c->Width() + FScrollOffset.X);
    if (!c->Anchors().Contains(akBottom)) bottom = std::max(bottom, c->Top() + c->Height() + FScrollOffset.Y);
  }
  HWND h = WindowHandle();
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  // The client area without the bars, then what each bar shown takes of it.
  RECT cr;
  ::vcl::GetClientRect(h, &cr);
  const DWORD style = DWORD(GetWindowLongW(h, GWL_STYLE));
  const Integer cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  const Integer fullW = cr.Right + ((style & WS_VSCROLL) ? cx : 0);
  const Integer fullH = cr.Bottom + ((style & WS_HSCROLL) ? cy : 0);
  bool needV = FAutoScroll && bottom > fullH;
  const bool needH = FAutoScroll && right > fullW - (needV ? cx : 0);
  needV = needV || (FAutoScroll && needH && bottom > fullH - cy);
  const Integer pageW = fullW - (needV ? cx : 0), pageH = fullH - (needH ? cy : 0);
  // Scrolled no further than the content allows, back home without a bar.
  const TPoint to(needH ? std::clamp(FScrollOffset.X, 0, std::max(0, right - pageW)) : 0,
                  needV ? std::clamp(FScrollOffset.Y, 0, std::max(0, bottom - pageH)) : 0);
  if (to.X != FScrollOffset.X || to.Y != FScrollOffset.Y) {
    // The offset first: the controls' moves lay them out where it says.
    const TPoint from = FScrollOffset;
    FScrollOffset = to;
    ScrollBy(from.X - to.X, from.Y - to.Y);
  }
  const std::pair<int, bool> bars[2] = {{SB_HORZ, needH}, {SB_VERT, needV}};
  for (auto [bar, need] : bars) {
    if (need) {
      si.nMin = 0;
      si.nMax = (bar == SB_HORZ ? right : bottom) - 1;
      si.nPage = UINT(std::max(0, bar == SB_HORZ ? pageW : pageH));
      si.nPos = bar == SB_HORZ ? FScrollOffset.X : FScrollOffset.Y;
      SetScrollInfo(h, bar, &si, true);
    }
    if (need != ((style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0)) ShowScrollBar(h, bar, need);
  }
  FUpdatingScroll = false;
}

void TCustomForm::WMScroll(TMessage& Message) {
  const int bar = Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
  // A bar the form does not show scrolls nothing: what it last held is
  // no range of the controls now.
  if (!(GetWindowLongW(WindowHandle(), GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return;
  ScrollByBar(this, bar, LOWORD(Message.WParam), FScrollOffset);
}

void ScrollByBar(TWinControl* Control, int Bar, int Code, TPoint& Offset) {
  const HWND h = Control->HandleAllocated() ? Control->Handle() : nullptr;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (!h || !GetScrollInfo(h, Bar, &si)) return;
  const Integer line = 8;
  Integer pos = si.nPos;
  switch (Code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= Integer(si.nPage); break;
    case SB_PAGEDOWN: pos += Integer(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
  }
  pos = std::clamp(pos, si.nMin, std::max(si.nMin, si.nMax - Integer(si.nPage) + 1));
  Integer& offset = Bar == SB_HORZ ? Offset.X : Offset.Y;
  if (pos == offset) return;
  const Integer delta = offset - pos;
  offset = pos;
  Control->ScrollBy(Bar == SB_HORZ ? delta : 0, Bar == SB_VERT ? delta : 0);
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(h, Bar, &si, true);
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The form's own bars; a native child's go back to the child.
      if (Message.LParam == 0) {
        WMScroll(Message);
        return;
      }
      break;
    case WM_CLOSE:
      // Not the default (which would destroy the window): the form decides.
      Close();
      return;
    case WM_ACTIVATE:
      WMActivate(Message);
      return;
    case WM_SIZE:
      if (Showing()) {
        switch (Message.WParam) {
          case SIZE_MINIMIZED: FWindowState = wsMinimized; break;
          case SIZE_MAXIMIZED: FWindowState = wsMaximized; break;
          case SIZE_RESTORED: FWindowState = wsNormal; break;
          default: break;
        }
      }
      break;
    case CM_SHOWINGCHANGED:
      CMShowingChanged(Message);
      return;
    case CM_DIALOGKEY:
      CMDialogKey(Message);
      return;
    case CM_ACTIVATE:
      Activate();
      return;
    case CM_DEACTIVATE:
      Deactivate();
      return;
    case CM_RELEASE:
      delete this;
      return;
    case CM_ACTIONEXECUTE:
    case CM_ACTIONUPDATE:
      CMActionExecuteUpdate(Message);
      return;
    case CM_UPDATEACTIONS:
      UpdateActions();
      return;
    default: break;
  }
  inherited::Dispatch(Message);
}

}  // namespace vcl
