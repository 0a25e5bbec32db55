#pragma once
// A tree window in a borderless form, classic look, read back through WM_PRINTCLIENT.
#include "gui/Form.h"
#include "vtree/VirtualDrawTree.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// A colour as the 0x00RRGGBB of a 32-bit DIB pixel.
inline uint32_t Pixel(TColor color) {
    COLORREF c = ColorToRGB(color);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The tree with its line codes reachable and a band drawn as the mouse would.
class TTestTree : public TVirtualDrawTree {
  public:
    using TVirtualDrawTree::TVirtualDrawTree;
    bool VCLDragPending() const { return Has(tsVCLDragPending); }
    int LineImage(PVirtualNode Node, std::vector<uint8_t>& Image) {
        return DetermineLineImage(Node, Image);
    }
    // The tree's own OLE drag from client point P (the system's loop ends at once when no
    // button is down).
    void DragRows(POINT P) { DoDragging(P); }
    // A band pressed at the first corner and dragged to the second (client points).
    void ShowBand(const RECT& R) {
        ArmBandSelection(R.left, R.top, {});
        UpdateBandRect(R.right, R.bottom);
    }
    bool Painting() const { return Has(tsPainting); }
    int DropMarks = 0; // rows the drop mark was asked for
  protected:
    void DoPaintDropMark(TCanvas& Canvas, PVirtualNode Node, const RECT& R) override {
        ++DropMarks;
        TVirtualDrawTree::DoPaintDropMark(Canvas, Node, R);
    }
};

struct TTreeScene {
    TForm form{nullptr};
    TTestTree* tree = nullptr;

    explicit TTreeScene(int width = 300, int height = 200) {
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        form.SetBounds(40, 40, width, height);
        tree = new TTestTree(&form);
        tree->SetBorderStyle(TVTBorderStyle::bsNone);
        tree->SetBounds(0, 0, width, height);
        tree->SetParent(&form);
        TVTPaintOptions paint = tree->TreeOptions().PaintOptions();
        paint.Exclude(TVTPaintOption::toThemeAware);
        tree->TreeOptions().SetPaintOptions(paint);
        tree->SetNodeDataSize(sizeof(int));
        tree->HandleNeeded();
    }

    void AddColumns(int Count, int Width) {
        for (int i = 0; i < Count; ++i)
            tree->Header().Columns().Add().SetWidth(Width);
    }
    void IncludePaint(std::initializer_list<TVTPaintOption> Options) {
        TVTPaintOptions paint = tree->TreeOptions().PaintOptions();
        for (TVTPaintOption o : Options)
            paint.Include(o);
        tree->TreeOptions().SetPaintOptions(paint);
    }
    void IncludeSelection(std::initializer_list<TVTSelectionOption> Options) {
        TVTSelectionOptions selection = tree->TreeOptions().SelectionOptions();
        for (TVTSelectionOption o : Options)
            selection.Include(o);
        tree->TreeOptions().SetSelectionOptions(selection);
    }

    // The client area as the window paints it for WM_PRINTCLIENT.
    void Print(TBitmap& into) {
        into.SetSize(tree->ClientWidth(), tree->ClientHeight());
        SendMessageA(tree->Handle(), WM_PRINTCLIENT,
                     reinterpret_cast<WPARAM>(into.Canvas().Handle()), PRF_CLIENT);
    }
};
