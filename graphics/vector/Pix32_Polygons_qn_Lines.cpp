// The stroke and dash entry points: each builds an outline with the
// polyline and dash builders and fills it through the polygon entry points,
// so clipping, blending and change reports are theirs.
#include <cmath>
#include <optional>

#include "graphics/vector/Pix32_Polygons_qn.h"
#include "graphics/vector/Pix32_VectorUtils_qn.h"

namespace qn {

namespace {

// Dashes are stroked with mitred joins at the usual limit and butt ends.
constexpr TFloat kDashMiterLimit = 4.0f;
// The same limit in the fixed-point form used by the X paths.
constexpr TFixed kDashMiterLimitX = 0x40000;

// Either a colour or a filler, and an optional clip rectangle: the one place
// that picks the polygon entry point, so every stroke form is written once.
struct TPaint {
  // Used only when UseFiller is false.
  TColor32 Color = 0;
  TCustomPolygonFiller* Filler = nullptr;
  // Set by the Of overload that was chosen. It decides between Color and Filler.
  bool UseFiller = false;
  // When empty, the polygon entry points without a clip rectangle argument are used.
  std::optional<TRect> Clip;

  static TPaint Of(TColor32 Color) { return {Color, nullptr, false, std::nullopt}; }
  // Keeps even a null filler, so Skip can reject the paint later.
  static TPaint Of(TCustomPolygonFiller* Filler) { return {0, Filler, true, std::nullopt}; }
  // Returns a copy, so the original paint stays unclipped.
  TPaint Clipped(const TRect& R) const {
    TPaint P = *this;
    P.Clip = R;
    return P;
  }
  // The filler forms draw nothing at all without a filler.
  bool Skip() const { return UseFiller && !Filler; }
  // Switches to a plain colour but keeps the clip, so an edge stroke honours the same rectangle as
  // its fill.
  TPaint WithColor(TColor32 C) const {
    TPaint P = *this;
    P.Color = C;
    P.Filler = nullptr;
    P.UseFiller = false;
    return P;
  }

  // Picks one of four float polygon entry points from UseFiller and Clip. The fixed overload does
  // the same with the X entry points.
  void Fill(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFloatPoint& Points, TPolyFillMode FillMode,
            TTransformation* Transformation) const {
    if (UseFiller) {
      if (Clip)
        PolyPolygonFS(Bitmap, Points, *Clip, Filler, FillMode, Transformation);
      else
        PolyPolygonFS(Bitmap, Points, Filler, FillMode, Transformation);
    } else if (Clip) {
      PolyPolygonFS(Bitmap, Points, *Clip, Color, FillMode, Transformation);
    } else {
      PolyPolygonFS(Bitmap, Points, Color, FillMode, Transformation);
    }
  }
  void Fill(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFixedPoint& Points, TPolyFillMode FillMode,
            TTransformation* Transformation) const {
    if (UseFiller) {
      if (Clip)
        PolyPolygonXS(Bitmap, Points, *Clip, Filler, FillMode, Transformation);
      else
        PolyPolygonXS(Bitmap, Points, Filler, FillMode, Transformation);
    } else if (Clip) {
      PolyPolygonXS(Bitmap, Points, *Clip, Color, FillMode, Transformation);
    } else {
      PolyPolygonXS(Bitmap, Points, Color, FillMode, Transformation);
    }
  }
};

// The points the transformation sends to finite places. The others cannot
// be drawn: they go before an outline is built round them, so that a line
// of them costs one pass over its points, however its joins are made.
TArrayOfArrayOfFloatPoint MappedPoints(const TArrayOfArrayOfFloatPoint& Points, TTransformation* Transformation) {
  // Prepares the shared transformation on first use if it is not yet valid.
  if (!Transformation->TransformValid) Transformation->PrepareTransform();
  TArrayOfArrayOfFloatPoint Kept;
  Kept.reserve(Points.size());
  for (const TArrayOfFloatPoint& Line : Points) {
    TArrayOfFloatPoint K;
    K.reserve(Line.size());
    for (const TFloatPoint& P : Line) {
      Single X, Y;
      // The mapped coordinates are used only for the finiteness test. The original point is kept,
      // because the outline is built untransformed and the fill applies the transformation.
      Transformation->TransformFloat(P.X, P.Y, X, Y);
      if (std::isfinite(X) && std::isfinite(Y)) K.push_back(P);
    }
    // A line with no drawable point is dropped, so the result can hold fewer lines than Points.
    if (!K.empty()) Kept.push_back(std::move(K));
  }
  return Kept;
}

void StrokeF(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFloatPoint& Points, const TPaint& Paint, bool Closed,
             TFloat StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFloat MiterLimit,
             TTransformation* Transformation) {
  // A null bitmap, or a filler paint with no filler, draws nothing.
  if (!Bitmap || Paint.Skip()) return;
  TArrayOfArrayOfFloatPoint Kept;
  if (Transformation) {
    Kept = MappedPoints(Points, Transformation);
    // If every point maps to a non-finite place, nothing is left to stroke.
    if (Kept.empty()) return;
  }
  // Without a transformation the input is used directly, with no copy.
  const TArrayOfArrayOfFloatPoint& Drawn = Transformation ? Kept : Points;
  // Round joins and caps are stepped finely only where they can show: in
  // the bitmap's clip rectangle (and the given one), taken back through the
  // transformation that moves the outline after it is built.
  TRect C = Bitmap->ClipRect();
  // A given clip narrows the bitmap's own. For example, 0,0,100,100 and 50,-10,200,40 give
  // 50,0,100,40.
  if (Paint.Clip) Pix32_qn::IntersectRect(C, C, *Paint.Clip);
  const TFloatRect View = OutlineView(TFloatRect(static_cast<TFloat>(C.Left), static_cast<TFloat>(C.Top),
                                                 static_cast<TFloat>(C.Right), static_cast<TFloat>(C.Bottom)),
                                      Transformation);
  // Non-zero winding keeps areas where outline pieces overlap, such as at sharp joins, filled. The
  // transformation is applied by the fill.
  Paint.Fill(Bitmap, BuildPolyPolyLine(Drawn, Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit, View),
             TPolyFillMode::pfNonZero, Transformation);
}

void StrokeX(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFixedPoint& Points, const TPaint& Paint, bool Closed,
             TFixed StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFixed MiterLimit,
             TTransformation* Transformation) {
  if (!Bitmap || Paint.Skip()) return;
  // The fixed path drops no points and builds its outline without a view rectangle.
  Paint.Fill(Bitmap, BuildPolyPolyLine(Points, Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit),
             TPolyFillMode::pfNonZero, Transformation);
}

void DashF(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TArrayOfFloat& Pattern,
           const TPaint& Paint, bool Closed, TFloat Width) {
  if (!Bitmap || Paint.Skip()) return;
  // Dashes start at offset 0 and each is stroked as an open line. Closed is passed only to the
  // dash builder.
  StrokeF(Bitmap, BuildDashedLine(Points, Pattern, 0, Closed), Paint, false, Width, TJoinStyle::jsMiter,
          TEndStyle::esButt, kDashMiterLimit, nullptr);
}

void DashF(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TArrayOfFloat& Pattern,
           const TPaint& Paint, TColor32 StrokeColor, bool Closed, TFloat Width, TFloat StrokeWidth) {
  if (!Bitmap || Paint.Skip()) return;
  // The dash outline is built once and used twice: once for the fill and once for the edge trace.
  const TArrayOfArrayOfFloatPoint Outline =
      BuildPolyPolyLine(BuildDashedLine(Points, Pattern, 0, Closed), false, Width, TJoinStyle::jsMiter,
                        TEndStyle::esButt, kDashMiterLimit);
  // Uses even-odd filling with no transformation, unlike the non-zero fill of the single-colour
  // dash form.
  Paint.Fill(Bitmap, Outline, TPolyFillMode::pfEvenOdd, nullptr);
  // Traces each dash outline as a closed loop StrokeWidth wide in StrokeColor. It runs after the
  // fill, so the edge lies on top, and WithColor keeps the clip.
  StrokeF(Bitmap, Outline, Paint.WithColor(StrokeColor), true, StrokeWidth, TJoinStyle::jsMiter, TEndStyle::esButt,
          kDashMiterLimit, nullptr);
}

void DashX(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TArrayOfFixed& Pattern,
           const TPaint& Paint, bool Closed, TFixed Width) {
  if (!Bitmap || Paint.Skip()) return;
  StrokeX(Bitmap, BuildDashedLine(Points, Pattern, 0, Closed), Paint, false, Width, TJoinStyle::jsMiter,
          TEndStyle::esButt, kDashMiterLimitX, nullptr);
}

void DashX(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TArrayOfFixed& Pattern,
           const TPaint& Paint, TColor32 StrokeColor, bool Closed, TFixed Width, TFixed StrokeWidth) {
  if (!Bitmap || Paint.Skip()) return;
  // The fill comes from stroking the dashes at Width. The edge then strokes an outline rebuilt the
  // same way, so both passes use non-zero winding.
  const TArrayOfArrayOfFixedPoint Dashes = BuildDashedLine(Points, Pattern, 0, Closed);
  StrokeX(Bitmap, Dashes, Paint, false, Width, TJoinStyle::jsMiter, TEndStyle::esButt, kDashMiterLimitX, nullptr);
  StrokeX(Bitmap,
          BuildPolyPolyLine(Dashes, false, Width, TJoinStyle::jsMiter, TEndStyle::esButt, kDashMiterLimitX),
          Paint.WithColor(StrokeColor), true, StrokeWidth, TJoinStyle::jsMiter, TEndStyle::esButt,
          kDashMiterLimitX, nullptr);
}

}  // namespace

// ---- float strokes ----

void PolylineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, TColor32 Color, bool Closed,
                TFloat StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFloat MiterLimit,
                TTransformation* Transformation) {
  // PolyPolygon wraps the single line as a one-line list. Each wrapper only picks a paint and
  // forwards to StrokeF or StrokeX.
  StrokeF(Bitmap, PolyPolygon(Points), TPaint::Of(Color), Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit,
          Transformation);
}

void PolyPolylineFS(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFloatPoint& Points, TColor32 Color, bool Closed,
                    TFloat StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFloat MiterLimit,
                    TTransformation* Transformation) {
  // The poly forms pass the lines straight through, and Closed applies to every line.
  StrokeF(Bitmap, Points, TPaint::Of(Color), Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit, Transformation);
}

void PolylineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, TCustomPolygonFiller* Filler,
                bool Closed, TFloat StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFloat MiterLimit,
                TTransformation* Transformation) {
  // The filler forms draw nothing when Filler is null.
  StrokeF(Bitmap, PolyPolygon(Points), TPaint::Of(Filler), Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit,
          Transformation);
}

void PolyPolylineFS(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFloatPoint& Points, TCustomPolygonFiller* Filler,
                    bool Closed, TFloat StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFloat MiterLimit,
                    TTransformation* Transformation) {
  StrokeF(Bitmap, Points, TPaint::Of(Filler), Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit, Transformation);
}

void PolylineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TRect& ClipRect, TColor32 Color,
                bool Closed, TFloat StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFloat MiterLimit,
                TTransformation* Transformation) {
  // The clipped forms pass ClipRect to the fill and also narrow the view used to step round joins
  // and caps.
  StrokeF(Bitmap, PolyPolygon(Points), TPaint::Of(Color).Clipped(ClipRect), Closed, StrokeWidth, JoinStyle,
          EndStyle, MiterLimit, Transformation);
}

void PolyPolylineFS(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFloatPoint& Points, const TRect& ClipRect,
                    TColor32 Color, bool Closed, TFloat StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle,
                    TFloat MiterLimit, TTransformation* Transformation) {
  StrokeF(Bitmap, Points, TPaint::Of(Color).Clipped(ClipRect), Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit,
          Transformation);
}

void PolylineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TRect& ClipRect,
                TCustomPolygonFiller* Filler, bool Closed, TFloat StrokeWidth, TJoinStyle JoinStyle,
                TEndStyle EndStyle, TFloat MiterLimit, TTransformation* Transformation) {
  StrokeF(Bitmap, PolyPolygon(Points), TPaint::Of(Filler).Clipped(ClipRect), Closed, StrokeWidth, JoinStyle,
          EndStyle, MiterLimit, Transformation);
}

void PolyPolylineFS(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFloatPoint& Points, const TRect& ClipRect,
                    TCustomPolygonFiller* Filler, bool Closed, TFloat StrokeWidth, TJoinStyle JoinStyle,
                    TEndStyle EndStyle, TFloat MiterLimit, TTransformation* Transformation) {
  StrokeF(Bitmap, Points, TPaint::Of(Filler).Clipped(ClipRect), Closed, StrokeWidth, JoinStyle, EndStyle,
          MiterLimit, Transformation);
}

// ---- fixed strokes ----

void PolylineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, TColor32 Color, bool Closed,
                TFixed StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFixed MiterLimit,
                TTransformation* Transformation) {
  // A transformation given to a fixed stroke moves the finished outline at fill time; no points
  // are filtered beforehand.
  StrokeX(Bitmap, PolyPolygon(Points), TPaint::Of(Color), Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit,
          Transformation);
}

void PolyPolylineXS(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFixedPoint& Points, TColor32 Color, bool Closed,
                    TFixed StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFixed MiterLimit,
                    TTransformation* Transformation) {
  StrokeX(Bitmap, Points, TPaint::Of(Color), Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit, Transformation);
}

void PolylineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, TCustomPolygonFiller* Filler,
                bool Closed, TFixed StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFixed MiterLimit,
                TTransformation* Transformation) {
  StrokeX(Bitmap, PolyPolygon(Points), TPaint::Of(Filler), Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit,
          Transformation);
}

void PolyPolylineXS(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFixedPoint& Points, TCustomPolygonFiller* Filler,
                    bool Closed, TFixed StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFixed MiterLimit,
                    TTransformation* Transformation) {
  StrokeX(Bitmap, Points, TPaint::Of(Filler), Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit, Transformation);
}

void PolylineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TRect& ClipRect, TColor32 Color,
                bool Closed, TFixed StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, TFixed MiterLimit,
                TTransformation* Transformation) {
  StrokeX(Bitmap, PolyPolygon(Points), TPaint::Of(Color).Clipped(ClipRect), Closed, StrokeWidth, JoinStyle,
          EndStyle, MiterLimit, Transformation);
}

void PolyPolylineXS(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFixedPoint& Points, const TRect& ClipRect,
                    TColor32 Color, bool Closed, TFixed StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle,
                    TFixed MiterLimit, TTransformation* Transformation) {
  StrokeX(Bitmap, Points, TPaint::Of(Color).Clipped(ClipRect), Closed, StrokeWidth, JoinStyle, EndStyle, MiterLimit,
          Transformation);
}

void PolylineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TRect& ClipRect,
                TCustomPolygonFiller* Filler, bool Closed, TFixed StrokeWidth, TJoinStyle JoinStyle,
                TEndStyle EndStyle, TFixed MiterLimit, TTransformation* Transformation) {
  StrokeX(Bitmap, PolyPolygon(Points), TPaint::Of(Filler).Clipped(ClipRect), Closed, StrokeWidth, JoinStyle,
          EndStyle, MiterLimit, Transformation);
}

void PolyPolylineXS(TCustomBitmap32* Bitmap, const TArrayOfArrayOfFixedPoint& Points, const TRect& ClipRect,
                    TCustomPolygonFiller* Filler, bool Closed, TFixed StrokeWidth, TJoinStyle JoinStyle,
                    TEndStyle EndStyle, TFixed MiterLimit, TTransformation* Transformation) {
  StrokeX(Bitmap, Points, TPaint::Of(Filler).Clipped(ClipRect), Closed, StrokeWidth, JoinStyle, EndStyle,
          MiterLimit, Transformation);
}

// ---- float dashes ----

void DashLineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TArrayOfFloat& Pattern,
                TColor32 Color, bool Closed, TFloat Width) {
  // The dash forms take no transformation, and their pattern starts at the first point.
  DashF(Bitmap, Points, Pattern, TPaint::Of(Color), Closed, Width);
}

void DashLineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TArrayOfFloat& Pattern,
                TCustomPolygonFiller* Filler, bool Closed, TFloat Width) {
  DashF(Bitmap, Points, Pattern, TPaint::Of(Filler), Closed, Width);
}

void DashLineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TArrayOfFloat& Pattern,
                TColor32 FillColor, TColor32 StrokeColor, bool Closed, TFloat Width, TFloat StrokeWidth) {
  // Fills the dashes with FillColor and edges them with StrokeColor on top.
  DashF(Bitmap, Points, Pattern, TPaint::Of(FillColor), StrokeColor, Closed, Width, StrokeWidth);
}

void DashLineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TArrayOfFloat& Pattern,
                TCustomPolygonFiller* Filler, TColor32 StrokeColor, bool Closed, TFloat Width, TFloat StrokeWidth) {
  DashF(Bitmap, Points, Pattern, TPaint::Of(Filler), StrokeColor, Closed, Width, StrokeWidth);
}

void DashLineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TRect& ClipRect,
                const TArrayOfFloat& Pattern, TColor32 Color, bool Closed, TFloat Width) {
  DashF(Bitmap, Points, Pattern, TPaint::Of(Color).Clipped(ClipRect), Closed, Width);
}

void DashLineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TRect& ClipRect,
                const TArrayOfFloat& Pattern, TCustomPolygonFiller* Filler, bool Closed, TFloat Width) {
  DashF(Bitmap, Points, Pattern, TPaint::Of(Filler).Clipped(ClipRect), Closed, Width);
}

void DashLineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TRect& ClipRect,
                const TArrayOfFloat& Pattern, TColor32 FillColor, TColor32 StrokeColor, bool Closed, TFloat Width,
                TFloat StrokeWidth) {
  // ClipRect bounds both the dash fill and the edge stroke.
  DashF(Bitmap, Points, Pattern, TPaint::Of(FillColor).Clipped(ClipRect), StrokeColor, Closed, Width, StrokeWidth);
}

void DashLineFS(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, const TRect& ClipRect,
                const TArrayOfFloat& Pattern, TCustomPolygonFiller* Filler, TColor32 StrokeColor, bool Closed,
                TFloat Width, TFloat StrokeWidth) {
  DashF(Bitmap, Points, Pattern, TPaint::Of(Filler).Clipped(ClipRect), StrokeColor, Closed, Width, StrokeWidth);
}

// ---- fixed dashes ----

void DashLineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TArrayOfFixed& Pattern,
                TColor32 Color, bool Closed, TFixed Width) {
  // Fixed dashes use the fixed miter limit and the X polygon entry points.
  DashX(Bitmap, Points, Pattern, TPaint::Of(Color), Closed, Width);
}

void DashLineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TArrayOfFixed& Pattern,
                TCustomPolygonFiller* Filler, bool Closed, TFixed Width) {
  DashX(Bitmap, Points, Pattern, TPaint::Of(Filler), Closed, Width);
}

void DashLineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TArrayOfFixed& Pattern,
                TColor32 FillColor, TColor32 StrokeColor, bool Closed, TFixed Width, TFixed StrokeWidth) {
  // Both the fill and the edge use non-zero winding here, unlike the float two-colour form.
  DashX(Bitmap, Points, Pattern, TPaint::Of(FillColor), StrokeColor, Closed, Width, StrokeWidth);
}

void DashLineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TArrayOfFixed& Pattern,
                TCustomPolygonFiller* Filler, TColor32 StrokeColor, bool Closed, TFixed Width, TFixed StrokeWidth) {
  DashX(Bitmap, Points, Pattern, TPaint::Of(Filler), StrokeColor, Closed, Width, StrokeWidth);
}

void DashLineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TRect& ClipRect,
                const TArrayOfFixed& Pattern, TColor32 Color, bool Closed, TFixed Width) {
  DashX(Bitmap, Points, Pattern, TPaint::Of(Color).Clipped(ClipRect), Closed, Width);
}

void DashLineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TRect& ClipRect,
                const TArrayOfFixed& Pattern, TCustomPolygonFiller* Filler, bool Closed, TFixed Width) {
  DashX(Bitmap, Points, Pattern, TPaint::Of(Filler).Clipped(ClipRect), Closed, Width);
}

void DashLineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TRect& ClipRect,
                const TArrayOfFixed& Pattern, TColor32 FillColor, TColor32 StrokeColor, bool Closed, TFixed Width,
                TFixed StrokeWidth) {
  DashX(Bitmap, Points, Pattern, TPaint::Of(FillColor).Clipped(ClipRect), StrokeColor, Closed, Width, StrokeWidth);
}

void DashLineXS(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, const TRect& ClipRect,
                const TArrayOfFixed& Pattern, TCustomPolygonFiller* Filler, TColor32 StrokeColor, bool Closed,
                TFixed Width, TFixed StrokeWidth) {
  DashX(Bitmap, Points, Pattern, TPaint::Of(Filler).Clipped(ClipRect), StrokeColor, Closed, Width, StrokeWidth);
}

// ---- SimpleFill ----

void SimpleFill(TCustomBitmap32* Bitmap, const TArrayOfFloatPoint& Points, TColor32 EdgeColor, TColor32 FillColor,
                TPolyFillMode FillMode) {
  // Fewer than three points cannot enclose an area, so nothing is drawn.
  if (!Bitmap || Points.size() < 3) return;
  PolygonFS(Bitmap, Points, FillColor, FillMode);
  // The 1-pixel closed edge is drawn over the fill only when its colour differs from the fill
  // colour.
  if (EdgeColor != FillColor) PolylineFS(Bitmap, Points, EdgeColor, true, 1.0f);
}

void SimpleFill(TCustomBitmap32* Bitmap, const TArrayOfFixedPoint& Points, TColor32 EdgeColor, TColor32 FillColor,
                TPolyFillMode FillMode) {
  // Converts the points to float and reuses the float form.
  SimpleFill(Bitmap, FixedPointToFloatPoint(Points), EdgeColor, FillColor, FillMode);
}

}  // namespace qn
