// The images a row shows: the node's normal, state and overlay images as
// the host names them, and its check image from the active check set.
#include <algorithm>

#include "platform/comctl/CommCtrl.h"
#include "platform/gdi/Gdi.h"
#include "treeview/LazyTrees_qn_Appearance.h"

namespace qn {

// ---------------------------------------------------------------------------
// Image indices

TCustomImageList* TBaseLazyTree_qn::DoGetImageIndex(PLazyNode Node, TVTImageKind Kind, TColumnIndex Column,
                                                     bool& Ghosted, Integer& Index) {
  TCustomImageList* list = nullptr;
  // The extended handler is used in preference to the plain one and may name its own list. With
  // neither handler assigned, Ghosted and Index keep the caller's values and null is returned.
  if (Assigned(FOnGetImageEx)) FOnGetImageEx(this, Node, Kind, Column, Ghosted, Index, list);
  else if (Assigned(FOnGetImage)) FOnGetImage(this, Node, Kind, Column, Ghosted, Index);
  return list;
}

void TBaseLazyTree_qn::GetImageIndex(TVTPaintInfo& Info, TVTImageKind Kind, TVTImageInfoIndex InfoIndex,
                                     TCustomImageList* DefaultImages) {
  TVTImageInfo& image = Info.ImageInfo[std::size_t(InfoIndex)];
  // These are reset before the handler runs. A handler that leaves them alone therefore yields no
  // image (-1, not ghosted) rather than whatever the slot held before.
  image.Index = -1;
  image.Ghosted = false;
  TCustomImageList* list = DoGetImageIndex(Info.Node, Kind, Info.Column, image.Ghosted, image.Index);
  // A null list from the handler means the caller's default list. For example, PaintImage passes
  // FImages for overlays.
  image.Images = list ? list : DefaultImages;
}

bool TBaseLazyTree_qn::HasImage(PLazyNode Node, TVTImageKind Kind, TColumnIndex Column) {
  // Null and the hidden root never have images.
  if (!Node || Node == FRoot) return false;
  // The node is initialised first, so the handler is always asked about an initialised node.
  if (!Node->States.Contains(vsInitialized)) InitNode(Node);
  bool ghosted = false;
  Integer index = -1;
  DoGetImageIndex(Node, Kind, Column, ghosted, index);
  // Any index of 0 or more counts, without checking it against a list's size.
  return index > -1;
}

TSize TBaseLazyTree_qn::GetNodeImageSize(PLazyNode) {
  // The node is ignored: the size comes from FImages alone, and it is 0x0 when there is no list.
  return FImages ? TSize(FImages->Width(), FImages->Height()) : TSize(0, 0);
}

void TBaseLazyTree_qn::DoGetImageText(PLazyNode Node, TVTImageKind Kind, TColumnIndex Column, String& ImageText) {
  if (Assigned(OnGetImageText)) OnGetImageText(this, Node, Kind, Column, ImageText);
}

// ---------------------------------------------------------------------------
// Painting images

namespace {
// Maps the none and default sentinels to the image list's own CLR_NONE and CLR_DEFAULT. Any other
// colour is resolved to RGB.
COLORREF ListColor(TColor C) {
  if (C == clNone) return CLR_NONE;
  if (C == clDefault) return CLR_DEFAULT;
  return ColorToRGB(C);
}
}  // namespace

void TBaseLazyTree_qn::PaintImage(TVTPaintInfo& PaintInfo, TVTImageInfoIndex ImageInfoIndex, bool DoOverlay) {
  PLazyNode node = PaintInfo.Node;
  const TVTPaintOptions paint = FOptions->PaintOptions();
  // The cut look applies only while the tree has a cut pending and this node is marked.
  bool cutNode = node->States.Contains(vsCutOrCopy) && FStates.Contains(tsCutPending);
  bool withFocus = Focused() || paint.Contains(toGhostedIfUnfocused);
  if (DoOverlay) GetImageIndex(PaintInfo, ikOverlay, iiOverlay, FImages);
  else PaintInfo.ImageInfo[std::size_t(iiOverlay)].Index = -1;
  const TVTImageInfo& image = PaintInfo.ImageInfo[std::size_t(ImageInfoIndex)];
  const TVTImageInfo& overlay = PaintInfo.ImageInfo[std::size_t(iiOverlay)];
  TCustomImageList* list = image.Images;
  // A missing list or out-of-range index draws nothing, not even the overlay.
  if (!list || image.Index < 0 || image.Index >= list->Count()) return;
  bool drawEnabled = !node->States.Contains(vsDisabled) && Enabled();
  bool selected = node->States.Contains(vsSelected);
  // The colour the half blend mixes in. It is handed to the draw call
  // rather than stored in the list: changing the list would tell every
  // client, this tree included, to repaint while it paints.
  TColor blend = !selected || image.Ghosted ? Color() : clDefault;
  UINT style = ILD_TRANSPARENT;
  // Overlay indices 0 to 14 go into the platform's 1-based overlay mask. For example, Index 3
  // becomes mask 4.
  if (overlay.Index >= 0 && overlay.Index <= 14) style |= INDEXTOOVERLAYMASK(UINT(overlay.Index + 1));
  const TVTMiscOptions misc = FOptions->MiscOptions();
  // The half blend needs the blend option and focus (or the ghost-if-unfocused option). It also
  // needs one of three things: a ghosted image, a selected node outside full-row or grid
  // selection, or a cut node.
  if (paint.Contains(toUseBlendedImages) && withFocus &&
      (image.Ghosted ||
       (selected && !FOptions->SelectionOptions().Contains(toFullRowSelect) && !misc.Contains(toGridExtensions)) ||
       cutNode))
    style |= ILD_BLEND50;
  if (list->ImageType() == itMask) style |= ILD_MASK;
  HDC dc = PaintInfo.Canvas->Handle();
  if (drawEnabled) {
    ImageList_DrawEx(list->Handle(), image.Index, dc, image.XPos, image.YPos, 0, 0, CLR_NONE, ListColor(blend), style);
  } else {
    IMAGELISTDRAWPARAMS p;
    p.himl = list->Handle();
    p.i = image.Index;
    p.hdcDst = dc;
    p.x = image.XPos;
    p.y = image.YPos;
    p.rgbBk = CLR_NONE;
    p.rgbFg = ListColor(blend);
    // The half blend is dropped, so saturation alone marks the disabled state.
    p.fStyle = style & ~UINT(ILD_BLEND50);
    p.fState = ILS_SATURATE;
    ImageList_DrawIndirect(&p);
  }
  // Overlays past the platform's fifteen are plain images laid on top.
  if (overlay.Index >= 15 && overlay.Images && overlay.Index < overlay.Images->Count())
    ImageList_DrawEx(overlay.Images->Handle(), overlay.Index, dc, image.XPos, image.YPos, 0, 0, CLR_NONE, CLR_NONE,
                     ILD_TRANSPARENT);
}

void TBaseLazyTree_qn::PaintCheckImage(TCanvas* Canvas, const TVTImageInfo& ImageInfo, bool Selected) {
  Integer index = ImageInfo.Index;
  if (FStates.Contains(tsUseThemes) && FCheckImageKind == ckSystemDefault) {
    TThemedButton element = tbButtonRoot;
    // Indices 1 to 20 step through the themed button elements from the unchecked radio button
    // onward. For example, index 5 gives tbRadioButtonUncheckedNormal + 4. Indices 21 to 24 map
    // onto the four push-button elements.
    if (index >= 1 && index <= 20) element = TThemedButton(Integer(tbRadioButtonUncheckedNormal) + index - 1);
    else if (index >= 21 && index <= 24) element = TThemedButton(Integer(tbPushButtonNormal) + index - 21);
    // The themed element gets a 17x15 rectangle shifted one pixel left and down.
    TRect r(ImageInfo.XPos - 1, ImageInfo.YPos + 1, ImageInfo.XPos + 16, ImageInfo.YPos + 16);
    TreeThemes::DrawElement(Canvas->Handle(), TreeThemes::GetElementDetails(element), r);
    // Push-button states also get image 4 of the utility list drawn over the button.
    if (index >= 21 && index <= 24 && UtilityImages())
      UtilityImages()->Draw(Canvas, ImageInfo.XPos - 1, ImageInfo.YPos, 4, dsTransparent, itImage);
    return;
  }
  TCustomImageList* list = FCheckImages;
  if (!list || index < 0 || index >= list->Count()) return;
  TColor fore = list->BlendColor();
  // Selected, unghosted checks blend toward the selection colour: the focused one when focused or
  // in popup mode, otherwise the unfocused one.
  if (Selected && !ImageInfo.Ghosted)
    fore = Focused() || FOptions->PaintOptions().Contains(toPopupMode) ? FColors->FocusedSelectionColor()
                                                                       : FColors->UnfocusedSelectionColor();
  ImageList_DrawEx(list->Handle(), index, Canvas->Handle(), ImageInfo.XPos, ImageInfo.YPos, 0, 0,
                   ListColor(list->BkColor()), ListColor(fore), ILD_TRANSPARENT);
}

// ---------------------------------------------------------------------------
// Check image lists

TCustomImageList* TBaseLazyTree_qn::GetCheckImageListFor(TCheckImageKind Kind) {
  // Only the custom kind uses the tree's own list; every other kind comes from the shared lists.
  return Kind == ckCustom ? FCustomCheckImages : SharedCheckImages(Kind);
}

void TBaseLazyTree_qn::SetCheckImageKind(TCheckImageKind Value) {
  if (FCheckImageKind == Value) return;
  FCheckImageKind = Value;
  FCheckImages = GetCheckImageListFor(Value);
  // A repaint happens only when a window exists, no update is pending, and the component is not
  // loading.
  if (HandleAllocated() && FUpdateCount == 0 && !ComponentState().Contains(csLoading)) Invalidate();
}

}  // namespace qn
