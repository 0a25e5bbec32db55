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

class TCustomVirtualStringTree : public TCustomVirtualDrawTree {
  public:
    explicit TCustomVirtualStringTree(TComponent* AOwner);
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

    const std::wstring& DefaultText() const { return defaultText_; }
    void SetDefaultText(const std::wstring& Value);
    std::wstring Text(PVirtualNode Node, TColumnIndex Column);
    // Without an OnIncrementalSearch handler: whether the cell text of the focused (else the
    // main) column starts with Text, whatever the case.
    int DoIncrementalSearch(PVirtualNode Node, const std::wstring& Text) override;
    // Hands an edited text to the owner and repaints the node.
    void SetText(PVirtualNode Node, TColumnIndex Column, const std::wstring& Value);

    // ---- Exports ----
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

    // ---- Hints (VTStringTreeHints.cpp) ----
    // The tool tip is the cell's text.
    std::wstring DoGetNodeTooltip(PVirtualNode Node, TColumnIndex Column) override;
    bool OwnerDrawsHints() const override { return false; }

    bool ColumnIsEmpty(PVirtualNode Node, TColumnIndex Column) override;
    int32_t DoGetNodeWidth(PVirtualNode Node, TColumnIndex Column) override;
    std::shared_ptr<IVTEditLink> DoCreateEditor(PVirtualNode Node, TColumnIndex Column) override;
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

  private:
    template <class Visit> void ForEachSourceNode(TVSTTextSourceType Source, Visit Each);
    std::wstring defaultText_ = L"Node";
};

class TVirtualStringTree : public TCustomVirtualStringTree {
  public:
    using TCustomVirtualStringTree::TCustomVirtualStringTree;
};
