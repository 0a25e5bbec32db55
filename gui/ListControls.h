#pragma once
// The list box and the combo box over the items they share (TListItems). The combo box is
// an editable drop-down or a pick-only list with DropDownCount rows, or owner-drawn with
// OnDrawItem; TColorBox is the owner-drawn colour chooser built on it.
#include "gui/Canvas.h"
#include "gui/WinControl.h"
#include "runtime/WinApi.h"

#include <string>
#include <vector>

class TListItems {
  public:
    // The message numbers of the control kind (LB_* or CB_*).
    struct TMessages {
        UINT add, reset, setData, getCurSel, setCurSel;
    };
    explicit TListItems(TMessages messages) : messages_(messages) {}

    void Attach(HWND window); // fills a new window
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& Strings(int index) const { return items_[index].text; }
    void* Objects(int index) const { return items_[index].data; }
    int IndexOf(const std::string& text) const;
    int Add(const std::string& text, void* data = nullptr);
    void Clear();
    int ItemIndex() const;
    void SetItemIndex(int value);
    // Keeps the selection while the window is gone.
    void Detach();

  private:
    struct TItem {
        std::string text;
        void* data;
    };
    TMessages messages_;
    std::vector<TItem> items_;
    HWND window_ = nullptr;
    int itemIndex_ = -1;
};

class TListBox : public TWinControl {
  public:
    explicit TListBox(TComponent* AOwner);
    std::string ClassName() const override { return "TListBox"; }
    TListItems& Items() { return items_; }
    int ItemIndex() const { return items_.ItemIndex(); }
    void SetItemIndex(int value) { items_.SetItemIndex(value); }

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyingWnd() override;
    void WndProc(TMessage& message) override;

  private:
    TListItems items_;
};

enum class TComboBoxStyle { csDropDown, csDropDownList, csOwnerDrawFixed };

class TComboBox : public TWinControl {
  public:
    explicit TComboBox(TComponent* AOwner);
    std::string ClassName() const override { return "TComboBox"; }
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle value);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int value);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value) { itemHeight_ = value; }
    TListItems& Items() { return items_; }
    int ItemIndex() const { return items_.ItemIndex(); }
    void SetItemIndex(int value) { items_.SetItemIndex(value); }
    bool DroppedDown();
    void SetDroppedDown(bool value);

    TNotifyEvent OnChange; // CBN_EDITCHANGE, CBN_SELCHANGE
    TNotifyEvent OnSelect; // CBN_SELCHANGE
    std::function<void(TComponent* Sender, int Index, RECT Rect, UINT State)>
        OnDrawItem; // WM_DRAWITEM of an owner-drawn combo box
    TCanvas& Canvas() { return canvas_; }

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyingWnd() override;
    void WndProc(TMessage& message) override;
    virtual void DrawItem(int index, const RECT& rect, UINT state);

  private:
    TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
    int dropDownCount_ = 8;
    int itemHeight_ = 16;
    TListItems items_;
    TCanvas canvas_;
};

// A drop-down list of colours, each item showing a swatch and its name.
class TColorBox : public TComboBox {
  public:
    explicit TColorBox(TComponent* AOwner);
    std::string ClassName() const override { return "TColorBox"; }
    void AddColor(TColor color, const std::string& name);
    TColor Selected() const;
    void SetSelected(TColor value);

  protected:
    void DrawItem(int index, const RECT& rect, UINT state) override;

  private:
    std::vector<TColor> colors_;
};
