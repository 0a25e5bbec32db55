#pragma once
// The extended combo box of the common controls: a pick-only list whose items each have an
// indent level and an image, for lists with a tree shape (category pickers).
#include "gui/ImageList.h"
#include "gui/WinControl.h"

#include <vector>

class TComboBoxEx : public TWinControl {
  public:
    explicit TComboBoxEx(TComponent* AOwner);
    ~TComboBoxEx() override;
    std::string ClassName() const override { return "TComboBoxEx"; }
    // Indent is in steps of 10 pixels.
    int AddItem(const std::string& text, int indent, int imageIndex = -1, void* data = nullptr);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    std::string Strings(int index) const { return items_[index].text; }
    void* Objects(int index) const { return items_[index].data; }
    int ItemIndex();
    void SetItemIndex(int value);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* value);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int value) { dropDownCount_ = value; }

    TNotifyEvent OnChange; // CBN_SELCHANGE

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyingWnd() override;
    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

  private:
    struct TItem {
        std::string text;
        int indent, image;
        void* data;
    };
    void Insert(const TItem& item, int index);

    std::vector<TItem> items_;
    int itemIndex_ = -1;
    int dropDownCount_ = 8;
    TImageList* images_ = nullptr;
};
