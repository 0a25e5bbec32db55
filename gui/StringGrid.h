#pragma once
// A grid of texts shown as a list view in report mode: row 0 holds the column titles, the
// other rows the cells. Cells(col, row) reads and writes; the window follows at once. A
// title shows as a grid's fixed cell does: 2 pixels in, cut only at its column's edge.
#include "gui/ImageList.h"
#include "gui/WinControl.h"

#include <memory>
#include <vector>

class TStringGrid : public TWinControl {
  public:
    explicit TStringGrid(TComponent* AOwner);
    ~TStringGrid() override;
    std::string ClassName() const override { return "TStringGrid"; }
    int ColCount() const { return static_cast<int>(widths_.size()); }
    void SetColCount(int value);
    int RowCount() const { return static_cast<int>(cells_.size()); }
    void SetRowCount(int value);
    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& value);
    int ColWidths(int col) const { return widths_[col]; }
    void SetColWidths(int col, int value);
    // The selected data row (1-based like the cells), or -1.
    int Row();
    // Rows this tall where the font is not taller; 0 leaves the list view's own height.
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int value);

    // The user changed a column's width on the header (HDN_ITEMCHANGED); ColWidths holds it.
    TNotifyEvent OnColumnResized;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;

  private:
    void Rebuild();
    // The list view's header keeps wide margins and shortens a title that does not fit
    // between them with "...": the grid draws the column's title instead (HDF_OWNERDRAW).
    void OwnTitle(int col);
    void DrawTitle(const DRAWITEMSTRUCT& Item);
    void ApplyRowHeight();
    // The height of the list's rows with a small-image list of images this tall.
    int RowHeightWithImages(int imageHeight);
    // Set while the program itself sets widths: the header reports those too.
    bool settingWidths_ = false;

    int defaultRowHeight_ = 0;
    // Empty images 1 pixel wide whose height the list view makes its rows' minimum: a
    // list view has no row height of its own.
    std::unique_ptr<TImageList> rowSpacer_;
    std::vector<int> widths_ = std::vector<int>(5, 64);
    std::vector<std::vector<std::string>> cells_ =
        std::vector<std::vector<std::string>>(5, std::vector<std::string>(5));
};
