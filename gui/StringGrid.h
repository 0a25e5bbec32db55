#pragma once
// A grid of texts shown as a list view in report mode: row 0 holds the column titles, the
// other rows the cells. Cells(col, row) reads and writes; the window follows at once.
#include "gui/WinControl.h"

#include <vector>

class TStringGrid : public TWinControl {
  public:
    explicit TStringGrid(TComponent* AOwner);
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

    // The user changed a column's width on the header (HDN_ITEMCHANGED); ColWidths holds it.
    TNotifyEvent OnColumnResized;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;

  private:
    void Rebuild();
    // Set while the program itself sets widths: the header reports those too.
    bool settingWidths_ = false;

    std::vector<int> widths_ = std::vector<int>(5, 64);
    std::vector<std::vector<std::string>> cells_ =
        std::vector<std::vector<std::string>>(5, std::vector<std::string>(5));
};
