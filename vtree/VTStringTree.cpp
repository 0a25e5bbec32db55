/*
 * Gives cell texts to painting, editing, streams and exports, always through DoGetText, which
 * presets each text to DefaultText. Painting sets up the cell font (tree font, hot-track and
 * selection colours, then OnPaintText), measures the text, shortens it if too wide and draws it
 * inside the margins. The main column's text width is cached in an internal per-node area reserved
 * by the constructor; invalidating a node or changing the main column sets it back to zero, which
 * means unknown. Streams add a caption chunk after each node's base data, and reading it hands the
 * texts to DoNewText. Exports build one TVTExportTable and render it as Unicode, ANSI, CSV, HTML
 * or RTF, or into global memory for the clipboard and OLE data objects.
 */
#include "vtree/VTStringTree.h"

#include "runtime/Streams.h"
#include "runtime/WideText.h"
#include "vtree/VTStreamFormat.h"
#include "vtree/VTStringEditor.h"
#include "vtree/VTText.h"

#include <cstring>

namespace {

// System colours such as clWindowText go through ColorToRGB, so the exported font carries a plain
// RGB value.
TVTExportFont ExportFont(TFont& Font) {
    TVTExportFont font;
    font.Name = AnsiToWide(Font.Name());
    font.Size = Font.Size();
    font.Bold = (Font.Style() & fsBold) != 0;
    font.Italic = (Font.Style() & fsItalic) != 0;
    font.Underline = (Font.Style() & fsUnderline) != 0;
    font.Color = ColorToRGB(Font.Color());
    return font;
}

// Global memory as the clipboard takes it: the bytes and a terminating zero of CharSize bytes.
HGLOBAL ToGlobal(const void* Data, std::size_t Size, std::size_t CharSize) {
    // Empty data gives no block, so ContentToClipboard returns null when there is no content.
    if (Size == 0) return nullptr;
    // GMEM_ZEROINIT zeroes the CharSize extra bytes, and they become the terminator; for example
    // five wide characters give Size 10 and a 12-byte block whose last two bytes are zero.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, Size + CharSize);
    if (!block) return nullptr;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, Data, Size);
        GlobalUnlock(block);
        return block;
    }
    // A block that cannot be locked is freed, so a failure never leaves a block behind.
    GlobalFree(block);
    return nullptr;
}

wchar_t ListSeparator() {
    wchar_t separator[4] = {};
    // Only the first unit of the user's list separator is used; a failed call or an empty answer
    // falls back to a comma.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, separator, 4) > 0 && separator[0])
        return separator[0];
    return L',';
}

} // namespace

TCustomStringTreeOptions::TCustomStringTreeOptions(TCustomVirtualStringTree& Owner)
    : TVirtualTreeOptions(Owner), stringOwner_(Owner) {}

void TCustomStringTreeOptions::SetStringOptions(TVTStringOptions Value) {
    // Only a real change notifies the owner, and it passes the old set so the owner can tell which
    // bits flipped.
    if (string_ == Value) return;
    const TVTStringOptions old = string_;
    string_ = Value;
    stringOwner_.StringOptionsChanged(old);
}

void TCustomStringTreeOptions::Assign(const TCustomVirtualTreeOptions& Source) {
    // The base sets are always copied; StringOptions are copied only from another string tree's
    // options and otherwise stay as they are.
    TVirtualTreeOptions::Assign(Source);
    if (auto* strings = dynamic_cast<const TCustomStringTreeOptions*>(&Source))
        SetStringOptions(strings->string_);
}

TCustomVirtualStringTree::TCustomVirtualStringTree(TComponent* AOwner)
    : TCustomVirtualDrawTree(AOwner) {
    // Reserves one int32 per node for the cached main-column text width; CachedTextWidth addresses
    // it through this offset.
    textWidthOffset_ = AllocateInternalDataArea(sizeof(int32_t));
    UseOptionsClass();
}

std::unique_ptr<TVirtualTreeOptions> TCustomVirtualStringTree::GetOptionsClass() {
    return std::make_unique<TCustomStringTreeOptions>(*this);
}

void TCustomVirtualStringTree::StringOptionsChanged(TVTStringOptions Old) {
    const TVTStringOptions now = TreeOptions().StringOptions();
    // Of the string options, only a toggle of toShowStaticText repaints, and only once the window
    // exists.
    if (Old.Contains(TVTStringOption::toShowStaticText) !=
            now.Contains(TVTStringOption::toShowStaticText) &&
        HandleAllocated())
        Invalidate();
}

TCustomVirtualStringTree::~TCustomVirtualStringTree() {
    // The editor is a child of this window: it goes while the window still stands.
    SetEditLink(nullptr, nullptr, NoColumn);
}

void TCustomVirtualStringTree::SetDefaultText(const std::wstring& Value) {
    if (defaultText_ == Value) return;
    defaultText_ = Value;
    if (HandleAllocated()) Invalidate();
}

std::wstring TCustomVirtualStringTree::Text(PVirtualNode Node, TColumnIndex Column) {
    // Null and the root node are never passed to the owner and get DefaultText; for other nodes
    // OnGetText may overwrite the preset text.
    std::wstring text = defaultText_;
    if (Node && Node != RootNode()) DoGetText(Node, Column, TVSTTextType::ttNormal, text);
    return text;
}

int TCustomVirtualStringTree::DoIncrementalSearch(PVirtualNode Node, const std::wstring& Text) {
    // A user handler replaces the built-in search completely.
    if (OnIncrementalSearch) return TCustomVirtualDrawTree::DoIncrementalSearch(Node, Text);
    // The cell the user reads: the focused column's, else the main column's.
    const TVirtualTreeColumns& columns = Header().Columns();
    const TColumnIndex column = columns.IsValidColumn(FocusedColumn()) ? FocusedColumn()
                                : columns.Count() > 0                  ? Header().MainColumn()
                                                                       : NoColumn;
    const std::wstring cell = this->Text(Node, column);
    // A cell shorter than the search text cannot match, and this check also keeps CompareStringW
    // from reading past the cell's end.
    if (cell.size() < Text.size()) return 1;
    // Returns 0 when the prefix matches ignoring case and 1 otherwise; for example the cell
    // "Apple" and the search "ap" compare their first two units as equal and give 0.
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, cell.c_str(), int(Text.size()),
                          Text.c_str(), int(Text.size())) == CSTR_EQUAL
               ? 0
               : 1;
}

void TCustomVirtualStringTree::SetText(PVirtualNode Node, TColumnIndex Column,
                                       const std::wstring& Value) {
    // The tree keeps no text of its own, so the new text lasts only if the OnNewText handler
    // stores it. InvalidateNode also clears the node's cached width.
    DoNewText(Node, Column, Value);
    InvalidateNode(Node);
}

void TCustomVirtualStringTree::DoGetText(PVirtualNode Node, TColumnIndex Column,
                                         TVSTTextType TextType, std::wstring& Text) {
    if (OnGetText) OnGetText(this, Node, Column, TextType, Text);
}

void TCustomVirtualStringTree::DoNewText(PVirtualNode Node, TColumnIndex Column,
                                         const std::wstring& Text) {
    if (OnNewText) OnNewText(this, Node, Column, Text);
}

void TCustomVirtualStringTree::DoPaintText(TCanvas& Canvas, PVirtualNode Node, TColumnIndex Column,
                                           TVSTTextType TextType) {
    if (OnPaintText) OnPaintText(this, Canvas, Node, Column, TextType);
}

bool TCustomVirtualStringTree::ColumnIsEmpty(PVirtualNode Node, TColumnIndex Column) {
    // Emptiness is judged on the text the owner supplies; column spanning relies on this.
    return Text(Node, Column).empty();
}

std::wstring TCustomVirtualStringTree::DoShortenString(TCanvas& Canvas, PVirtualNode Node,
                                                       TColumnIndex Column, const std::wstring& S,
                                                       int32_t Width) {
    const std::wstring shortened = ShortenString(
        S, Width, CellReadsRightToLeft(Column), 0, [&](const wchar_t* Text, std::size_t Count) {
            return DoTextMeasure(Canvas, Node, Column, std::wstring(Text, Count));
        });
    std::wstring result = shortened;
    bool done = false;
    if (OnShortenString) OnShortenString(this, Canvas, Node, Column, S, Width, result, done);
    // Result starts as the default shortening; the handler's Result is used only when it sets
    // Done.
    return done ? result : shortened;
}

int32_t TCustomVirtualStringTree::DoTextMeasure(TCanvas& Canvas, PVirtualNode Node,
                                                TColumnIndex Column, const std::wstring& Text) {
    int32_t extent = Canvas.TextWidth(Text);
    if (OnMeasureTextWidth) OnMeasureTextWidth(this, Canvas, Node, Column, Text, extent);
    return extent;
}

void TCustomVirtualStringTree::PrepareCellFont(TCanvas& Canvas, PVirtualNode Node,
                                               TColumnIndex Column) {
    TCustomVirtualDrawTree::PrepareCellFont(Canvas, Node, Column);
    DoPaintText(Canvas, Node, Column, TVSTTextType::ttNormal);
}

int32_t TCustomVirtualStringTree::DoGetNodeWidth(PVirtualNode Node, TColumnIndex Column) {
    // Only the main column, or a tree without columns (Column at or below NoColumn), uses the
    // cache, and only for real nodes.
    const bool mainColumn = Column <= NoColumn || Column == Header().MainColumn();
    const bool cached = mainColumn && Node && Node != RootNode();
    // A cached zero means unknown, so the width is measured again.
    if (cached && CachedTextWidth(Node) != 0) return CachedTextWidth(Node);
    TCanvas& canvas = Canvas();
    PrepareCellFont(canvas, Node, Column);
    // Text width plus a margin on each side; for example 60 px of text with a 4 px margin gives
    // 68.
    const int32_t width =
        DoTextMeasure(canvas, Node, Column, Text(Node, Column)) + 2 * TextMargin();
    if (cached) CachedTextWidth(Node) = width;
    return width;
}

TVTRect TCustomVirtualStringTree::InvalidateNode(PVirtualNode Node) {
    // Whatever made the row repaint may have changed its text.
    if (Node && Node != RootNode()) CachedTextWidth(Node) = 0;
    return TCustomVirtualDrawTree::InvalidateNode(Node);
}

void TCustomVirtualStringTree::MainColumnChanged() {
    // The widths kept are the old main column's.
    if (textWidthOffset_ != 0)
        for (PVirtualNode node = GetFirstNoInit(); node; node = GetNextNoInit(node))
            CachedTextWidth(node) = 0;
    TCustomVirtualDrawTree::MainColumnChanged();
}

void TCustomVirtualStringTree::AdjustPaintCellRect(TVTPaintInfo& PaintInfo,
                                                   TColumnIndex& NextNonEmpty) {
    const TVirtualTreeColumns& columns = Header().Columns();
    // Cells are painted left to right: an empty cell that a right-to-left text runs over is
    // met before the text's own cell, which then takes its place.
    const TColumnIndex start = SpanStart(PaintInfo.Node, PaintInfo.Column);
    if (!ColumnIsEmpty(PaintInfo.Node, start)) PaintInfo.Column = start;
    // The span's last cell on the right: the text's own cell when it runs leftwards.
    const TColumnIndex last = ColumnIsRightToLeft(PaintInfo.Column)
                                  ? PaintInfo.Column
                                  : SpanEnd(PaintInfo.Node, PaintInfo.Column);
    int32_t left, right;
    // Only the right edge of the span's last column is used; the cell's left edge stays where it
    // was.
    columns[last].GetAbsoluteBounds(left, right);
    PaintInfo.CellRect.right = right;
    // Painting resumes at the first visible column after the span, so the covered empty cells are
    // not painted over the text.
    NextNonEmpty = columns.GetNextVisibleColumn(last);
}

bool TCustomVirtualStringTree::CellReadsRightToLeft(TColumnIndex Column) {
    const TVirtualTreeColumns& columns = Header().Columns();
    // A valid column counts as right-to-left for any BiDi mode other than bdLeftToRight; otherwise
    // ColumnIsRightToLeft decides.
    return columns.IsValidColumn(Column) ? columns[Column].BiDiMode() != TVTBiDiMode::bdLeftToRight
                                         : ColumnIsRightToLeft(Column);
}

void TCustomVirtualStringTree::UpdateEditBounds() {
    PVirtualNode node = FocusedNode();
    // Only while an edit is running with a link and a focused node; the editor sits on the focused
    // node in EditColumn.
    if (!IsEditing() || !EditLink() || !node) return;
    const TColumnIndex column = EditColumn();
    TVTRect r = GetDisplayRect(node, column, true, true);
    if (TreeOptions().MiscOptions().Contains(TVTMiscOption::toGridExtensions)) {
        const TVTRect cell = GetDisplayRect(node, column, false, true);
        // The text rectangle is stretched to the cell's edge on the side the text runs towards:
        // the left edge for right-to-left reading, the right edge otherwise.
        if (CellReadsRightToLeft(column))
            r.Left = cell.Left;
        else
            r.Right = cell.Right;
    }
    // One pixel comes off the bottom so the editor leaves the horizontal grid line visible.
    if (TreeOptions().PaintOptions().Contains(TVTPaintOption::toShowHorzGridLines)) --r.Bottom;
    EditLink()->SetBounds(r);
}

void TCustomVirtualStringTree::DoPaintNode(const TVTPaintInfo& PaintInfo) {
    TCanvas& canvas = *PaintInfo.Canvas;
    // The font is reset to the tree font for each cell, so a change OnPaintText made for an
    // earlier cell does not carry over.
    canvas.Font().Assign(Font());
    const TVirtualTreeOptions& options = TreeOptions();
    const PVirtualNode node = PaintInfo.Node;
    if (options.PaintOptions().Contains(TVTPaintOption::toHotTrack) && node == HotNode()) {
        canvas.Font().SetStyle(canvas.Font().Style() | fsUnderline);
        canvas.Font().SetColor(Colors().HotColor());
    }
    // On the selection and drop-target colours the text takes the highlight text colour.
    const bool fullRow = options.SelectionOptions().Contains(TVTSelectionOption::toFullRowSelect);
    const bool focused =
        HasInputFocus() || options.PaintOptions().Contains(TVTPaintOption::toPopupMode);
    // With full-row select every cell takes the selection text colour, otherwise only the focused
    // column does.
    if ((fullRow || PaintInfo.Column == FocusedColumn()) &&
        PaintInfo.PaintOptions.Contains(TVTInternalPaintOption::poDrawSelection)) {
        if (node == DropTargetNode()) {
            // On the drop target the highlight colour is used when dropping onto the node or when
            // the node is selected; elsewhere a selected node gets it only while the tree has
            // focus or is in popup mode.
            if (LastDropMode() == TVTDropMode::dmOnNode || Selected(node))
                canvas.Font().SetColor(clHighlightText);
        } else if (Selected(node) && focused) {
            canvas.Font().SetColor(clHighlightText);
        }
    }
    // OnPaintText comes after the tree's own colour choices, so the owner can override them.
    DoPaintText(canvas, node, PaintInfo.Column, TVSTTextType::ttNormal);
    std::wstring text = Text(node, PaintInfo.Column);
    RECT r = PaintInfo.ContentRect;
    r.left += TextMargin();
    r.right -= TextMargin();
    // The prepared font is selected before measuring so the device context measures with it.
    SelectObject(canvas.Handle(), canvas.Font().Handle());
    // Shortening happens only when the measured text is wider than the room; for example 130 px of
    // text in 100 px gets "..." added.
    if (DoTextMeasure(canvas, node, PaintInfo.Column, text) > r.right - r.left)
        text = DoShortenString(canvas, node, PaintInfo.Column, text, r.right - r.left);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (PaintInfo.Alignment == TVTAlignment::taRightJustify) format |= DT_RIGHT;
    if (PaintInfo.Alignment == TVTAlignment::taCenter) format |= DT_CENTER;
    if (PaintInfo.BidiMode != 0) format |= DT_RTLREADING;
    // Transparent background mode keeps whatever was already painted under the text.
    SetBkMode(canvas.Handle(), TRANSPARENT);
    SetTextColor(canvas.Handle(), ColorToRGB(canvas.Font().Color()));
    // Selected again because the shortening handlers receive the canvas and may have changed its
    // font.
    SelectObject(canvas.Handle(), canvas.Font().Handle());
    DrawTextW(canvas.Handle(), text.c_str(), static_cast<int>(text.size()), &r, format);
}

std::shared_ptr<IVTEditLink> TCustomVirtualStringTree::DoCreateEditor(PVirtualNode Node,
                                                                      TColumnIndex Column) {
    std::shared_ptr<IVTEditLink> link = TCustomVirtualDrawTree::DoCreateEditor(Node, Column);
    // An editor from the base tree is kept; otherwise the string tree's own TStringEditLink edits
    // the cell.
    return link ? link : std::make_shared<TStringEditLink>();
}

// ---- Streams ----

void TCustomVirtualStringTree::WriteNode(TStream& Stream, PVirtualNode Node) {
    // The caption chunk follows the base node data and is written only with toSaveCaptions.
    TCustomVirtualDrawTree::WriteNode(Stream, Node);
    if (!TreeOptions().StringOptions().Contains(TVTStringOption::toSaveCaptions)) return;
    const TVirtualTreeColumns& columns = Header().Columns();
    // A tree without columns writes one text, the NoColumn text.
    const int32_t count = std::max(columns.Count(), 1);
    // The chunk is built in memory first because its size must be written before it.
    TMemoryStream chunk;
    WriteUInt32(chunk, static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const std::wstring text = Text(Node, columns.Count() > 0 ? i : NoColumn);
        WriteUInt32(chunk, static_cast<uint32_t>(text.size()));
        // Each wide unit is written as 16 bits. For example two columns "A" and "" give 4+4+2+4 =
        // 14 bytes after the 8-byte header.
        for (wchar_t c : text)
            WriteUInt16(chunk, static_cast<uint16_t>(c));
    }
    WriteUInt32(Stream, CaptionChunk);
    WriteUInt32(Stream, static_cast<uint32_t>(chunk.Size()));
    chunk.SaveToStream(Stream);
}

bool TCustomVirtualStringTree::ReadChunk(TStream& Stream, int Version, PVirtualNode Node,
                                         int32_t ChunkType, int32_t ChunkSize) {
    // Only the caption chunk is handled here; every other type goes to the base reader.
    if (ChunkType != CaptionChunk)
        return TCustomVirtualDrawTree::ReadChunk(Stream, Version, Node, ChunkType, ChunkSize);
    // The chunk's end, taken from the size in its header, bounds every text length read below.
    const int64_t end = Stream.Position() + ChunkSize;
    const uint32_t count = ReadUInt32(Stream);
    const int32_t columns = Header().Columns().Count();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = ReadUInt32(Stream);
        // Each unit is two bytes: a length past the chunk's end is a lie.
        if (length > (end - Stream.Position()) / 2)
            RaiseTreeError(SCorruptStream2, hcTFCorruptStream2);
        std::wstring text(length, L'\0');
        for (wchar_t& c : text)
            c = static_cast<wchar_t>(ReadUInt16(Stream));
        // Texts for columns the reading tree lacks are read and dropped; a tree without columns
        // keeps only the first text, as NoColumn.
        if (columns == 0 ? i == 0 : int32_t(i) < columns)
            DoNewText(Node, columns == 0 ? NoColumn : int32_t(i), text);
    }
    return true;
}

// ---- Exports ----

template <class Visit>
void TCustomVirtualStringTree::ForEachSourceNode(TVSTTextSourceType Source, Visit Each) {
    // All, initialized and visible walk the tree in order; selected and cut/copy walk the sorted
    // lists those calls return.
    switch (Source) {
    case TVSTTextSourceType::tstAll:
        for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
            Each(n);
        break;
    case TVSTTextSourceType::tstInitialized:
        for (PVirtualNode n = GetFirstInitialized(); n; n = GetNextInitialized(n))
            Each(n);
        break;
    case TVSTTextSourceType::tstSelected:
        for (PVirtualNode n : GetSortedSelection(false))
            Each(n);
        break;
    case TVSTTextSourceType::tstCutCopySet:
        for (PVirtualNode n : GetSortedCutCopySet(false))
            Each(n);
        break;
    case TVSTTextSourceType::tstVisible:
        for (PVirtualNode n = GetFirstVisible(); n; n = GetNextVisible(n))
            Each(n);
        break;
    }
}

TVTExportTable TCustomVirtualStringTree::ContentTable(TVSTTextSourceType Source) {
    TVTExportTable table;
    const TVirtualTreeColumns& columns = Header().Columns();
    std::vector<TColumnIndex> shown;
    // Only visible columns are exported, in the order GetNextVisibleColumn walks them, and shown
    // keeps their indices for the row loop.
    for (TColumnIndex c = columns.GetFirstVisibleColumn(); columns.IsValidColumn(c);
         c = columns.GetNextVisibleColumn(c)) {
        const TVirtualTreeColumn& column = columns[c];
        TVTExportColumn out;
        out.Text = column.Text();
        out.Alignment = column.Alignment();
        out.RightToLeft = column.UseRightToLeftReading();
        out.Main = c == Header().MainColumn();
        out.Width = column.Width();
        out.Color = ColorToRGB(static_cast<TColor>(column.Color()));
        table.Columns.push_back(out);
        shown.push_back(c);
    }
    // Without visible columns each row gets one cell, the NoColumn text.
    if (shown.empty()) shown.push_back(NoColumn);
    // A cell whose owner changes the font when it is prepared keeps that font.
    TCanvas& canvas = Canvas();
    // From here to the restore below, every change to the canvas font sets fontChanged_.
    RedirectFontChangeEvent(canvas);
    ForEachSourceNode(Source, [&](PVirtualNode Node) {
        TVTExportRow row;
        row.Level = GetNodeLevel(Node);
        row.Height = Node->NodeHeight;
        for (TColumnIndex c : shown) {
            row.Cells.push_back(Text(Node, c));
            canvas.Font().Assign(Font());
            // Assign itself fires the change handler, so the flag is cleared after it; only a
            // change made by OnPaintText leaves it set.
            fontChanged_ = false;
            DoPaintText(canvas, Node, c, TVSTTextType::ttNormal);
            // nullopt means the cell uses the table's font; otherwise the owner's font is
            // recorded.
            row.Fonts.push_back(fontChanged_ ? std::optional(ExportFont(canvas.Font()))
                                             : std::nullopt);
        }
        table.Rows.push_back(std::move(row));
    });
    RestoreFontChangeEvent(canvas);
    table.Font = ExportFont(Font());
    table.HeaderFont = ExportFont(HeaderFont());
    table.TreeColor = ColorToRGB(Color());
    table.Indent = static_cast<int32_t>(Indent());
    table.Margin = Margin();
    table.HeaderHeight = static_cast<int32_t>(Header().Height());
    table.Border = BorderStyle() != TVTBorderStyle::bsNone;
    table.BorderWidth = BorderWidth();
    const TVTPaintOptions paint = TreeOptions().PaintOptions();
    table.HorzGridLines = paint.Contains(TVTPaintOption::toShowHorzGridLines);
    table.VertGridLines = paint.Contains(TVTPaintOption::toShowVertGridLines);
    table.SolidLines = LineStyle() == TVTLineStyle::lsSolid;
    return table;
}

void TCustomVirtualStringTree::RedirectFontChangeEvent(TCanvas& Canvas) {
    // A second redirect would save the redirecting handler as the one to call, so it is skipped.
    if (fontRedirected_) return;
    fontRedirected_ = true;
    savedFontChange_ = std::move(Canvas.Font().OnChange);
    // Chained: the change is noted and the previous handler still runs.
    Canvas.Font().OnChange = [this](TGraphicsObject* Sender) {
        fontChanged_ = true;
        if (savedFontChange_) savedFontChange_(Sender);
    };
}

void TCustomVirtualStringTree::RestoreFontChangeEvent(TCanvas& Canvas) {
    if (!fontRedirected_) return;
    fontRedirected_ = false;
    // The saved handler goes back to the font and the saved copy is cleared, leaving the tree
    // unredirected.
    Canvas.Font().OnChange = std::move(savedFontChange_);
    savedFontChange_ = nullptr;
}

std::wstring TCustomVirtualStringTree::ContentToUnicode(TVSTTextSourceType Source,
                                                        wchar_t Separator) {
    return ::ContentToUnicode(ContentTable(Source), Separator);
}

std::string TCustomVirtualStringTree::ContentToText(TVSTTextSourceType Source, char Separator) {
    // The separator goes through unsigned char so a code above 127 does not become a negative wide
    // value.
    return WideToAnsi(
        ::ContentToUnicode(ContentTable(Source), static_cast<unsigned char>(Separator)));
}

std::string TCustomVirtualStringTree::ContentToHTML(TVSTTextSourceType Source,
                                                    const std::wstring& Caption) {
    TVTExportTable table = ContentTable(Source);
    table.Caption = Caption;
    return ::ContentToHTML(table);
}

std::string TCustomVirtualStringTree::ContentToRTF(TVSTTextSourceType Source) {
    return ::ContentToRTF(ContentTable(Source));
}

HGLOBAL TCustomVirtualStringTree::ContentToClipboard(UINT Format, TVSTTextSourceType Source) {
    const TVTClipboardFormatIds& ids = TreeClipboardFormats();
    const UINT html = ids.Html, rtf = ids.Rtf, rtfNoObjects = ids.RtfNoObjects, csv = ids.Csv;
    std::string bytes;
    // Unicode text is handled apart: wide units with a two-byte terminator.
    if (Format == CF_UNICODETEXT) {
        const std::wstring text = ContentToUnicode(Source, L'\t');
        return ToGlobal(text.data(), text.size() * sizeof(wchar_t), sizeof(wchar_t));
    }
    if (Format == CF_TEXT)
        bytes = ContentToText(Source, '\t');
    else if (Format == csv)
        bytes = WideToAnsi(::ContentToUnicode(ContentTable(Source), ListSeparator(), true));
    else if (Format == html)
        bytes = ContentToHTML(Source);
    else if (Format == rtf || Format == rtfNoObjects)
        bytes = ContentToRTF(Source);
    // For an unknown format bytes stays empty, so ToGlobal returns null.
    return ToGlobal(bytes.data(), bytes.size(), 1);
}

HRESULT TCustomVirtualStringTree::RenderOLEData(const FORMATETC& FormatEtc, STGMEDIUM& Medium,
                                                bool ForClipboard) {
    // Medium is cleared first, so no path returns a stale medium.
    Medium = STGMEDIUM{};
    // The tree's own node format and any medium other than HGLOBAL are left to the base tree.
    if (FormatEtc.cfFormat == TreeClipboardFormats().VirtualTree ||
        !(FormatEtc.tymed & TYMED_HGLOBAL))
        return TCustomVirtualDrawTree::RenderOLEData(FormatEtc, Medium, ForClipboard);
    // The rows the data object carries: those marked for the clipboard, or those dragged.
    HGLOBAL block =
        ContentToClipboard(FormatEtc.cfFormat, ForClipboard ? TVSTTextSourceType::tstCutCopySet
                                                            : TVSTTextSourceType::tstSelected);
    // A format this tree cannot produce, or empty content, falls back to the base tree.
    if (!block) return TCustomVirtualDrawTree::RenderOLEData(FormatEtc, Medium, ForClipboard);
    Medium.tymed = TYMED_HGLOBAL;
    Medium.hGlobal = block;
    return S_OK;
}
