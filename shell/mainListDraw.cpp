// The download list's cells: a running download's status cell as two bars (the file, then
// each part), every other cell as its text in the colour of the record's state, with the
// file type's icon in the first column.
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/IndependentGeneralFunctions.h"
#include "runtime/Exception.h"
#include "shell/DownloadBars.h"
#include "shell/Downloads.h"
#include "shell/main.h"

bool DrawProgressBars = true;

namespace {

constexpr int IconLeft = 3;
constexpr int IconTop = 1;
constexpr int TextIndent = 20;
constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;

// Restores the canvas's brush and pen colours however the drawing ends.
class TCanvasColours {
  public:
    explicit TCanvasColours(TCanvas& Canvas)
        : FCanvas(Canvas), FBrush(Canvas.Brush().Color()), FPen(Canvas.Pen().Color()) {}
    ~TCanvasColours() {
        FCanvas.Brush().SetColor(FBrush);
        FCanvas.Pen().SetColor(FPen);
    }
    TCanvasColours(const TCanvasColours&) = delete;
    TCanvasColours& operator=(const TCanvasColours&) = delete;

  private:
    TCanvas& FCanvas;
    TColor FBrush, FPen;
};

// The file's progress above, each part's below, on the row's background.
void DrawBars(TCanvas& Canvas, const RECT& Cell, TDownloader& Downloader, TColor Background) {
    const RECT& c = Cell;
    Canvas.Brush().SetColor(Background);
    Canvas.FillRect(c);
    DrawDownloadBars(Canvas, {c.left + 1, c.top + 1, c.right - 1, c.bottom / 2 - 1},
                     {c.left + 1, c.bottom / 2 + 1, c.right - 1, c.bottom - 1}, Downloader);
}

const std::string& CellText(const rNode& Row, TColumnIndex Column) {
    static const std::string none;
    switch (Column) {
    case ColFileName:
        return Row.FileName;
    case ColStatus:
        return Row.Status;
    case ColCompleted:
        return Row.Completed;
    case ColTotal:
        return Row.Total;
    case ColTimeLeft:
        return Row.TimeLeft;
    case ColKbps:
        return Row.kbps;
    case ColTimeAdded:
        return Row.TimeAdded;
    case ColSavePath:
        return Row.SavePath;
    case ColDescription:
        return Row.Description;
    default:
        return none;
    }
}

} // namespace

void TMainForm::VDT_DownloadsDrawNode(const TVTPaintInfo& PaintInfo) {
    TCanvas& canvas = *PaintInfo.Canvas;
    TCanvasColours keep(canvas);
    Guarded("procedure TForm_Main.VDT_DownloadsDrawNode", [&] {
        if (RebuildColumnsMenu) {
            RebuildColumnsMenu = false;
            BuildColumnsMenu();
        }
        if (!ListConfigurationLoading) MakeWidestColumnAutoSize();
        const PrNode row = DownloadList->Row(PaintInfo.Node);
        if (!row || !row->LDI) return;
        TLocalDownloadinfo& info = *row->LDI;
        const bool selected = VDT_Downloads->Selected(PaintInfo.Node);
        // A selected row is one band across all its cells: the highlight colour while the
        // list (or the window itself) holds the focus, grey otherwise.
        const HWND focus = GetFocus();
        const bool highlighted =
            selected && (focus == Handle() || focus == VDT_Downloads->Handle());
        const TColor band = highlighted ? clHighlight : clBtnFace;
        TDownloader* downloader =
            DownloadSystem ? DownloadSystem->AssociatedDownloader(info) : nullptr;
        if (downloader && PaintInfo.Column == ColStatus && DrawProgressBars &&
            info.Status == StatusDownloading) {
            DrawBars(canvas, PaintInfo.CellRect, *downloader, selected ? band : clWhite);
            return;
        }

        RECT content = PaintInfo.ContentRect;
        if (selected) {
            canvas.Brush().SetColor(band);
            canvas.FillRect(PaintInfo.CellRect);
        } else if (PaintInfo.Node == VDT_Downloads->DropTargetNode()) {
            canvas.Brush().SetStyle(TBrushStyle::bsClear);
            canvas.FillRect(content);
        }
        canvas.Brush().SetStyle(TBrushStyle::bsClear);

        if (PaintInfo.Column == ColFileName) {
            const int x = content.left + IconLeft, y = content.top + IconTop;
            if (row->ExeIconIndex >= 0)
                ExeIconImageList->Draw(canvas, x, y, row->ExeIconIndex);
            else if (row->IconIndex >= 0)
                SystemImageList->Draw(canvas, x, y, row->IconIndex);
            content.left += TextIndent;
        }
        // The state's colour would vanish on the highlight (the downloading blue above all).
        canvas.Font().SetColor(highlighted ? clHighlightText
                                           : static_cast<TColor>(GetStatusColor(info.State)));
        const std::string& text = CellText(*row, PaintInfo.Column);
        DrawTextA(canvas.Handle(), text.c_str(), static_cast<int>(text.size()), &content,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);

        if (PaintInfo.Node == VDT_Downloads->FocusedNode()) {
            const RECT& cell = PaintInfo.CellRect;
            canvas.Pen().SetColor(clActiveBorder);
            canvas.MoveTo(cell.left, cell.top);
            canvas.LineTo(cell.right, cell.top);
            canvas.MoveTo(cell.left, cell.bottom - 1);
            canvas.LineTo(cell.right, cell.bottom - 1);
        }
    });
}

int32_t TMainForm::VDT_DownloadsGetNodeWidth(TCanvas& Canvas, PVirtualNode Node,
                                             TColumnIndex Column) {
    const PrNode row = DownloadList->Row(Node);
    if (!row) return 0;
    return Canvas.TextWidth(CellText(*row, Column)) + (Column == ColFileName ? TextIndent : 0) + 5;
}
