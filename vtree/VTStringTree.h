#pragma once
// TCustomVirtualStringTree: the tree that shows a text per cell. The owner answers OnGetText
// for every cell and receives edited texts through OnNewText; the tree paints the texts,
// edits them in place (VTStringEditor.h), streams them with the nodes and exports them as
// text, CSV, HTML and RTF (VTExport.h). GUI thread only; Windows only.
#include "vtree/VTExport.h"
#include "vtree/VirtualDrawTree.h"

#include <string>

enum class TVSTTextType : uint8_t { ttNormal, ttStatic };
// Which nodes an export walks.
enum class TVSTTextSourceType : uint8_t {
    tstAll,
    tstInitialized,
    tstSelected,
    tstCutCopySet,
    tstVisible
};

// The string tree's own options: its cell texts travel with its nodes in streams and on the
// clipboard (toSaveCaptions), static texts are painted beside them (toShowStaticText), and
// the in-place editor widens with its text (toAutoGrowEditor).
enum class TVTStringOption : uint8_t { toSaveCaptions, toShowStaticText, toAutoGrowEditor };
using TVTStringOptions = TVTSet<TVTStringOption>;
constexpr TVTStringOptions DefaultStringOptions{TVTStringOption::toSaveCaptions,
                                                TVTStringOption::toAutoGrowEditor};

class TCustomVirtualStringTree;

// TreeOptions of a string tree: the five sets of every tree and StringOptions.
class TCustomStringTreeOptions : public TVirtualTreeOptions {
  public:
    explicit TCustomStringTreeOptions(TCustomVirtualStringTree& Owner);
    TVTStringOptions StringOptions() const { return string_; }
    void SetStringOptions(TVTStringOptions Value);
    void Assign(const TCustomVirtualTreeOptions& Source) override;

  private:
    TCustomVirtualStringTree& stringOwner_;
    TVTStringOptions string_ = DefaultStringOptions;
};

class TCustomVirtualStringTree : public TCustomVirtualDrawTree {
  public:
    explicit TCustomVirtualStringTree(TComponent* AOwner);
    TCustomStringTreeOptions& TreeOptions() {
        return static_cast<TCustomStringTreeOptions&>(TCustomVirtualDrawTree::TreeOptions());
    }
    const TCustomStringTreeOptions& TreeOptions() const {
        return static_cast<const TCustomStringTreeOptions&>(TCustomVirtualDrawTree::TreeOptions());
    }
    std::unique_ptr<TVirtualTreeOptions> GetOptionsClass() override;
    // The string options changed: a change of the static texts repaints.
    void StringOptionsChanged(TVTStringOptions Old);
    ~TCustomVirtualStringTree() override;
    std::string ClassName() const override { return "TVirtualStringTree"; }

    // The text of a cell; preset to DefaultText.
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                       TVSTTextType TextType, std::wstring& CellText)>
        OnGetText;
    // An edit ended with a changed text.
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                       const std::wstring& NewText)>
        OnNewText;
    // The canvas font may be changed for a cell before it is painted or measured.
    std::function<void(TBaseVirtualTree* Sender, TCanvas& Canvas, PVirtualNode Node,
                       TColumnIndex Column, TVSTTextType TextType)>
        OnPaintText;
    // A cell text wider than its room: Result is preset to the text shortened with "...";
    // Done true keeps the handler's Result.
    std::function<void(TBaseVirtualTree* Sender, TCanvas& Canvas, PVirtualNode Node,
                       TColumnIndex Column, const std::wstring& S, int32_t TextSpace,
                       std::wstring& Result, bool& Done)>
        OnShortenString;
    // A cell text was measured on Canvas (its font prepared); Extent may be changed.
    std::function<void(TBaseVirtualTree* Sender, TCanvas& Canvas, PVirtualNode Node,
                       TColumnIndex Column, const std::wstring& Text, int32_t& Extent)>
        OnMeasureTextWidth;

    const std::wstring& DefaultText() const { return defaultText_; }
    void SetDefaultText(const std::wstring& Value);
    std::wstring Text(PVirtualNode Node, TColumnIndex Column);
    // Without an OnIncrementalSearch handler: whether the cell text of the focused (else the
    // main) column starts with Text, whatever the case.
    int DoIncrementalSearch(PVirtualNode Node, const std::wstring& Text) override;
    // Hands an edited text to the owner and repaints the node.
    void SetText(PVirtualNode Node, TColumnIndex Column, const std::wstring& Value);

    // ---- Exports ----
    // While cells are measured or exported the canvas font's change handler also notes that
    // a font changed, so a cell whose owner chose its own font is known (FontChanged).
    void RedirectFontChangeEvent(TCanvas& Canvas);
    void RestoreFontChangeEvent(TCanvas& Canvas);
    bool FontChanged() const { return fontChanged_; }
    TVTExportTable ContentTable(TVSTTextSourceType Source);
    std::wstring ContentToUnicode(TVSTTextSourceType Source, wchar_t Separator);
    // The same in the system code page.
    std::string ContentToText(TVSTTextSourceType Source, char Separator);
    std::string ContentToHTML(TVSTTextSourceType Source, const std::wstring& Caption = L"");
    std::string ContentToRTF(TVSTTextSourceType Source);
    // One clipboard format (CF_TEXT, CF_UNICODETEXT, "CSV", "HTML Format", "Rich Text Format",
    // "Rich Text Format Without Objects") in new global memory with its terminating zero;
    // null for another format or no content. The caller owns the block.
    HGLOBAL ContentToClipboard(UINT Format, TVSTTextSourceType Source);
    // The string tree's formats join the node data in its data objects: the clipboard gets
    // the rows marked by a cut or copy, a drag the dragged rows.
    const TVTTreeClass& TreeClass() const override { return CustomVirtualStringTreeClass; }
    HRESULT RenderOLEData(const FORMATETC& FormatEtc, STGMEDIUM& Medium,
                          bool ForClipboard) override;

    // ---- Hints (VTStringTreeHints.cpp) ----
    // The node hint and the tool tip are the cell's text (OnGetText); off the nodes the hint
    // is the control's.
    std::wstring DoGetNodeHint(PVirtualNode Node, TColumnIndex Column) override;
    std::wstring DoGetNodeTooltip(PVirtualNode Node, TColumnIndex Column) override;
    // The node hint's text measured within R's width (the hint window's widest), without the
    // shadow; the owner is not asked.
    void DoGetNodeHintSize(PVirtualNode Node, TColumnIndex Column, RECT& R) override;
    // The cell's font as OnPaintText prepares it, its text rectangle and its text.
    void GetTextInfo(PVirtualNode Node, TColumnIndex Column, TFont& CellFont, TVTRect& R,
                     std::wstring& Text) override;
    bool OwnerDrawsHints() const override { return false; }
    // The tree's Font as OnPaintText prepares it for the cell's normal text.
    void PrepareCellFont(TCanvas& Canvas, PVirtualNode Node, TColumnIndex Column) override;

    bool ColumnIsEmpty(PVirtualNode Node, TColumnIndex Column) override;
    // The width of a cell's text and its margins; the main column's is kept with the node
    // until the node is invalidated or re-initialised or the main column changes.
    int32_t DoGetNodeWidth(PVirtualNode Node, TColumnIndex Column) override;
    TVTRect InvalidateNode(PVirtualNode Node) override;
    void MainColumnChanged() override;
    // With toAutoSpanColumns a cell widens over the empty cells its text runs into; an empty
    // cell a right-to-left text covers hands the cell over to that text's column.
    void AdjustPaintCellRect(TVTPaintInfo& PaintInfo, TColumnIndex& NextNonEmpty) override;
    // Places the editor over the focused cell's text; with toGridExtensions over the rest of
    // the cell on the side the text runs to, above the horizontal grid line.
    void UpdateEditBounds() override;
    std::shared_ptr<IVTEditLink> DoCreateEditor(PVirtualNode Node, TColumnIndex Column) override;
    // A column reads by its own BiDi mode, a tree without columns by the tree's.
    bool CellReadsRightToLeft(TColumnIndex Column);
    // Captions chunk: the node's text per column goes with it through streams and the
    // clipboard, and reaches the owner of the reading tree through OnNewText.
    void WriteNode(TStream& Stream, PVirtualNode Node) override;
    bool ReadChunk(TStream& Stream, int Version, PVirtualNode Node, int32_t ChunkType,
                   int32_t ChunkSize) override;

  protected:
    void DoPaintNode(const TVTPaintInfo& PaintInfo) override;
    virtual void DoGetText(PVirtualNode Node, TColumnIndex Column, TVSTTextType TextType,
                           std::wstring& Text);
    virtual void DoNewText(PVirtualNode Node, TColumnIndex Column, const std::wstring& Text);
    virtual void DoPaintText(TCanvas& Canvas, PVirtualNode Node, TColumnIndex Column,
                             TVSTTextType TextType);
    // S fitted into Width pixels on Canvas: shortened with "..." unless OnShortenString
    // does it.
    virtual std::wstring DoShortenString(TCanvas& Canvas, PVirtualNode Node, TColumnIndex Column,
                                         const std::wstring& S, int32_t Width);
    // The width of Text on Canvas, as OnMeasureTextWidth may correct it.
    virtual int32_t DoTextMeasure(TCanvas& Canvas, PVirtualNode Node, TColumnIndex Column,
                                  const std::wstring& Text);

  private:
    template <class Visit> void ForEachSourceNode(TVSTTextSourceType Source, Visit Each);
    int32_t& CachedTextWidth(PVirtualNode Node) const {
        return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(Node) + textWidthOffset_);
    }
    std::size_t textWidthOffset_ = 0; // of the main column's text width in a node (0: unknown)
    std::function<void(TGraphicsObject*)> savedFontChange_; // while redirected
    bool fontRedirected_ = false;
    bool fontChanged_ = false;
    std::wstring defaultText_ = L"Node";
};

class TVirtualStringTree : public TCustomVirtualStringTree {
  public:
    using TCustomVirtualStringTree::TCustomVirtualStringTree;
};
