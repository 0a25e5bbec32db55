// The string tree in its window: its exports of a tree with hostile texts equal the golden
// files, the clipboard blocks end with their terminating zero, the rich edit control reads
// the RTF back to the same texts, the captions travel with streamed nodes, and the in-place
// editor opens on F2, takes a new text with Enter and drops it with Esc; typed characters
// search the rows by the start of their text.
#include "DrawTreeFixture.h"
#include "ExportTable.h"
#include "gui/Form.h"
#include "runtime/Application.h"
#include "runtime/Streams.h"
#include "runtime/WideText.h"
#include "tests/support/Pump.h"
#include "vtree/VTStringEditor.h"
#include "vtree/VTStringTree.h"

#include <gtest/gtest.h>

#include <richedit.h>

#include <map>
#include <vector>

namespace {

// A form with one string tree of three columns. Each node's int data indexes Texts, and every
// accepted edit is also appended to NewTexts.
struct TStringScene {
    TForm Form{nullptr};
    TVirtualStringTree* Tree = nullptr;
    std::vector<std::vector<std::wstring>> Texts; // per node, per column
    std::vector<std::wstring> NewTexts;

    TStringScene() {
        Form.SetBorderStyle(TFormBorderStyle::bsNone);
        Form.SetBounds(40, 40, 420, 200);
        // Parented to the form below, so the tree has a window that can take messages and focus.
        Tree = new TVirtualStringTree(&Form);
        Tree->SetBounds(0, 0, 420, 200);
        Tree->SetParent(&Form);
        // The node data is an int index into Texts, which every handler uses to find the node's
        // cells.
        Tree->SetNodeDataSize(sizeof(int));
        // A fixed face and size for cells and header, which the exports name (for example "8pt
        // Tahoma"), so the output can match the golden files.
        Tree->Font().SetName("Tahoma");
        Tree->Font().SetSize(8);
        Tree->HeaderFont().SetName("Tahoma");
        Tree->HeaderFont().SetSize(8);
        TVTHeaderOptions header = Tree->Header().Options();
        Tree->Header().SetOptions(header.Include(TVTHeaderOption::hoVisible));
        // Columns 0, 1 and 2 take x 0 to 120, 120 to 200 and 200 to 280. Column 1 is
        // right-justified.
        for (int c = 0; c < 3; ++c) {
            TVirtualTreeColumn& column = Tree->Header().Columns().Add();
            column.SetText(ExportColumns[c]);
            column.SetWidth(c == 0 ? 120 : 80);
            if (c == 1) column.SetAlignment(TVTAlignment::taRightJustify);
        }
        Tree->OnGetText = [this](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex Column,
                                 TVSTTextType, std::wstring& Text) {
            int index = *Tree->GetNodeData<int>(Node);
            // An index past Texts, or NoColumn (-1), leaves Text as the tree passed it in.
            if (index < int(Texts.size()) && Column >= 0) Text = Texts[index][Column];
        };
        Tree->OnNewText = [this](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex Column,
                                 const std::wstring& Text) {
            int index = *Tree->GetNodeData<int>(Node);
            // Writes the edit back, so a later Text() read returns it. NewTexts records the text
            // even for a node with no entry in Texts.
            if (index < int(Texts.size()) && Column >= 0) Texts[index][Column] = Text;
            NewTexts.push_back(Text);
        };
        // Shown, so the window exists for the SendMessage calls and painting.
        Form.Show();
    }

    // Focuses a cell and presses F2 on the tree: the running edit's link, null for none.
    TStringEditLink* EditCell(PVirtualNode Node, TColumnIndex Column);

    // The hostile table's rows: levels 0, 1, 1, 0.
    void AddHostileRows() {
        // parent tracks the last level-0 node, so rows 1 and 2 (level 1) become children of row 0
        // and row 3 is top-level again.
        PVirtualNode parent = nullptr;
        for (int r = 0; r < 4; ++r) {
            PVirtualNode node = Tree->InsertNode(ExportLevels[r] ? parent : nullptr,
                                                 TVTNodeAttachMode::amAddChildLast);
            *Tree->GetNodeData<int>(node) = r;
            Texts.push_back({ExportCells[r][0], ExportCells[r][1], ExportCells[r][2]});
            if (ExportLevels[r] == 0) parent = node;
        }
        // Expands everything, so walks, exports and the editor see all four rows.
        Tree->FullExpand();
    }
};

// Copies all of GlobalSize, which may exceed what was written, so callers cut at the first zero.
// It then frees the block, taking ownership from the caller.
std::string Block(HGLOBAL Memory) {
    std::string bytes(static_cast<const char*>(GlobalLock(Memory)), GlobalSize(Memory));
    GlobalUnlock(Memory);
    GlobalFree(Memory);
    return bytes;
}

TEST(StringTreeTest, ExportsEqualTheGoldenFiles) {
    TStringScene s;
    s.AddHostileRows();
    // The Unicode export is converted to UTF-8, since the golden file is stored that way.
    EXPECT_EQ(WideToUtf8(s.Tree->ContentToUnicode(TVSTTextSourceType::tstAll, L'\t')),
              ReadGolden("export.txt"));
    EXPECT_EQ(s.Tree->ContentToHTML(TVSTTextSourceType::tstAll), ReadGolden("export.html"));
    EXPECT_EQ(s.Tree->ContentToRTF(TVSTTextSourceType::tstAll), ReadGolden("export.rtf"));
    // Only the selected rows, when asked for them.
    s.Tree->SetSelected(s.Tree->GetFirst(), true);
    // tstSelected exports the header line and the selected first row only, with cells
    // tab-separated and lines ended by CR LF.
    EXPECT_EQ(s.Tree->ContentToUnicode(TVSTTextSourceType::tstSelected, L'\t'),
              L"Name\tSize\tNote \"n\"\r\na,b\t1\tsay \"hi\"\r\n");
}

// The table's border attribute is one wider than the tree's border ring, and absent without
// a border.
TEST(StringTreeTest, TheHtmlTablesBorderFollowsTheTreesBorder) {
    // The HTML border attribute expected for each border style and width.
    struct TRow {
        const char* name;
        TVTBorderStyle style;
        int width;
        const char* attribute; // empty: none
    };
    // Width 0 gives border 1 and width 3 gives border 4; bsNone writes no attribute at any width.
    const TRow rows[] = {
        {"a plain border", TVTBorderStyle::bsSingle, 0, "border=\"1\" frame=box"},
        {"a wide ring", TVTBorderStyle::bsSingle, 3, "border=\"4\" frame=box"},
        {"no border", TVTBorderStyle::bsNone, 3, ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TStringScene s;
        s.AddHostileRows();
        s.Tree->SetBorderStyle(row.style);
        s.Tree->SetBorderWidth(row.width);
        const std::string html = s.Tree->ContentToHTML(TVSTTextSourceType::tstAll);
        // Takes the opening table tag up to its '>', excluding the '>'.
        const std::size_t start = html.find("<table ");
        const std::string table = html.substr(start, html.find('>', start) - start);
        // For the no-border row the empty attribute leaves two spaces between the colour and
        // cellspacing, and the export must match that exactly.
        EXPECT_EQ(table, std::string("<table class=\"default\" bgcolor=#FFFFFF ") + row.attribute +
                             " cellspacing=\"0\" cellpadding=\"0\"");
    }
}

TEST(StringTreeTest, ClipboardBlocksEndWithTheirTerminatingZero) {
    TStringScene s;
    s.AddHostileRows();
    // Registering a name returns the same format id on every call, so these match the ids the tree
    // uses.
    const UINT csv = RegisterClipboardFormatA("CSV");
    const UINT html = RegisterClipboardFormatA("HTML Format");
    const UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    // The locale's list separator is a comma here.
    std::string block = Block(s.Tree->ContentToClipboard(csv, TVSTTextSourceType::tstAll));
    // The CSV block up to its first zero equals the table quoted for a comma separator in ANSI.
    EXPECT_EQ(block.substr(0, block.find('\0')),
              WideToAnsi(ContentToUnicode(HostileTable(), L',', true)));
    // Every text format gives a non-empty block that contains a zero byte.
    for (UINT format : {UINT(CF_TEXT), csv, html, rtf}) {
        block = Block(s.Tree->ContentToClipboard(format, TVSTTextSourceType::tstAll));
        ASSERT_FALSE(block.empty()) << format;
        EXPECT_NE(block.find('\0'), std::string::npos) << format;
    }
    block = Block(s.Tree->ContentToClipboard(CF_UNICODETEXT, TVSTTextSourceType::tstAll));
    // Reads the block as UTF-16: two bytes per character, with an odd trailing byte dropped.
    std::wstring unicode(reinterpret_cast<const wchar_t*>(block.data()), block.size() / 2);
    EXPECT_EQ(unicode.substr(0, unicode.find(L'\0')),
              s.Tree->ContentToUnicode(TVSTTextSourceType::tstAll, L'\t'));
    // A format the tree cannot produce gives no block at all.
    EXPECT_EQ(s.Tree->ContentToClipboard(CF_BITMAP, TVSTTextSourceType::tstAll), nullptr);
}

TEST(StringTreeTest, TheRichEditControlReadsTheRtfBackToTheSameTexts) {
    TStringScene s;
    s.AddHostileRows();
    // Loading this library registers the RichEdit20W window class used next.
    ASSERT_NE(LoadLibraryA("riched20.dll"), nullptr);
    HWND edit = CreateWindowExW(0, L"RichEdit20W", L"", WS_CHILD | ES_MULTILINE, 0, 0, 400, 300,
                                s.Form.Handle(), nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    const std::string rtf = s.Tree->ContentToRTF(TVSTTextSourceType::tstAll);
    // EM_SETTEXTEX with RTF text makes the control parse it as RTF rather than show the markup.
    SETTEXTEX set{ST_DEFAULT, CP_ACP};
    SendMessageW(edit, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set),
                 reinterpret_cast<LPARAM>(rtf.c_str()));
    const int length = GetWindowTextLengthW(edit);
    // One extra character for the terminator GetWindowTextW writes. The string is then shrunk to
    // the count actually copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), length + 1)));
    DestroyWindow(edit);
    // Every cell's text, in order, each line of it whole.
    std::size_t at = 0;
    // Each line of each cell must appear in order, after the previous match. "x\r\ny" looks for
    // "x" and then for "y" after it. An empty cell looks for "", which always matches at the
    // current position.
    for (const auto& row : ExportCells)
        for (const wchar_t* cell : row) {
            std::wstring expected = cell;
            for (std::size_t from = 0; from <= expected.size();) {
                std::size_t end = expected.find(L"\r\n", from);
                // With no further CR LF, npos takes the rest of the cell.
                std::wstring line =
                    expected.substr(from, end == std::wstring::npos ? end : end - from);
                std::size_t found = text.find(line, at);
                ASSERT_NE(found, std::wstring::npos)
                    << "missing: " << WideToUtf8(line) << " in " << WideToUtf8(text);
                at = found + line.size();
                if (end == std::wstring::npos) break;
                from = end + 2;
            }
        }
}

TEST(StringTreeTest, CaptionsTravelWithStreamedNodes) {
    TStringScene source;
    source.AddHostileRows();
    TMemoryStream stream;
    // A string tree saves its captions by default, so the stream holds every cell's text.
    source.Tree->SaveToStream(stream);

    TStringScene target;
    std::map<PVirtualNode, std::vector<std::wstring>> read;
    // Loading hands each caption back through OnNewText. The map collects them per loaded node and
    // column.
    target.Tree->OnNewText = [&](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex Column,
                                 const std::wstring& Text) {
        read[Node].resize(3);
        read[Node][Column] = Text;
    };
    stream.SetPosition(0);
    target.Tree->LoadFromStream(stream);
    // Four nodes: the two top-level rows and the two children of the first.
    ASSERT_EQ(target.Tree->TotalCount(), 4u);
    int r = 0;
    for (PVirtualNode n = target.Tree->GetFirst(); n; n = target.Tree->GetNext(n), ++r)
        EXPECT_EQ(read[n], (std::vector<std::wstring>{ExportCells[r][0], ExportCells[r][1],
                                                      ExportCells[r][2]}))
            << "row " << r;
}

// Key down, then key up. The key-up lParam sets the previous-state and transition bits with a
// repeat count of one, as Windows does for a released key.
void Key(HWND Window, WPARAM Key) {
    SendMessageW(Window, WM_KEYDOWN, Key, 1);
    SendMessageW(Window, WM_KEYUP, Key, 0xC0000001);
}

// Focus must sit on the tree and the cell, so F2 starts an edit there. Returns null if no edit
// started or the link is not a TStringEditLink.
TStringEditLink* TStringScene::EditCell(PVirtualNode Node, TColumnIndex Column) {
    Tree->SetFocus();
    Tree->SetFocusedNode(Node);
    Tree->SetFocusedColumn(Column);
    Key(Tree->Handle(), VK_F2);
    return Tree->IsEditing() ? dynamic_cast<TStringEditLink*>(Tree->EditLink().get()) : nullptr;
}

TEST(StringTreeTest, F2OpensTheEditorEnterTakesTheTextEscDropsIt) {
    TStringScene s;
    s.AddHostileRows();
    TVTMiscOptions misc = s.Tree->TreeOptions().MiscOptions();
    s.Tree->TreeOptions().SetMiscOptions(misc.Include(TVTMiscOption::toEditable));
    PVirtualNode node = s.Tree->GetFirst();
    // Column 2 of the first row holds say "hi", which the editor must show.
    TStringEditLink* link = s.EditCell(node, 2);
    ASSERT_NE(link, nullptr);
    HWND edit = link->Edit()->Handle();
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_EQ(GetFocus(), edit);
    wchar_t shown[64] = {};
    GetWindowTextW(edit, shown, 64);
    EXPECT_STREQ(shown, L"say \"hi\"");
    // Over the cell's text, at least as wide as the text.
    RECT r;
    GetWindowRect(edit, &r);
    // Turns the editor's screen rectangle into tree client coordinates; a RECT is two POINTs.
    MapWindowPoints(nullptr, s.Tree->Handle(), reinterpret_cast<POINT*>(&r), 2);
    TVTRect cell = s.Tree->GetDisplayRect(node, 2, true, true);
    EXPECT_EQ(r.left, cell.Left);
    EXPECT_EQ(r.top, cell.Top);

    // The result is exactly "Z", so the typed character replaces all of the shown text. Enter then
    // ends the edit and hands the text to OnNewText.
    SendMessageW(edit, WM_CHAR, L'Z', 1);
    Key(edit, VK_RETURN);
    EXPECT_FALSE(s.Tree->IsEditing());
    EXPECT_FALSE(IsWindowVisible(edit));
    ASSERT_EQ(s.NewTexts, std::vector<std::wstring>{L"Z"});
    EXPECT_EQ(s.Tree->Text(node, 2), L"Z");

    // The cell is still focused, so F2 opens a second edit of it.
    Key(s.Tree->Handle(), VK_F2);
    ASSERT_TRUE(s.Tree->IsEditing());
    link = dynamic_cast<TStringEditLink*>(s.Tree->EditLink().get());
    edit = link->Edit()->Handle();
    SendMessageW(edit, WM_CHAR, L'Q', 1);
    Key(edit, VK_ESCAPE);
    EXPECT_FALSE(s.Tree->IsEditing());
    // Esc ends the edit without calling OnNewText, so the list still holds only "Z".
    EXPECT_EQ(s.NewTexts.size(), 1u);
    EXPECT_EQ(s.Tree->Text(node, 2), L"Z");
    // The cancelled editor is released from the message loop, not inside its own key.
    for (int i = 0; i < 100 && IsWindow(edit); ++i)
        Application().ProcessMessages();
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(s.Tree->EditLink(), nullptr);
}

// The node is already focused and selected, so a click on its text starts an edit only after the
// edit delay. The loop waits up to about 5 seconds for it.
TEST(StringTreeTest, ASlowSecondClickOnTheFocusedCellOpensTheEditor) {
    TStringScene s;
    s.AddHostileRows();
    TVTMiscOptions misc = s.Tree->TreeOptions().MiscOptions();
    s.Tree->TreeOptions().SetMiscOptions(misc.Include(TVTMiscOption::toEditable));
    s.Tree->SetEditDelay(50);
    PVirtualNode node = s.Tree->GetFirst();
    s.Tree->SetFocus();
    s.Tree->SetFocusedNode(node);
    s.Tree->SetFocusedColumn(2);
    s.Tree->SetSelected(node, true);
    TVTRect text = s.Tree->GetDisplayRect(node, 2, true, false);
    // Clicks the centre of the cell's text rectangle.
    LPARAM at = MAKELPARAM((text.Left + text.Right) / 2, (text.Top + text.Bottom) / 2);
    SendMessageW(s.Tree->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(s.Tree->Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(s.Tree->IsEditing()) << "the edit waits for the edit delay";
    for (int i = 0; i < 500 && !s.Tree->IsEditing(); ++i) {
        Application().ProcessMessages();
        Sleep(10);
    }
    ASSERT_TRUE(s.Tree->IsEditing());
    auto* link = dynamic_cast<TStringEditLink*>(s.Tree->EditLink().get());
    ASSERT_NE(link, nullptr);
    Key(link->Edit()->Handle(), VK_ESCAPE);
    EXPECT_FALSE(s.Tree->IsEditing());
}

// ---- Options, widths and cell painting ----

// How many pixels of the colour a rectangle of the shot holds.
int CountPixels(TBitmap& Shot, RECT R, TColor Color) {
    int count = 0;
    for (int y = R.top; y < R.bottom; ++y)
        for (int x = R.left; x < R.right; ++x)
            count += Shot.ScanLine(y)[x] == Pixel(Color);
    return count;
}

// Sizes the shot to the client area and paints the whole tree into it at offset 0, so shot pixels
// match client coordinates.
TBitmap& PaintShot(TVirtualStringTree& Tree, TBitmap& Shot) {
    Shot.SetSize(Tree.ClientWidth(), Tree.ClientHeight());
    Tree.PaintTree(Shot.Canvas(), {0, 0, Shot.Width(), Shot.Height()}, {0, 0}, WindowPaintOptions);
    return Shot;
}

TEST(StringTreeTest, AStringTreeHasItsOwnOptionsWithTheStringSet) {
    TStringScene s;
    TCustomStringTreeOptions& options = s.Tree->TreeOptions();
    // The default string options, which the test compares as raw bits.
    EXPECT_EQ(options.StringOptions().ToBits(), 5u) << "saving captions and growing the editor";
    // The options class a string tree creates is TCustomStringTreeOptions, so the string options
    // exist.
    EXPECT_NE(dynamic_cast<TCustomStringTreeOptions*>(s.Tree->GetOptionsClass().get()), nullptr);
    TVirtualStringTree other(nullptr);
    other.TreeOptions().SetStringOptions({TVTStringOption::toShowStaticText});
    other.TreeOptions().SetMiscOptions({TVTMiscOption::toEditable});
    // Assign copies both the string options and the misc options from the other tree.
    options.Assign(other.TreeOptions());
    EXPECT_EQ(options.StringOptions(), TVTStringOptions{TVTStringOption::toShowStaticText});
    EXPECT_TRUE(options.MiscOptions().Contains(TVTMiscOption::toEditable));

    // Without toSaveCaptions the texts stay behind when nodes are streamed.
    s.AddHostileRows();
    TMemoryStream with, without;
    options.SetStringOptions(DefaultStringOptions);
    s.Tree->SaveToStream(with);
    options.SetStringOptions({});
    s.Tree->SaveToStream(without);
    // Dropping toSaveCaptions leaves the texts out, so the same tree streams fewer bytes.
    EXPECT_LT(without.Size(), with.Size());
}

// Counts measurements per column. Each one adds 100, so the node width must show it.
TEST(StringTreeTest, TheMainColumnsTextWidthIsMeasuredOnceUntilTheNodeChanges) {
    TStringScene s;
    s.AddHostileRows();
    std::map<TColumnIndex, int> measured;
    s.Tree->OnMeasureTextWidth = [&](TBaseVirtualTree*, TCanvas&, PVirtualNode, TColumnIndex Column,
                                     const std::wstring&, int32_t& Extent) {
        ++measured[Column];
        Extent += 100;
    };
    PVirtualNode node = s.Tree->GetFirst();
    const int32_t width = s.Tree->DoGetNodeWidth(node, 0);
    EXPECT_GE(width, 100) << "the measuring handler's extent counts";
    // The second call returns the kept width without measuring column 0 again.
    EXPECT_EQ(s.Tree->DoGetNodeWidth(node, 0), width);
    EXPECT_EQ(measured[0], 1) << "kept with the node";
    s.Tree->DoGetNodeWidth(node, 1);
    s.Tree->DoGetNodeWidth(node, 1);
    EXPECT_EQ(measured[1], 2) << "other columns are measured each time";
    // Invalidating the node drops its kept width.
    s.Tree->InvalidateNode(node);
    s.Tree->DoGetNodeWidth(node, 0);
    EXPECT_EQ(measured[0], 2) << "an invalidated node is measured again";
    s.Tree->ReinitNode(node, false);
    s.Tree->DoGetNodeWidth(node, 0);
    EXPECT_EQ(measured[0], 3) << "and a re-initialised one";
    // Switching the main column away and back drops the kept width of every node.
    s.Tree->Header().SetMainColumn(2);
    s.Tree->Header().SetMainColumn(0);
    s.Tree->DoGetNodeWidth(node, 0);
    EXPECT_EQ(measured[0], 4) << "and every node after the main column changed";
}

TEST(StringTreeTest, AutoSpanColumnsPaintsATextOverTheEmptyCellsInItsReadingOrder) {
    // Columns 0, 1 and 2 span x 0 to 120, 120 to 200 and 200 to 280, the row y 0 to 18.
    const RECT in0{4, 2, 116, 16}, in1{124, 2, 196, 16}, in2{204, 2, 276, 16};
    // Thirty W's, far wider than any one column.
    const std::wstring text = L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    struct TRow {
        const char* name;
        bool rightToLeft, span;
        std::vector<std::wstring> cells;
        RECT reached, unreached;
    };
    // Without spanning, the text stays in its own cell. With toAutoSpanColumns it runs into the
    // empty neighbour: in1 for left to right, and in0, never in2, for right to left.
    const TRow rows[] = {
        {"left to right, no span", false, false, {text, L"", L""}, in0, in1},
        {"left to right, into the cells on the right", false, true, {text, L"", L""}, in1, {}},
        {"right to left, no span", true, false, {L"", text, L""}, in1, in0},
        {"right to left, into the cell on the left", true, true, {L"", text, L""}, in0, in2},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TStringScene s;
        if (row.rightToLeft) s.Tree->SetBiDiMode(TVTBiDiMode::bdRightToLeft);
        s.Tree->SetColor(clWhite);
        s.Tree->Font().SetColor(clBlack);
        // A single row, whose node data 0 selects these cells.
        s.Texts = {row.cells};
        PVirtualNode node = s.Tree->InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast);
        *s.Tree->GetNodeData<int>(node) = 0;
        if (row.span) {
            TVTAutoOptions autoOptions = s.Tree->TreeOptions().AutoOptions();
            s.Tree->TreeOptions().SetAutoOptions(
                autoOptions.Include(TVTAutoOption::toAutoSpanColumns));
        }
        std::vector<std::wstring> shortened;
        // Only records what the tree asks to shorten; a text that fits or spans is never passed
        // here.
        s.Tree->OnShortenString = [&](TBaseVirtualTree*, TCanvas&, PVirtualNode, TColumnIndex,
                                      const std::wstring& S, int32_t, std::wstring&,
                                      bool&) { shortened.push_back(S); };
        TBitmap shot;
        PaintShot(*s.Tree, shot);
        // More than 20 black pixels, so the text itself and not stray marks reaches there.
        EXPECT_GT(CountPixels(shot, row.reached, clBlack), 20) << "the text reaches there";
        EXPECT_EQ(CountPixels(shot, row.unreached, clBlack), 0) << "but not there";
        // Only a non-spanning text must be shortened, because it is wider than its cell.
        if (!row.span) {
            ASSERT_FALSE(shortened.empty()) << "a text wider than its cell is shortened";
            EXPECT_EQ(shortened.back(), text);
        }
        if (row.span && row.rightToLeft) HoldForScreenshot();
    }
}

// A string tree whose drop target a test sets as a drag over it would.
struct TMarkedTree : TVirtualStringTree {
    using TVirtualStringTree::TVirtualStringTree;
    void MarkDropTarget(PVirtualNode Node, TVTDropMode Mode) {
        SetDropTargetNode(Node);
        lastDropMode_ = Mode;
    }
};

// On a yellow tree with black text and red as the hot colour, each row checks that one colour is
// painted in the text area and another is not.
TEST(StringTreeTest, TheHotRowIsUnderlinedInTheHotColourAndTheDropTargetTakesHighlightText) {
    struct TRow {
        const char* name;
        bool hot;
        TVTDropMode dropMode; // dmNowhere: not the drop target
        TColor seen, unseen;
    };
    const TRow rows[] = {
        {"a plain row", false, TVTDropMode::dmNowhere, clBlack, clRed},
        {"the hot row", true, TVTDropMode::dmNowhere, clRed, clBlack},
        {"the drop target, on it", false, TVTDropMode::dmOnNode, clHighlightText, clBlack},
        {"the drop target, above it", false, TVTDropMode::dmAbove, clBlack, clHighlightText},
    };
    for (const TRow& row : rows) {
        TForm form(nullptr);
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        form.SetBounds(40, 40, 200, 100);
        auto* tree = new TMarkedTree(&form);
        tree->SetBounds(0, 0, 200, 100);
        tree->SetParent(&form);
        tree->SetColor(clYellow);
        tree->Font().SetColor(clBlack);
        tree->Colors().SetHotColor(clRed);
        TVTPaintOptions paint = tree->TreeOptions().PaintOptions();
        tree->TreeOptions().SetPaintOptions(
            paint.Include(TVTPaintOption::toHotTrack).Exclude(TVTPaintOption::toThemeAware));
        tree->OnGetText = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType,
                             std::wstring& Text) { Text = L"HHHH"; };
        tree->SetRootNodeCount(1);
        form.Show();
        PVirtualNode node = tree->GetFirst();
        if (row.hot) tree->SetHotNode(node);
        if (row.dropMode != TVTDropMode::dmNowhere) tree->MarkDropTarget(node, row.dropMode);
        TBitmap shot;
        shot.SetSize(tree->ClientWidth(), tree->ClientHeight());
        tree->PaintTree(shot.Canvas(), {0, 0, shot.Width(), shot.Height()}, {0, 0},
                        WindowPaintOptions);
        // The first row's text area: the 120 pixels of x and 18 of y in which "HHHH" is drawn.
        const RECT text{0, 0, 120, 18};
        EXPECT_GT(CountPixels(shot, text, row.seen), 0) << row.name;
        EXPECT_EQ(CountPixels(shot, text, row.unseen), 0) << row.name;
    }
}

// With grid extensions the editor starts at the text's left edge, runs to the column's right edge
// and stops one pixel above the grid line. With toAutoGrowEditor it widens as the text grows.
TEST(StringTreeTest, TheEditorCoversTheRestOfTheCellWithGridExtensionsAndGrowsWithItsText) {
    TStringScene s;
    s.AddHostileRows();
    TVTMiscOptions misc = s.Tree->TreeOptions().MiscOptions();
    s.Tree->TreeOptions().SetMiscOptions(
        misc.Include(TVTMiscOption::toEditable).Include(TVTMiscOption::toGridExtensions));
    TVTPaintOptions paint = s.Tree->TreeOptions().PaintOptions();
    s.Tree->TreeOptions().SetPaintOptions(paint.Include(TVTPaintOption::toShowHorzGridLines));
    PVirtualNode node = s.Tree->GetFirst();
    TStringEditLink* link = s.EditCell(node, 2);
    ASSERT_NE(link, nullptr);
    // The text rectangle (third argument true) and the whole cell (false) give the two edges the
    // editor must meet.
    const TVTRect text = s.Tree->GetDisplayRect(node, 2, true, true);
    const TVTRect cell = s.Tree->GetDisplayRect(node, 2, false, true);
    TVTRect bounds = link->GetBounds();
    EXPECT_EQ(bounds.Left, text.Left);
    EXPECT_EQ(bounds.Right, cell.Right) << "to the column's right edge";
    EXPECT_EQ(bounds.Bottom, text.Bottom - 1) << "above the grid line";

    // The text grows past the editor: the editor follows it.
    const int before = bounds.Right - bounds.Left;
    // ProcessMessage passes WM_SETTEXT on to the edit control, as the next check shows.
    link->ProcessMessage(WM_SETTEXT, 0,
                         reinterpret_cast<intptr_t>(L"a much longer text than the cell holds"));
    wchar_t shown[64] = {};
    GetWindowTextW(link->Edit()->Handle(), shown, 64);
    EXPECT_STREQ(shown, L"a much longer text than the cell holds") << "the message reached it";
    // Typing one character makes the editor measure the longer text and grow.
    SendMessageW(link->Edit()->Handle(), WM_CHAR, L'x', 1);
    bounds = link->GetBounds();
    EXPECT_GT(bounds.Right - bounds.Left, before);
    EXPECT_EQ(bounds.Left, text.Left) << "a left-aligned text grows to the right";
    HoldForScreenshot();
    Key(link->Edit()->Handle(), VK_ESCAPE);

    // Without toAutoGrowEditor it keeps its width.
    s.Tree->TreeOptions().SetStringOptions({TVTStringOption::toSaveCaptions});
    link = s.EditCell(node, 2);
    ASSERT_NE(link, nullptr);
    bounds = link->GetBounds();
    SendMessageW(link->Edit()->Handle(), WM_CHAR, L'x', 1);
    // Forty more W's, far past the editor's width, still leave its right edge where it was.
    for (int i = 0; i < 40; ++i)
        SendMessageW(link->Edit()->Handle(), WM_CHAR, L'W', 1);
    EXPECT_EQ(link->GetBounds().Right, bounds.Right);
    Key(link->Edit()->Handle(), VK_ESCAPE);
}

TEST(StringTreeTest, WithGridExtensionsTheEditorReachesTheCellsEdgeOnTheSideItsTextRunsTo) {
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        TStringScene s;
        if (rightToLeft) s.Tree->SetBiDiMode(TVTBiDiMode::bdRightToLeft);
        s.AddHostileRows();
        TVTMiscOptions misc = s.Tree->TreeOptions().MiscOptions();
        s.Tree->TreeOptions().SetMiscOptions(
            misc.Include(TVTMiscOption::toEditable).Include(TVTMiscOption::toGridExtensions));
        PVirtualNode node = s.Tree->GetFirst();
        TStringEditLink* link = s.EditCell(node, 2);
        ASSERT_NE(link, nullptr);
        const TVTRect text = s.Tree->GetDisplayRect(node, 2, true, true);
        const TVTRect cell = s.Tree->GetDisplayRect(node, 2, false, true);
        const TVTRect bounds = link->GetBounds();
        // The text starts after the margin on its own side; the editor runs on to the far edge.
        EXPECT_EQ(bounds.Left, rightToLeft ? cell.Left : text.Left);
        EXPECT_EQ(bounds.Right, rightToLeft ? text.Right : cell.Right);
        EXPECT_EQ(bounds.Top, text.Top);
        EXPECT_EQ(bounds.Bottom, text.Bottom);
        Key(link->Edit()->Handle(), VK_ESCAPE);
    }
}

// The editor shows the text on the side the cell paints it: by the column's alignment,
// mirrored in a right-to-left cell.
TEST(StringTreeTest, TheEditorAlignsItsTextLikeTheCell) {
    enum class TSide { Left, Centre, Right };
    struct TRow {
        const char* name;
        TColumnIndex column;
        TVTAlignment alignment;
        bool rightToLeft;
        TSide side;
    };
    const TRow rows[] = {
        {"left", 0, TVTAlignment::taLeftJustify, false, TSide::Left},
        {"right", 1, TVTAlignment::taRightJustify, false, TSide::Right},
        {"centred", 2, TVTAlignment::taCenter, false, TSide::Centre},
        {"left, read right to left", 0, TVTAlignment::taLeftJustify, true, TSide::Right},
        {"right, read right to left", 1, TVTAlignment::taRightJustify, true, TSide::Left},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TStringScene s;
        if (row.rightToLeft) s.Tree->SetBiDiMode(TVTBiDiMode::bdRightToLeft);
        // The alignment is set before the rows are added, for the column under test.
        s.Tree->Header().Columns()[row.column].SetAlignment(row.alignment);
        s.AddHostileRows();
        // A short text, so its first character's position shows which side the edit aligns it to.
        s.Texts[0][row.column] = L"ab";
        TVTMiscOptions misc = s.Tree->TreeOptions().MiscOptions();
        s.Tree->TreeOptions().SetMiscOptions(misc.Include(TVTMiscOption::toEditable));
        TStringEditLink* link = s.EditCell(s.Tree->GetFirst(), row.column);
        ASSERT_NE(link, nullptr);
        const HWND edit = link->Edit()->Handle();
        RECT client;
        GetClientRect(edit, &client);
        // EM_POSFROMCHAR for character 0 packs x and y in one value, and -1 means no position.
        const LRESULT first = SendMessageW(edit, EM_POSFROMCHAR, 0, 0);
        ASSERT_NE(first, -1);
        // The low word read as signed, so a position left of the client edge stays negative.
        const int x = static_cast<short>(LOWORD(first));
        // The client width split into thirds: left alignment lands in the first third, centred in
        // the middle one, right in the last.
        const int third = client.right / 3;
        switch (row.side) {
        case TSide::Left:
            EXPECT_LT(x, third);
            break;
        case TSide::Centre:
            EXPECT_GT(x, third);
            EXPECT_LT(x, 2 * third);
            break;
        case TSide::Right:
            EXPECT_GT(x, 2 * third);
            break;
        }
        HoldForScreenshot();
        Key(edit, VK_ESCAPE);
    }
}

// Without columns the cell is the client width: a resized window takes the editor along.
TEST(StringTreeTest, WithoutColumnsTheEditorFollowsTheWindowsWidth) {
    TStringScene s;
    // With no columns, the tree edits NoColumn and the cell spans the client width.
    s.Tree->Header().Columns().Clear();
    s.AddHostileRows();
    TVTMiscOptions misc = s.Tree->TreeOptions().MiscOptions();
    s.Tree->TreeOptions().SetMiscOptions(
        misc.Include(TVTMiscOption::toEditable).Include(TVTMiscOption::toGridExtensions));
    PVirtualNode node = s.Tree->GetFirst();
    TStringEditLink* link = s.EditCell(node, NoColumn);
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->GetBounds().Right, s.Tree->GetDisplayRect(node, NoColumn, false, true).Right);
    // Narrowing the tree from 420 to 300 pixels must move the editor's right edge with the cell.
    s.Tree->SetBounds(0, 0, 300, 200);
    const TVTRect cell = s.Tree->GetDisplayRect(node, NoColumn, false, true);
    // The cell ends short of 300, inside the tree's frame.
    ASSERT_LT(cell.Right, 300);
    EXPECT_EQ(link->GetBounds().Right, cell.Right);
    Key(link->Edit()->Handle(), VK_ESCAPE);
}

TEST(StringTreeTest, ACellWhoseOwnerChangesItsFontIsExportedInThatFont) {
    TStringScene s;
    s.AddHostileRows();
    s.Tree->OnPaintText = [](TBaseVirtualTree* Sender, TCanvas& Canvas, PVirtualNode Node,
                             TColumnIndex Column, TVSTTextType) {
        // Only the first node's column 1, whose text is "1", is painted bold and red.
        if (Node != Sender->GetFirst() || Column != 1) return;
        Canvas.Font().SetStyle(fsBold);
        Canvas.Font().SetColor(clRed);
    };
    const std::string html = s.Tree->ContentToHTML(TVSTTextSourceType::tstAll);
    const std::string styled = "style=\"font: 8pt Tahoma; font-weight: bold; color: #FF0000;\">1<";
    EXPECT_NE(html.find(styled), std::string::npos) << html;
    EXPECT_EQ(html.find("font-weight: bold", html.find(styled) + styled.size()), std::string::npos)
        << "only that cell";
    const std::string rtf = s.Tree->ContentToRTF(TVSTTextSourceType::tstAll);
    // The colour table lists black and then red, so cf2 selects red. fs16 is 8 points in RTF's
    // half-point units.
    EXPECT_NE(rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\f0\\cf2\\fs16\\b 1\\b0\\cell"), std::string::npos) << rtf;
    // Without such an owner the exports are the golden ones.
    s.Tree->OnPaintText = nullptr;
    // Removing the handler restores the golden output, so the change stayed with that one cell.
    EXPECT_EQ(s.Tree->ContentToRTF(TVSTTextSourceType::tstAll), ReadGolden("export.rtf"));
}

// A face name outside ASCII reaches HTML and RTF as the system's code page reads it.
TEST(StringTreeTest, AFaceNameIsExportedAsTheCodePageReadsIt) {
    TStringScene s;
    s.AddHostileRows();
    const std::string face = "\x8A"
                             "koda"; // a letter in the code page's upper half
    const std::wstring wide = AnsiToWide(face);
    ASSERT_FALSE(wide.empty());
    // The code page must map the byte to a character other than U+008A, so the check covers a real
    // conversion.
    ASSERT_NE(static_cast<unsigned>(wide[0]), 0x8Au) << "the code page reads the byte as itself";
    s.Tree->Font().SetName(face);
    const std::string html = s.Tree->ContentToHTML(TVSTTextSourceType::tstAll);
    EXPECT_NE(html.find("8pt " + WideToUtf8(wide) + ";"), std::string::npos) << html;
    const std::string rtf = s.Tree->ContentToRTF(TVSTTextSourceType::tstAll);
    const std::string name = "\\u" + std::to_string(static_cast<int16_t>(wide[0])) + "\\'3fkoda;";
    EXPECT_NE(rtf.find("{\\f0 " + name + "}"), std::string::npos) << rtf;
}

} // namespace

namespace {

// Three rows start with b when case is ignored: Banana (1), blueberry (2) and bread (4).
const wchar_t* const SearchRows[] = {L"apple", L"Banana", L"blueberry", L"cherry", L"bread"};

// One typing scenario, run against a fresh five-row tree.
struct SearchRow {
    const char* Name;
    TVTIncrementalSearch Search;
    TVTSearchDirection Direction;
    TVTSearchStart Start;
    int Focused;         // row focused first, -1 none
    const char* Typed;   // characters; '~' waits past the time-out
    int Expected;        // row focused at the end, -1 none
    const wchar_t* Text; // the search text at the end
};

using IS = TVTIncrementalSearch;
using SD = TVTSearchDirection;
using SS = TVTSearchStart;

// Worked example: "bc" with no focus finds Banana on "b". "bc" starts no row, so "c" is dropped
// and the text stays "b". With a pause between the keys, "c" alone finds cherry (3).
const SearchRow SearchRowsTable[] = {
    {"the longer text finds the row it starts", IS::isAll, SD::sdForward, SS::ssFocusedNode, -1,
     "bl", 2, L"bl"},
    {"the case does not count", IS::isAll, SD::sdForward, SS::ssFocusedNode, -1, "CH", 3, L"CH"},
    {"the focused row is looked at first", IS::isAll, SD::sdForward, SS::ssFocusedNode, 2, "b", 2,
     L"b"},
    {"the walk wraps around at the end", IS::isAll, SD::sdForward, SS::ssFocusedNode, 3, "a", 0,
     L"a"},
    {"after the time-out a new text begins", IS::isAll, SD::sdForward, SS::ssFocusedNode, -1, "b~c",
     3, L"c"},
    {"without the pause the same keys find nothing more", IS::isAll, SD::sdForward,
     SS::ssFocusedNode, -1, "bc", 1, L"b"},
    {"backwards from the last row", IS::isAll, SD::sdBackward, SS::ssFocusedNode, -1, "b", 4, L"b"},
    {"backwards wrapping from the first row", IS::isAll, SD::sdBackward, SS::ssFocusedNode, 0, "bl",
     2, L"bl"},
    {"a character that matches nothing is dropped", IS::isAll, SD::sdForward, SS::ssFocusedNode, -1,
     "bxl", 2, L"bl"},
    {"no match at all leaves the focus", IS::isAll, SD::sdForward, SS::ssFocusedNode, 1, "x", 1,
     L""},
    {"always start over: the first row that matches", IS::isAll, SD::sdForward,
     SS::ssAlwaysStartOver, 3, "b", 1, L"b"},
    {"from the focused row: the next that matches", IS::isAll, SD::sdForward, SS::ssFocusedNode, 3,
     "b", 4, L"b"},
    {"switched off nothing is searched", IS::isNone, SD::sdForward, SS::ssFocusedNode, 0, "c", 0,
     L""},
};

} // namespace

// Each row builds five top-level rows whose column 0 texts are SearchRows, sets the search
// options, types its keys and checks the focus and search text.
TEST(StringTreeTest, TypedCharactersSearchTheRows) {
    for (const SearchRow& row : SearchRowsTable) {
        SCOPED_TRACE(row.Name);
        TStringScene s;
        for (int r = 0; r < 5; ++r) {
            *s.Tree->GetNodeData<int>(
                s.Tree->InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast)) = r;
            s.Texts.push_back({SearchRows[r], L"", L""});
        }
        auto nodeAt = [&](int Row) {
            PVirtualNode node = s.Tree->GetFirst();
            for (int i = 0; node && i < Row; ++i)
                node = s.Tree->GetNext(node);
            // A negative row stands for "no node", as Focused and Expected use -1.
            return Row < 0 ? nullptr : node;
        };
        s.Tree->SetIncrementalSearch(row.Search);
        s.Tree->SetIncrementalSearchDirection(row.Direction);
        s.Tree->SetIncrementalSearchStart(row.Start);
        // A 150 ms time-out, so a 500 ms pump for '~' always ends the current search text.
        s.Tree->SetIncrementalSearchTimeout(150);
        if (row.Focused >= 0) s.Tree->SetFocusedNode(nodeAt(row.Focused));
        for (const char* c = row.Typed; *c; ++c) {
            if (*c == '~') {
                PumpFor(500);
                continue;
            }
            const HWND tree = s.Tree->Handle();
            // The low byte of VkKeyScanA is the virtual key. Key down, the character and key up
            // follow each other as a real keystroke would.
            SendMessageA(tree, WM_KEYDOWN, LOBYTE(VkKeyScanA(*c)), 1);
            SendMessageA(tree, WM_CHAR, static_cast<unsigned char>(*c), 1);
            SendMessageA(tree, WM_KEYUP, LOBYTE(VkKeyScanA(*c)), 0xC0000001);
            EXPECT_FALSE(s.Tree->IncrementalSearchPending()) << "each character ends its arming";
        }
        EXPECT_EQ(s.Tree->FocusedNode(), nodeAt(row.Expected));
        // When the search moved the focus, the found row is the only selected one.
        if (row.Expected >= 0 && row.Expected != row.Focused) {
            EXPECT_EQ(s.Tree->SelectedCount(), 1);
            EXPECT_TRUE(s.Tree->Selected(nodeAt(row.Expected)));
        }
        EXPECT_EQ(s.Tree->SearchText(), row.Text);
    }
}

// The node hint and a cell's text info come from the text events in a string tree; a draw
// tree keeps its control hint and has no text.
TEST(StringTreeTest, HintsAndTextInfoComeFromTheTextEvents) {
    TStringScene s;
    s.Texts = {{L"alpha", L"12", L"bold"}};
    s.Tree->SetRootNodeCount(1);
    PVirtualNode node = s.Tree->GetFirst();
    *s.Tree->GetNodeData<int>(node) = 0;
    s.Tree->SetHint("the control's hint");
    s.Tree->OnPaintText = [](TBaseVirtualTree*, TCanvas& Canvas, PVirtualNode, TColumnIndex Column,
                             TVSTTextType) {
        if (Column == 2) Canvas.Font().SetStyle(fsBold);
    };
    // The node hint is the cell's text, not the control's hint.
    EXPECT_EQ(s.Tree->DoGetNodeHint(node, 0), L"alpha");
    EXPECT_EQ(s.Tree->DoGetNodeHint(node, 2), L"bold");

    TFont font;
    TVTRect r;
    std::wstring text;
    // Fills the font as OnPaintText leaves it, the cell's text rectangle and its text.
    s.Tree->GetTextInfo(node, 2, font, r, text);
    EXPECT_EQ(text, L"bold");
    EXPECT_EQ(r, s.Tree->GetDisplayRect(node, 2, true));
    EXPECT_EQ(font.Style() & fsBold, fsBold) << "as OnPaintText prepared it";
    EXPECT_EQ(font.Name(), "Tahoma");
    // The same font object is reused, and its bold is gone for column 1, so each call sets the
    // style afresh.
    s.Tree->GetTextInfo(node, 1, font, r, text);
    EXPECT_EQ(text, L"12");
    EXPECT_EQ(font.Style() & fsBold, 0);

    TTreeScene draw;
    draw.tree->SetRootNodeCount(1);
    draw.tree->SetHint("the control's hint");
    // A draw tree has no text events, so its node hint is the control's own hint.
    EXPECT_EQ(draw.tree->DoGetNodeHint(draw.tree->GetFirst(), -1), L"the control's hint");
    // A draw tree returns empty text and an empty rectangle.
    draw.tree->GetTextInfo(draw.tree->GetFirst(), -1, font, r, text);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(r, TVTRect{});
}
