#pragma once
// A set of pages (TTabSheet) over the system tab control; one page shows at a time. A page
// whose TabVisible is off has no tab but can still be shown (ActivePage), so a page control
// with all tabs hidden is switched by the program alone.
#include "gui/WinControl.h"

#include <vector>

class TPageControl;

class TTabSheet : public TWinControl {
  public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    std::string ClassName() const override { return "TTabSheet"; }
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* value);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool value);
    int PageIndex() const;

  protected:
    void SetTextCore(const std::string& value) override;

  private:
    TPageControl* pageControl_ = nullptr; // not owned
    bool tabVisible_ = true;
};

class TPageControl : public TWinControl {
  public:
    explicit TPageControl(TComponent* AOwner);
    std::string ClassName() const override { return "TPageControl"; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_[index]; }
    TTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int value);

    TNotifyEvent OnChange; // TCN_SELCHANGE

    // Kept by TTabSheet.
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void UpdateTabs();

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void AdjustClientRect(RECT& rect) override;
    void AlignControls(RECT& rect) override;
    void WndProc(TMessage& message) override;

  private:
    std::vector<TTabSheet*> pages_; // children, not owned
    TTabSheet* activePage_ = nullptr;
};
