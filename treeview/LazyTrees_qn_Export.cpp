// The string tree's text exports: HTML, RTF, single-byte and UTF-16
// delimited text, the event-only custom export, their clipboard renderings
// and the comma-separated lines of the top-level rows. Other programs read
// these bytes, so their layout is fixed; only texts that would break the
// surrounding markup or record structure are escaped or quoted.
#include <cstdlib>
#include <cstring>

#include "platform/rtl/Kernel.h"
#include "platform/rtl/Math.h"
#include "treeview/LazyTrees_qn_Internal.h"
#include "treeview/LazyTrees_qn_StringTree.h"

namespace qn {

using lazytrees_internal::ChangeBiDiModeAlignment;
using enum TFontStyle;

// ---------------------------------------------------------------------------
// Append buffers

namespace {

// Growth granule in buffer units: bytes for the ANSI buffer and UTF-16 units for the wide one.
// Every grow that Add or AddNewLine asks for is a multiple of it.
constexpr std::size_t kBufferStep = 4096;

// Rounds up to a whole number of steps. For example, 5000 units give (5000 + 4095) / 4096 = 2
// steps, which is 8192 units, and 0 stays 0.
std::size_t RoundUpToStep(std::size_t Units) { return (Units + kBufferStep - 1) / kBufferStep * kBufferStep; }

// Reallocates a block of T to Capacity + Extra units, keeping the write
// offset.
template <class T>
void GrowBlock(T*& Start, T*& Position, T*& End, std::size_t Extra) {
  // The write offset is kept as a count because realloc may move the block. Position is then
  // rebased on the new block rather than left pointing into the old one.
  std::size_t used = std::size_t(Position - Start);
  std::size_t capacity = std::size_t(End - Start) + Extra;
  // With Start still null (nothing added yet), realloc behaves like malloc. If realloc fails, it
  // leaves the old block in place and Start is untouched, so the destructor still frees it after
  // the throw.
  auto* block = static_cast<T*>(std::realloc(Start, capacity * sizeof(T)));
  if (!block) throw EOutOfMemory(u"Out of memory");
  Start = block;
  Position = block + used;
  End = block + capacity;
}

}  // namespace

// Frees the block built up by GrowBlock. If nothing was ever added, FStart is null and free does
// nothing.
TBufferedAnsiString::~TBufferedAnsiString() { std::free(FStart); }

void TBufferedAnsiString::Grow(std::size_t Units) { GrowBlock(FStart, FPosition, FEnd, Units); }

void TBufferedAnsiString::Add(const char* S, std::size_t Length) {
  if (Length == 0) return;
  // Grows when the free space is not more than Length, so at least one unit always stays free
  // after the copy. The capacity grows by Length rounded up to whole steps, on top of what is
  // already there.
  if (std::size_t(FEnd - FPosition) <= Length) Grow(RoundUpToStep(Length));
  std::memcpy(FPosition, S, Length);
  FPosition += Length;
}

void TBufferedAnsiString::AddNewLine() {
  // Two units are written, but growing whenever fewer than three are free keeps one spare unit
  // after the line break, as Add does.
  if (FEnd - FPosition < 3) Grow(kBufferStep);
  *FPosition++ = '\r';
  *FPosition++ = '\n';
}

TWideBufferedString::~TWideBufferedString() { std::free(FStart); }

void TWideBufferedString::Grow(std::size_t Units) { GrowBlock(FStart, FPosition, FEnd, Units); }

void TWideBufferedString::Add(const Char* S, std::size_t Length) {
  if (Length == 0) return;
  // Same rule as the ANSI buffer: grow unless more than Length units are free, by Length rounded
  // up to whole steps.
  if (std::size_t(FEnd - FPosition) <= Length) Grow(RoundUpToStep(Length));
  // memcpy counts bytes, so the unit count is scaled by the size of one UTF-16 unit.
  std::memcpy(FPosition, S, Length * sizeof(Char));
  FPosition += Length;
}

void TWideBufferedString::AddNewLine() {
  // The wide buffer grows whenever fewer than five units are free before writing its two-unit line
  // break.
  if (FEnd - FPosition < 5) Grow(kBufferStep);
  *FPosition++ = u'\r';
  *FPosition++ = u'\n';
}

// ---------------------------------------------------------------------------
// Text conversions and escapes

namespace {

// Converts UTF-16 to UTF-8 in a scratch buffer first, then appends the result to Out with a single
// Add call.
void AppendUtf8(TBufferedAnsiString& Out, const Char* S, std::size_t Length) {
  // Six bytes per unit cover every sequence written below.
  char small[256];
  std::string large;
  char* buffer = small;
  // Up to 42 units (252 bytes) fit the stack array. At 43 units the bound is 258 bytes, so the
  // heap string is used instead.
  if (Length * 6 > sizeof small) {
    large.resize(Length * 6);
    buffer = large.data();
  }
  char* p = buffer;
  for (std::size_t i = 0; i < Length; ++i) {
    uint32_t c = S[i];
    if (c == 0) continue;  // see WithoutNul
    if (c >= 0xD800 && c <= 0xDFFF) {
      // A pair becomes one code point; a half without its partner has no
      // UTF-8 form and is dropped.
      if (c <= 0xDBFF && i + 1 < Length && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF) {
        // Worked example: D83D followed by DE00 gives 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600. It
        // is written below as four bytes, and ++i consumes the low half.
        c = (c - 0xD800) * 0x400 + (uint32_t(S[i + 1]) - 0xDC00) + 0x10000;
        ++i;
      } else {
        continue;
      }
    }
    // The shortest form is chosen by range. For example, U+00E9 becomes C3 A9: 0xC0 | (0xE9 >> 6)
    // and 0x80 | (0xE9 & 0x3F).
    if (c < 0x80) {
      *p++ = char(c);
    } else if (c < 0x800) {
      *p++ = char(0xC0 | (c >> 6));
      *p++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = char(0xE0 | (c >> 12));
      *p++ = char(0x80 | ((c >> 6) & 0x3F));
      *p++ = char(0x80 | (c & 0x3F));
    } else {
      *p++ = char(0xF0 | (c >> 18));
      *p++ = char(0x80 | ((c >> 12) & 0x3F));
      *p++ = char(0x80 | ((c >> 6) & 0x3F));
      *p++ = char(0x80 | (c & 0x3F));
    }
  }
  Out.Add(buffer, std::size_t(p - buffer));
}

void AddUtf8(TBufferedAnsiString& Out, const String& S) { AppendUtf8(Out, S.data(), S.size()); }

// Text inside HTML: the markup characters as references, so a cell reads
// back as the text it holds and cannot open elements of its own.
void AddHtmlText(TBufferedAnsiString& Out, const String& S) {
  // run marks the start of text not yet written since the last escaped character. So "a<b" goes
  // out as "a", then "&lt;", then "b".
  std::size_t run = 0;
  for (std::size_t i = 0; i < S.size(); ++i) {
    const char* ref = nullptr;
    switch (S[i]) {
      case u'&': ref = "&amp;"; break;
      case u'<': ref = "&lt;"; break;
      case u'>': ref = "&gt;"; break;
      case u'"': ref = "&quot;"; break;
      // Any other character stays in the current run and is written later together with its
      // neighbours.
      default: continue;
    }
    AppendUtf8(Out, S.data() + run, i - run);
    Out.Add(ref, std::strlen(ref));
    run = i + 1;
  }
  // Writes the tail after the last escape, or the whole text when nothing needed escaping.
  AppendUtf8(Out, S.data() + run, S.size() - run);
}

// Every export ends up in a clipboard block that readers take as text up to
// its first U+0000, so a cell's U+0000 would cut off the rest of the
// export: the exports leave it out.
String WithoutNul(const String& S) {
  // Text without U+0000 is returned as it is, so the common case builds no new string.
  if (S.find(Char(0)) == String::npos) return S;
  String result;
  result.reserve(S.size());
  for (Char c : S)
    if (c != 0) result += c;
  return result;
}

AnsiString ToAnsi(const String& Text) {
  const String S = WithoutNul(Text);
  if (S.empty()) return AnsiString();
  // The first call only measures the converted length in bytes, and the second fills a string of
  // exactly that size. Code page 1252 is fixed here and does not follow the user's locale.
  int n = WideCharToMultiByte(1252, 0, S.data(), Integer(S.size()), nullptr, 0, nullptr, nullptr);
  // A failed or zero measurement gives an empty string instead of a negative size.
  AnsiString result(std::size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(1252, 0, S.data(), Integer(S.size()), result.data(), n, nullptr, nullptr);
  return result;
}

AnsiString IntText(Int64 Value) { return std::to_string(Value); }

AnsiString ColorToHex(TColor Color) {
  // The lowest byte is printed first, so 0x00FF8000 becomes "#0080FF". The "#", six hex digits and
  // the terminator fill the eight-byte array exactly.
  Cardinal rgb = Cardinal(ColorToRGB(Color));
  char text[8];
  std::snprintf(text, sizeof text, "#%.2X%.2X%.2X", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  return text;
}

// A delimited field is quoted when it holds the separator or a line break
// or starts with a quote; a reader would otherwise split it or take the
// quotes for its own. Inner quotes are doubled.
template <class S>
bool NeedsQuotes(const S& Text, const S& Separator, bool AnyQuote) {
  // An empty field is never quoted. EndRecord covers the case where a whole record would come out
  // empty.
  if (Text.empty()) return false;
  // Looks for the whole separator as a substring, so separators longer than one unit work. An
  // empty separator, such as a U+0000 separator stripped by ToAnsi, skips this test.
  if (!Separator.empty() && Text.find(Separator) != S::npos) return true;
  for (auto c : Text)
    if (c == '\r' || c == '\n' || (AnyQuote && c == '"')) return true;
  return Text[0] == '"';
}

template <class S>
S Quoted(const S& Text) {
  // Wraps the text in quotes and doubles each inner quote: a"b becomes "a""b".
  S result(1, '"');
  for (auto c : Text) {
    result += c;
    if (c == '"') result += c;
  }
  result += '"';
  return result;
}

// RTL is set for every mode other than left-to-right, and only then is the alignment passed
// through ChangeBiDiModeAlignment.
TAlignment CellAlignment(TAlignment Alignment, TBiDiMode BiDiMode, bool& RTL) {
  RTL = BiDiMode != bdLeftToRight;
  return RTL ? ChangeBiDiModeAlignment(Alignment) : Alignment;
}

const char* HtmlAlign(TAlignment A) {
  // Any alignment other than right or centre, left included, comes out as align=left.
  return A == taRightJustify ? " align=right" : A == taCenter ? " align=center" : " align=left";
}

// A style rule from a font: named (".name{...}") or inline (" style=\"{...}\"").
void AddStyle(TBufferedAnsiString& Out, TFont* Font, const char* Name) {
  // A named rule becomes a class in the style sheet. Without a name it becomes a style attribute
  // on the element being opened, and the quote added at the end closes that attribute.
  if (Name) {
    Out.Add(".");
    Out.Add(Name);
    Out.Add("{");
  } else {
    Out.Add(" style=\"{");
  }
  Out.Add("font-family: '");
  AddUtf8(Out, Font->Name());
  Out.Add("'; ");
  // A negative Size makes the rule use the font's Height in pixels; otherwise Size is written in
  // points.
  if (Font->Size() < 0)
    Out.Add("font-size: " + IntText(Font->Height()) + "px; ");
  else
    Out.Add("font-size: " + IntText(Font->Size()) + "pt; ");
  TFontStyles style = Font->Style();
  // Style, weight and decoration are always written, as normal or none when absent. That way an
  // inline cell style fully replaces the class's values instead of inheriting them.
  Out.Add(style.Contains(fsItalic) ? "font-style: italic; " : "font-style: normal; ");
  Out.Add(style.Contains(fsBold) ? "font-weight: bold; " : "font-weight: normal; ");
  Out.Add(style.Contains(fsUnderline) ? "text-decoration: underline; " : "text-decoration: none; ");
  Out.Add("color: " + ColorToHex(Font->Color()) + ";}");
  if (!Name) Out.Add("\"");
}

}  // namespace

// ---------------------------------------------------------------------------
// Node selection and events

void TCustomLazyStringTree_qn::GetRenderStartValues(TVSTTextSourceType Source, PLazyNode& Node,
                                                    TGetNextNodeProc& GetNextNode) {
  // Sets both the first node and the matching step function. A caller walks the set with node =
  // GetNextNode(node) until it gets null. The lambdas capture this, so they must not outlive the
  // tree.
  switch (Source) {
    case tstInitialized:
      Node = GetFirstInitialized();
      GetNextNode = [this](PLazyNode N) { return GetNextInitialized(N); };
      break;
    case tstSelected:
      Node = GetFirstSelected();
      GetNextNode = [this](PLazyNode N) { return GetNextSelected(N); };
      break;
    case tstCutCopySet:
      Node = GetFirstCutCopy();
      GetNextNode = [this](PLazyNode N) { return GetNextCutCopy(N); };
      break;
    case tstVisible:
      Node = GetFirstVisible(nullptr, true);
      GetNextNode = [this](PLazyNode N) { return GetNextVisible(N, true); };
      break;
    case tstChecked:
      Node = GetFirstChecked(csCheckedNormal);
      GetNextNode = [this](PLazyNode N) { return GetNextChecked(N, csCheckedNormal); };
      break;
    // Any other source walks every node in the tree with GetFirst and GetNext.
    default:
      Node = GetFirst();
      GetNextNode = [this](PLazyNode N) { return GetNext(N); };
      break;
  }
}

// Filters by export mode. emChecked keeps only csCheckedNormal and emUnchecked only
// csUncheckedNormal, so other check states are left out of both. Any other mode keeps every node.
bool TCustomLazyStringTree_qn::CanExportNode(PLazyNode Node) {
  switch (TreeOptions()->ExportMode()) {
    case emChecked: return Node->CheckState == csCheckedNormal;
    case emUnchecked: return Node->CheckState == csUncheckedNormal;
    default: return true;
  }
}

void TCustomLazyStringTree_qn::DoBeforeTreeExport(TVTExportType ExportType) {
  if (Assigned(OnBeforeTreeExport)) OnBeforeTreeExport(this, ExportType);
}
void TCustomLazyStringTree_qn::DoAfterTreeExport(TVTExportType ExportType) {
  if (Assigned(OnAfterTreeExport)) OnAfterTreeExport(this, ExportType);
}
void TCustomLazyStringTree_qn::DoBeforeHeaderExport(TVTExportType ExportType) {
  if (Assigned(OnBeforeHeaderExport)) OnBeforeHeaderExport(this, ExportType);
}
void TCustomLazyStringTree_qn::DoAfterHeaderExport(TVTExportType ExportType) {
  if (Assigned(OnAfterHeaderExport)) OnAfterHeaderExport(this, ExportType);
}
void TCustomLazyStringTree_qn::DoBeforeColumnExport(TVTExportType ExportType, TColumnIndex Column) {
  if (Assigned(OnBeforeColumnExport)) OnBeforeColumnExport(this, ExportType, Column);
}
void TCustomLazyStringTree_qn::DoColumnExport(TVTExportType ExportType, TColumnIndex Column) {
  if (Assigned(OnColumnExport)) OnColumnExport(this, ExportType, Column);
}
void TCustomLazyStringTree_qn::DoAfterColumnExport(TVTExportType ExportType, TColumnIndex Column) {
  if (Assigned(OnAfterColumnExport)) OnAfterColumnExport(this, ExportType, Column);
}
bool TCustomLazyStringTree_qn::DoBeforeNodeExport(TVTExportType ExportType, PLazyNode Node) {
  // The node events return true when no handler is set, so a tree without handlers exports every
  // node. A before-node handler that returns false skips the node in each export that consults it.
  return Assigned(OnBeforeNodeExport) ? OnBeforeNodeExport(this, ExportType, Node) : true;
}
bool TCustomLazyStringTree_qn::DoNodeExport(TVTExportType ExportType, PLazyNode Node) {
  return Assigned(OnNodeExport) ? OnNodeExport(this, ExportType, Node) : true;
}
bool TCustomLazyStringTree_qn::DoAfterNodeExport(TVTExportType ExportType, PLazyNode Node) {
  return Assigned(OnAfterNodeExport) ? OnAfterNodeExport(this, ExportType, Node) : true;
}

// ---------------------------------------------------------------------------
// HTML

namespace {

// Undoes the canvas font redirection however an export ends.
struct TFontRedirection {
  TBaseLazyTree_qn* Tree;
  TCanvas* Canvas;
  // Redirects on construction and restores in the destructor, so an exception thrown by a paint
  // handler still restores the canvas. Copying is deleted so the restore runs exactly once.
  TFontRedirection(TBaseLazyTree_qn* ATree, TCanvas* ACanvas) : Tree(ATree), Canvas(ACanvas) {
    Tree->RedirectFontChangeEvent(Canvas);
  }
  ~TFontRedirection() { Tree->RestoreFontChangeEvent(Canvas); }
  TFontRedirection(const TFontRedirection&) = delete;
  TFontRedirection& operator=(const TFontRedirection&) = delete;
};

}  // namespace

AnsiString TCustomLazyStringTree_qn::ContentToHTML(TVSTTextSourceType Source, const String& Caption) {
  TBufferedAnsiString buffer;
  TCanvas* canvas = Canvas();
  TFontRedirection redirection(this, canvas);

  // One padding string is shared by both border classes and the header row, so every cell gets the
  // same left and right margin.
  const AnsiString cellPadding =
      "padding-left:" + IntText(FMargin) + "px;padding-right:" + IntText(FMargin) + "px;";
  const AnsiString indentWidth = IntText(FIndent);
  TBufferedAnsiString attributes;
  // The attributes start with a space so they can follow the bgcolor value directly in the table
  // tag.
  attributes.Add(" ");
  if (!Caption.empty()) {
    attributes.Add("caption=\"");
    AddHtmlText(attributes, Caption);
    attributes.Add("\"");
  }
  // The border is one more than the tree's border width, so a width of 0 gives border="1".
  if (BorderStyle() != bsNone) attributes.Add(" border=\"" + IntText(Int64(BorderWidth()) + 1) + "\" frame=box");

  // Declares UTF-8, which matches how AddUtf8 and AddHtmlText write every text.
  buffer.Add("<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  buffer.Add("<style type=\"text/css\">");
  buffer.AddNewLine();
  AddStyle(buffer, Font(), "default");
  buffer.AddNewLine();
  AddStyle(buffer, FHeader->Font(), "header");
  buffer.AddNewLine();

  const TVTPaintOptions paint = TreeOptions()->PaintOptions();
  const bool horzLines = paint.Contains(toShowHorzGridLines), vertLines = paint.Contains(toShowVertGridLines);
  // The value ends in a semicolon so it can be joined straight into the border declarations below.
  const AnsiString lineStyle = FLineStyle == lsSolid ? "solid;" : "dotted;";
  if (horzLines)
    buffer.Add(".noborder{border-style:" + lineStyle + " border-bottom:1;border-left:0;border-right:0; border-top:0;" +
               cellPadding + "}");
  else
    buffer.Add(".noborder{border-style:none;" + cellPadding + "}");
  buffer.AddNewLine();
  buffer.Add(".normalborder {border-top:none; border-left:none; vertical-align:top;");
  buffer.Add(vertLines ? "border-right:1 " + lineStyle : AnsiString("border-right:none;"));
  buffer.Add(horzLines ? "border-bottom:1 " + lineStyle : AnsiString("border-bottom:none;"));
  buffer.Add(cellPadding + "}</style>");
  buffer.AddNewLine();

  buffer.Add("<table class=\"default\" bgcolor=" + ColorToHex(Color()) + attributes.AsString() +
             " cellspacing=\"0\" cellpadding=" + IntText(FMargin) + ">");
  buffer.AddNewLine();

  PLazyNode node;
  TGetNextNodeProc getNext;
  GetRenderStartValues(Source, node, getNext);
  // The level walk runs before the header is written because the header's colspan needs maxLevel.
  // Only nodes that CanExportNode lets through count, so levels reached only by filtered nodes get
  // no extra columns.
  Cardinal maxLevel = 0;
  for (PLazyNode run = node; run; run = getNext(run))
    if (CanExportNode(run)) maxLevel = std::max(maxLevel, GetNodeLevel(run));

  TLazyTreeColumns* columns = FHeader->Columns();
  const bool useColumns = FHeader->UseColumns();
  const TColumnIndex mainColumn = FHeader->MainColumn();
  TColumnsArray visible;
  if (useColumns) {
    visible = columns->GetVisibleColumns();
    DoBeforeHeaderExport(etHTML);
    buffer.Add("<tr class=\"header\" style=\"" + cellPadding + "\">");
    buffer.AddNewLine();
    for (TLazyTreeColumn* column : visible) {
      if (!column->Options().Contains(coVisible)) continue;
      TColumnIndex index = column->Index();
      DoBeforeColumnExport(etHTML, index);
      buffer.Add("<th height=\"" + IntText(FHeader->Height()) + "px\"");
      bool rtl;
      TAlignment alignment = CellAlignment(column->CaptionAlignment(), column->BiDiMode(), rtl);
      if (rtl) buffer.Add(" dir=\"rtl\"");
      buffer.Add(HtmlAlign(alignment));
      // The main column's header spans maxLevel + 1 table columns: one per indent cell plus the
      // text cell. With maxLevel 2 that is colspan 3.
      if (maxLevel > 0 && index == mainColumn) buffer.Add(" colspan=\"" + IntText(Int64(maxLevel) + 1) + "\"");
      buffer.Add(" bgcolor=" + ColorToHex(clBtnFace) + " width=\"" + IntText(column->Width()) + "px\">");
      if (!column->Text().empty()) AddHtmlText(buffer, column->Text());
      buffer.Add("</th>");
      DoAfterColumnExport(etHTML, index);
    }
    buffer.Add("</tr>");
    buffer.AddNewLine();
    DoAfterHeaderExport(etHTML);
  }

  for (; node; node = getNext(node)) {
    if (!CanExportNode(node) || !DoBeforeNodeExport(etHTML, node)) continue;
    const Cardinal level = GetNodeLevel(node);
    const AnsiString height = IntText(node->NodeHeight);
    buffer.Add(" <tr class=\"default\">");
    buffer.AddNewLine();
    // Without columns, each row has one cell with a null column and index NoColumn.
    const std::size_t cells = useColumns ? visible.size() : 1;
    for (std::size_t i = 0; i < cells; ++i) {
      TLazyTreeColumn* column = useColumns ? visible[i] : nullptr;
      if (column && !column->Options().Contains(coVisible)) continue;
      const TColumnIndex index = column ? column->Index() : NoColumn;
      const bool ownColor = column && !column->Options().Contains(coParentColor);
      // Each cell starts from the tree's font. FFontChanged is cleared here and read after
      // DoPaintText to decide whether this cell carries its own inline style.
      canvas->Font()->Assign(Font());
      FFontChanged = false;
      DoPaintText(node, canvas, index, ttNormal);
      const bool isMain = index == mainColumn;
      // In the main column, one &nbsp; indent cell per level goes before the text cell.
      if (isMain)
        for (Cardinal l = 0; l < level; ++l) {
          // If the column has its own colour, every indent cell gets that colour and the indent
          // width. Otherwise only the first indent cell carries the row height and the border
          // class.
          if (ownColor)
            buffer.Add("<td class=\"noborder\" width=\"" + indentWidth + "\" height=\"" + height +
                       "px\" bgcolor=" + ColorToHex(column->Color()) + ">&nbsp;</td>");
          else if (l == 0)
            buffer.Add(" <td height=\"" + height + "px\" class=\"normalborder\">&nbsp;</td>");
          else
            buffer.Add(" <td>&nbsp;</td>");
        }
      if (FFontChanged) {
        buffer.Add(" <td class=\"normalborder\" ");
        AddStyle(buffer, canvas->Font(), nullptr);
        buffer.Add(" height=\"" + height + "px\"");
      } else {
        buffer.Add(" <td class=\"normalborder\"  height=\"" + height + "px\"");
      }
      bool rtl;
      TAlignment alignment = column ? CellAlignment(column->Alignment(), column->BiDiMode(), rtl)
                                    : CellAlignment(FAlignment, BiDiMode(), rtl);
      if (rtl) buffer.Add(" dir=\"rtl\"");
      buffer.Add(HtmlAlign(alignment));
      // The text cell spans the levels the node lacks, so every row fills as many cells as the
      // header. With maxLevel 2: a level-1 node has one indent cell and colspan 2, level 0 has
      // none and colspan 3, and level 2 has two cells and no colspan.
      if (isMain && maxLevel > 0 && level < maxLevel)
        buffer.Add(" colspan=\"" + IntText(Int64(maxLevel) - level + 1) + "\"");
      if (ownColor) buffer.Add(" bgcolor=" + ColorToHex(column->Color()));
      buffer.Add(">");
      String text = Text(node, index);
      if (!text.empty()) AddHtmlText(buffer, text);
      buffer.Add("</td>");
    }
    // The after-node event's result is not used here; the row is closed either way.
    DoAfterNodeExport(etHTML, node);
    buffer.Add(" </tr>");
    buffer.AddNewLine();
  }
  buffer.Add("</table>");
  return buffer.AsString();
}

// ---------------------------------------------------------------------------
// RTF

namespace {

// The running state of the RTF text writer: the font and colour tables it
// fills and what the last text switched to.
struct TRtfWriter {
  // A font's index in Fonts is its \f number, and a colour's index in Colors plus one is its \cf
  // number.
  TBufferedAnsiString& Out;
  std::vector<String> Fonts;
  std::vector<Cardinal> Colors;
  // These start values can never equal a real index or size, so the first Write always emits \f,
  // \cf and \fs.
  Integer CurrentFont = -1;
  Integer CurrentColor = -1;
  Integer CurrentSize = INT32_MIN;

  void Write(const String& Text, TFont* Font) {
    if (Text.empty()) return;
    TFontStyles style = Font->Style();
    if (style.Contains(fsUnderline)) Out.Add("\\ul");
    if (style.Contains(fsItalic)) Out.Add("\\i");
    if (style.Contains(fsBold)) Out.Add("\\b");
    // The index is taken before push_back, so a new name gets the old size, which is exactly the
    // position it is appended at.
    auto f = std::find(Fonts.begin(), Fonts.end(), Font->Name());
    Integer fontIndex = Integer(f - Fonts.begin());
    if (f == Fonts.end()) Fonts.push_back(Font->Name());
    if (fontIndex != CurrentFont) {
      CurrentFont = fontIndex;
      Out.Add("\\f" + IntText(fontIndex));
    }
    // Masked to 24 bits so colours with the same RGB share one table entry.
    Cardinal rgb = Cardinal(ColorToRGB(Font->Color())) & 0xFFFFFF;
    auto c = std::find(Colors.begin(), Colors.end(), rgb);
    Integer colorIndex = Integer(c - Colors.begin());
    if (c == Colors.end()) Colors.push_back(rgb);
    if (colorIndex != CurrentColor) {
      CurrentColor = colorIndex;
      // \cf numbers start at 1 because the colour table opens with an empty entry before the first
      // colour.
      Out.Add("\\cf" + IntText(Int64(colorIndex) + 1));
    }
    if (Font->Size() != CurrentSize) {
      CurrentSize = Font->Size();
      // \fs takes half-points, so a size of 10 writes \fs20.
      Out.Add("\\fs" + IntText(Int64(CurrentSize) * 2));
    }
    // The space ends the last control word so the text cannot run into it.
    Out.Add(" ");
    char unit[24];
    for (std::size_t i = 0; i < Text.size(); ++i) {
      const Char ch = Text[i];
      if (ch == 0) continue;  // see WithoutNul
      // CR LF, LF and a lone CR each end a line.
      if (ch == u'\n' || (ch == u'\r' && (i + 1 == Text.size() || Text[i + 1] != u'\n'))) {
        Out.Add("{\\par}");
      } else if (ch != u'\r') {
        // \u takes a signed 16-bit number.
        int n = std::snprintf(unit, sizeof unit, "\\u%d\\'3f", int(int16_t(ch)));
        Out.Add(unit, std::size_t(n));
      }
    }
    // Switches the styles off after the text so they do not carry into the next Write.
    if (style.Contains(fsUnderline)) Out.Add("\\ul0");
    if (style.Contains(fsItalic)) Out.Add("\\i0");
    if (style.Contains(fsBold)) Out.Add("\\b0");
  }
};

// LeftToo decides whether left alignment is written as \ql. Body cells pass false and rely on
// \pard resetting paragraph properties.
const char* RtfAlign(TAlignment A, bool LeftToo) {
  return A == taRightJustify ? "\\qr" : A == taCenter ? "\\qc" : LeftToo ? "\\ql" : "";
}

}  // namespace

AnsiString TCustomLazyStringTree_qn::ContentToRTF(TVSTTextSourceType Source) {
  TBufferedAnsiString body;
  // The body is written first and wrapped afterwards because the font and colour tables fill up
  // while cells are written, yet they must come before the text in the document.
  TRtfWriter writer{body, {}, {}};
  TCanvas* canvas = Canvas();
  TFontRedirection redirection(this, canvas);

  const bool useColumns = FHeader->UseColumns();
  const TColumnIndex mainColumn = FHeader->MainColumn();
  // Falls back to 96 when the screen reports no positive pixel density, which keeps the divisions
  // below defined.
  const Integer ppi = Screen->PixelsPerInch() > 0 ? Screen->PixelsPerInch() : 96;
  TColumnsArray visible;
  body.Add("\\uc1\\trowd\\trgaph70");
  if (useColumns) {
    visible = FHeader->Columns()->GetVisibleColumns();
    Int64 right = 0;
    for (TLazyTreeColumn* column : visible) {
      // \cellx takes each cell's right edge in twips from the row's left edge, so widths are
      // summed. At 96 ppi, columns of 100 and 50 pixels give \cellx1500 and \cellx2250.
      right += column->Width();
      body.Add("\\cellx" + IntText(Round(Double(right) * 1440 / ppi)));
    }
  } else {
    body.Add("\\cellx" + IntText(Round(Double(ClientWidth()) * 1440 / ppi)));
  }

  if (useColumns) {
    DoBeforeHeaderExport(etRTF);
    body.Add("\\pard\\intbl");
    for (TLazyTreeColumn* column : visible) {
      if (!column->Options().Contains(coVisible)) continue;
      DoBeforeColumnExport(etRTF, column->Index());
      bool rtl;
      body.Add(RtfAlign(CellAlignment(column->CaptionAlignment(), column->BiDiMode(), rtl), true));
      writer.Write(column->Text(), FHeader->Font());
      body.Add("\\cell");
      DoAfterColumnExport(etRTF, column->Index());
    }
    body.Add("\\row");
    DoAfterHeaderExport(etRTF);
  }

  PLazyNode node;
  TGetNextNodeProc getNext;
  GetRenderStartValues(Source, node, getNext);
  // The tab string is cached and rebuilt only when the level changes; level 3 gives \tab\tab\tab.
  AnsiString tabs;
  Integer tabsLevel = 0;
  for (; node; node = getNext(node)) {
    if (!CanExportNode(node) || !DoBeforeNodeExport(etRTF, node)) continue;
    const Integer level = Integer(GetNodeLevel(node));
    const std::size_t cells = useColumns ? visible.size() : 1;
    for (std::size_t i = 0; i < cells; ++i) {
      TLazyTreeColumn* column = useColumns ? visible[i] : nullptr;
      if (column && !column->Options().Contains(coVisible)) continue;
      const TColumnIndex index = column ? column->Index() : NoColumn;
      body.Add("\\pard\\intbl");
      bool rtl;
      TAlignment alignment = column ? CellAlignment(column->Alignment(), column->BiDiMode(), rtl)
                                    : CellAlignment(FAlignment, BiDiMode(), rtl);
      body.Add(RtfAlign(alignment, false));
      canvas->Font()->Assign(Font());
      FFontChanged = false;
      DoPaintText(node, canvas, index, ttNormal);
      // Only the main column is indented, and level-0 nodes get no tabs.
      if (index == mainColumn && level > 0) {
        if (level != tabsLevel) {
          tabs.clear();
          for (Integer l = 0; l < level; ++l) tabs += "\\tab";
          tabsLevel = level;
        }
        body.Add(tabs + " ");
      }
      // Uses the canvas font as DoPaintText left it, so a handler's font changes show up in the
      // RTF.
      writer.Write(Text(node, index), canvas->Font());
      body.Add("\\cell");
    }
    body.Add("\\row");
    body.AddNewLine();
    DoAfterNodeExport(etRTF, node);
  }
  body.Add("\\pard\\par");

  TBufferedAnsiString result;
  // The font table is built after the body. Each name is converted to code page 1252 by ToAnsi,
  // and names are listed in index order so they match the \f numbers already written.
  result.Add("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1043{\\fonttbl");
  for (std::size_t i = 0; i < writer.Fonts.size(); ++i)
    result.Add("{\\f" + IntText(Int64(i)) + " " + ToAnsi(writer.Fonts[i]) + ";}");
  result.Add("}{\\colortbl;");
  // Each colour is written as red from the low byte, then green, then blue, in the order Write
  // first met them.
  for (Cardinal rgb : writer.Colors)
    result.Add("\\red" + IntText(rgb & 0xFF) + "\\green" + IntText((rgb >> 8) & 0xFF) + "\\blue" +
               IntText((rgb >> 16) & 0xFF) + ";");
  result.Add("}");
  // The buffer holds two units: the one-digit measurement answer and its terminator. An answer of
  // '0' selects the first paper size; any other answer, or a failed call, selects the second.
  Char measure[2] = {0, 0};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 2) > 0 && measure[0] == u'0')
    result.Add("\\paperw16840\\paperh11907");
  else
    result.Add("\\paperw15840\\paperh12240");
  result.Add("\\margl720\\margr720\\margt720\\margb720");
  result.Add(body.AsString());
  result.Add("}");
  return result.AsString();
}

// ---------------------------------------------------------------------------
// Delimited text

namespace {

// The layout both text exports share; B is the buffer, S its string type.
template <class B, class S>
struct TDelimitedWriter {
  // Out and Separator are references, so the writer must not outlive the buffer or separator it
  // was given.
  B& Out;
  const S& Separator;
  // Holds maxLevel separators; all padding is cut from it.
  S Tabs;

  void AddPadding(Cardinal Count) {
    // Writes Count separators, clamped to the length of Tabs. With separator "," and Count 2 this
    // gives ",,".
    std::size_t n = std::min<std::size_t>(std::size_t(Count) * Separator.size(), Tabs.size());
    Out.Add(Tabs.data(), n);
  }

  // A record of one empty field would be an empty line, which readers take
  // for no record at all: the row would be lost on the way back.
  void EndRecord(std::size_t RecordStart) {
    // Only a record that wrote nothing at all gets the two quotes. A row of empty fields still
    // contains separators and is left as it is.
    if (Out.Length() == RecordStart) {
      static constexpr typename S::value_type kEmptyField[] = {'"', '"'};
      Out.Add(kEmptyField, 2);
    }
    Out.AddNewLine();
  }
};

}  // namespace

AnsiString TCustomLazyStringTree_qn::ContentToText(TVSTTextSourceType Source, Char Separator) {
  // The separator goes through ToAnsi, so a U+0000 separator becomes empty and then neither
  // separators nor padding are written.
  return ContentToText(Source, ToAnsi(String(1, Separator)));
}

AnsiString TCustomLazyStringTree_qn::ContentToText(TVSTTextSourceType Source, const AnsiString& Separator) {
  TBufferedAnsiString buffer;
  PLazyNode first;
  TGetNextNodeProc getNext;
  GetRenderStartValues(Source, first, getNext);
  Cardinal maxLevel = 0;
  // Unlike the HTML export, maxLevel here counts every node of the source, filtered or not.
  for (PLazyNode run = first; run; run = getNext(run)) maxLevel = std::max(maxLevel, GetNodeLevel(run));
  TDelimitedWriter<TBufferedAnsiString, AnsiString> w{buffer, Separator, {}};
  for (Cardinal l = 0; l < maxLevel; ++l) w.Tabs += Separator;

  auto addField = [&](const AnsiString& Text) {
    // AnyQuote is true here, so any field containing a quote is wrapped and its quotes doubled.
    if (NeedsQuotes(Text, Separator, true))
      buffer.Add(Quoted(Text));
    else
      buffer.Add(Text);
  };
  const bool useColumns = FHeader->UseColumns();
  const TColumnIndex mainColumn = FHeader->MainColumn();
  TColumnsArray visible;
  if (useColumns) {
    visible = FHeader->Columns()->GetVisibleColumns();
    const std::size_t start = buffer.Length();
    for (std::size_t i = 0; i < visible.size(); ++i) {
      addField(ToAnsi(visible[i]->Text()));
      // The main column spans the level padding in every row, the header
      // included, so captions stay above their columns.
      if (visible[i]->Index() == mainColumn) w.AddPadding(maxLevel);
      // The separator goes only between fields, never after the last one.
      if (i + 1 < visible.size()) buffer.Add(Separator);
    }
    w.EndRecord(start);
  }
  for (PLazyNode node = first; node; node = getNext(node)) {
    if (!CanExportNode(node) || !DoBeforeNodeExport(etText, node)) continue;
    const Cardinal level = GetNodeLevel(node);
    const std::size_t start = buffer.Length();
    if (useColumns) {
      for (std::size_t i = 0; i < visible.size(); ++i) {
        TLazyTreeColumn* column = visible[i];
        if (!column->Options().Contains(coVisible)) continue;
        const bool isMain = column->Index() == mainColumn;
        // In the main column, the node's level in separators goes before the text and maxLevel -
        // level after it, so every row has the same number of fields. With a tab separator and
        // maxLevel 2, a level-1 node "x" gives tab, x, tab.
        if (isMain) w.AddPadding(level);
        addField(ToAnsi(Text(node, column->Index())));
        // maxLevel is the maximum over this same walk, so maxLevel - level cannot wrap below zero.
        if (isMain) w.AddPadding(maxLevel - level);
        if (i + 1 < visible.size()) buffer.Add(Separator);
      }
    } else {
      // The level padding is made of separators, so the row's one text is
      // a field like a column's and is quoted like one.
      w.AddPadding(level);
      addField(ToAnsi(Text(node, NoColumn)));
    }
    DoAfterNodeExport(etText, node);
    // The after-node event fires before the line break that closes the record.
    w.EndRecord(start);
  }
  return buffer.AsString();
}

String TCustomLazyStringTree_qn::ContentToUnicode(TVSTTextSourceType Source, Char Separator) {
  return ContentToUnicode(Source, String(1, Separator));
}

String TCustomLazyStringTree_qn::ContentToUnicode(TVSTTextSourceType Source, const String& Separator) {
  TWideBufferedString buffer;
  PLazyNode first;
  TGetNextNodeProc getNext;
  GetRenderStartValues(Source, first, getNext);
  Cardinal maxLevel = 0;
  for (PLazyNode run = first; run; run = getNext(run)) maxLevel = std::max(maxLevel, GetNodeLevel(run));
  TDelimitedWriter<TWideBufferedString, String> w{buffer, Separator, {}};
  for (Cardinal l = 0; l < maxLevel; ++l) w.Tabs += Separator;

  // Quotes inside a text are left alone unless the text needs quoting.
  auto addField = [&](const String& Field) {
    // U+0000 is stripped before the quoting test; in the ANSI export, ToAnsi did this instead.
    const String text = WithoutNul(Field);
    if (NeedsQuotes(text, Separator, false))
      buffer.Add(Quoted(text));
    else
      buffer.Add(text);
  };
  const bool useColumns = FHeader->UseColumns();
  const TColumnIndex mainColumn = FHeader->MainColumn();
  TColumnsArray visible;
  if (useColumns) {
    visible = FHeader->Columns()->GetVisibleColumns();
    const std::size_t start = buffer.Length();
    for (std::size_t i = 0; i < visible.size(); ++i) {
      addField(visible[i]->Text());
      if (visible[i]->Index() == mainColumn) w.AddPadding(maxLevel);
      if (i + 1 < visible.size()) buffer.Add(Separator);
    }
    w.EndRecord(start);
  }
  // This loop writes every node from the walk; it applies neither CanExportNode nor the node
  // events that ContentToText uses.
  for (PLazyNode node = first; node; node = getNext(node)) {
    const Cardinal level = GetNodeLevel(node);
    const std::size_t start = buffer.Length();
    if (useColumns) {
      for (std::size_t i = 0; i < visible.size(); ++i) {
        TLazyTreeColumn* column = visible[i];
        if (!column->Options().Contains(coVisible)) continue;
        const bool isMain = column->Index() == mainColumn;
        if (isMain) w.AddPadding(level);
        addField(Text(node, column->Index()));
        if (isMain) w.AddPadding(maxLevel - level);
        if (i + 1 < visible.size()) buffer.Add(Separator);
      }
    } else {
      w.AddPadding(level);
      addField(Text(node, NoColumn));
    }
    w.EndRecord(start);
  }
  return buffer.AsString();
}

// ---------------------------------------------------------------------------
// Custom export: the events alone

void TCustomLazyStringTree_qn::ContentToCustom(TVSTTextSourceType Source) {
  // Writes no text at all: it only fires the export events in the same order the other exports do,
  // leaving all output to the handlers.
  DoBeforeTreeExport(etCustom);
  // Header events fire only when columns are in use and the header is visible.
  if (FHeader->UseColumns() && FHeader->Options().Contains(hoVisible)) {
    DoBeforeHeaderExport(etCustom);
    // Each visible column gets its before, column and after events in turn.
    for (TLazyTreeColumn* column : FHeader->Columns()->GetVisibleColumns()) {
      DoBeforeColumnExport(etCustom, column->Index());
      DoColumnExport(etCustom, column->Index());
      DoAfterColumnExport(etCustom, column->Index());
    }
    DoAfterHeaderExport(etCustom);
  }
  PLazyNode node;
  TGetNextNodeProc getNext;
  GetRenderStartValues(Source, node, getNext);
  for (; node; node = getNext(node)) {
    if (!CanExportNode(node) || !DoBeforeNodeExport(etCustom, node)) continue;
    DoNodeExport(etCustom, node);
    DoAfterNodeExport(etCustom, node);
  }
  DoAfterTreeExport(etCustom);
}

// ---------------------------------------------------------------------------
// Clipboard renderings

namespace {

// %.8d zero-pads to eight digits, so "StartHTML:" and 97 give StartHTML:00000097 followed by CR
// LF. This keeps each description line a fixed length as long as values stay below 100000000.
AnsiString EightDigits(const char* Name, Integer Value) {
  char line[48];
  std::snprintf(line, sizeof line, "%s%.8d\r\n", Name, Value);
  return line;
}

}  // namespace

// The offsets count bytes; the description lines have a fixed length, so
// the fragment always starts at byte 269.
AnsiString MakeCFHtmlData(const AnsiString& Fragment) {
  static constexpr char kDocType[] = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
  static constexpr char kPrefix[] =
      "<html><head><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"></head><body><!--StartFragment-->";
  static constexpr char kSuffix[] = "<!--EndFragment--></body></html>";
  static_assert(sizeof kDocType - 1 == 62 && sizeof kPrefix - 1 == 110 && sizeof kSuffix - 1 == 32);
  // 97 is the byte length of the five description lines: 13 for the Version line, then 20, 18, 24
  // and 22 for the four offset lines. StartHTML points at the doctype, and the fragment begins
  // after the doctype and prefix: 97 + 62 + 110 = 269.
  const Integer startHTML = 97, startFragment = startHTML + 62 + 110;
  // For example, a 1000-byte fragment gives EndFragment 1269 and, after the 32-byte suffix,
  // EndHTML 1301.
  const Integer endFragment = startFragment + Integer(Fragment.size()), endHTML = endFragment + 32;
  AnsiString result = "Version:1.0\r\n";
  result += EightDigits("StartHTML:", startHTML);
  result += EightDigits("EndHTML:", endHTML);
  result += EightDigits("StartFragment:", startFragment);
  result += EightDigits("EndFragment:", endFragment);
  result += kDocType;
  result += kPrefix;
  result += Fragment;
  result += kSuffix;
  return result;
}

namespace {

HGLOBAL CopyToGlobal(const void* Data, std::size_t Bytes) {
  // GHND gives a moveable, zero-filled block. The handle goes to the caller, who owns it; null is
  // returned if allocation fails.
  HGLOBAL block = GlobalAlloc(GHND | GMEM_SHARE, Bytes);
  if (!block) return nullptr;
  if (void* p = GlobalLock(block)) {
    std::memcpy(p, Data, Bytes);
    GlobalUnlock(block);
  }
  return block;
}

}  // namespace

HGLOBAL TCustomLazyStringTree_qn::ContentToClipboard(Word Format, TVSTTextSourceType Source) {
  if (Format == CF_TEXT) {
    AnsiString text = ContentToText(Source, AnsiString("\t"));
    // The + 1 copies the terminating zero that c_str provides, so readers find the end of the
    // text.
    return CopyToGlobal(text.c_str(), text.size() + 1);
  }
  if (Format == CF_UNICODETEXT) {
    String text = ContentToUnicode(Source, u'\t');
    // size counts UTF-16 units, so the byte count is two per unit, terminator included.
    return CopyToGlobal(text.c_str(), 2 * (text.size() + 1));
  }
  AnsiString text;
  // A registered format id may be zero, and each test checks for that first so a zero id never
  // matches. CSV uses the locale's list separator instead of a tab.
  if (CF_CSV && Format == CF_CSV)
    text = ContentToText(Source, FormatSettings.ListSeparator);
  else if ((CF_VRTF && Format == CF_VRTF) || (CF_VRTFNOOBJS && Format == CF_VRTFNOOBJS))
    text = ContentToRTF(Source);
  else if (CF_HTML && Format == CF_HTML)
    text = MakeCFHtmlData(ContentToHTML(Source));
  else
    return nullptr;
  return CopyToGlobal(text.c_str(), text.size() + 1);
}

// OLE methods never let an exception escape: whatever a handler raises
// while rendering becomes E_FAIL.
HRESULT TCustomLazyStringTree_qn::RenderOLEData(const TFormatEtc& FormatEtcIn, TStgMedium& Medium,
                                                bool ForClipboard) {
  try {
    // The base class renders first; the text formats are tried only when it does not return S_OK.
    HRESULT result = inherited::RenderOLEData(FormatEtcIn, Medium, ForClipboard);
    if (result == S_OK) return result;
    // Clipboard rendering exports the cut/copy set, and other rendering exports the selection.
    if (HGLOBAL block = ContentToClipboard(FormatEtcIn.cfFormat, ForClipboard ? tstCutCopySet : tstSelected)) {
      Medium.tymed = TYMED_HGLOBAL;
      Medium.hGlobal = block;
      // With pUnkForRelease null, whoever receives the medium frees hGlobal itself.
      Medium.pUnkForRelease = nullptr;
      return S_OK;
    }
    // No text format matched, so the base class's result is passed on.
    return result;
  } catch (...) {
    return E_FAIL;
  }
}

// ---------------------------------------------------------------------------
// Comma-separated lines of the top-level rows

void TCustomLazyStringTree_qn::GetDataFromGrid(TStringList* List, bool IncludeHeading) {
  TreeAssert(List != nullptr, u"List must not be nil");
  TLazyTreeColumns* columns = FHeader->Columns();
  const Integer count = columns->Count();
  // Without columns a row is the one text of the whole row.
  if (count == 0) {
    // Only top-level rows are listed; their children are never visited.
    for (PLazyNode node = GetFirstChild(nullptr); node; node = GetNextSibling(node)) {
      String text = Text(node, NoColumn);
      // An empty text is replaced by a single space before quoting. AnsiQuotedStr wraps the text
      // in quotes and doubles any quotes inside it.
      List->Add(AnsiQuotedStr(text.empty() ? String(u" ") : text, u'"'));
    }
    return;
  }
  if (IncludeHeading) {
    String line;
    // Every column is taken by index, hidden ones included, not just the visible ones.
    for (Integer i = 0; i < count; ++i) {
      if (i > 0) line += u',';
      line += AnsiQuotedStr(columns->Items(i)->Text(), u'"');
    }
    List->Add(line);
  }
  for (PLazyNode node = GetFirstChild(nullptr); node; node = GetNextSibling(node)) {
    String line;
    for (Integer i = 0; i < count; ++i) {
      String text = Text(node, i);
      if (text.empty()) text = u" ";
      if (i > 0) line += u',';
      line += AnsiQuotedStr(text, u'"');
    }
    List->Add(line);
  }
}

bool TCustomLazyStringTree_qn::SaveToCSVFile(const String& FileName, bool IncludeHeading) {
  // An empty file name returns false without building anything; otherwise the method returns true
  // once SaveToFile has run.
  if (FileName.empty()) return false;
  TStringList list;
  GetDataFromGrid(&list, IncludeHeading);
  list.SaveToFile(FileName);
  return true;
}

}  // namespace qn
