#pragma once
// Menus: TMenuItem trees held by a main menu (the bar of a form) or a popup menu. Items keep
// their properties; the system menu is built from them when items come, go, show or hide
// (main menu) or each time the menu opens (popup), and a changed property changes the built
// item in place. A parent item frees the children still in it when it is
// freed or cleared; Delete and Remove only take a child out. Main thread only.
#include "gui/Canvas.h"
#include "gui/Component.h"
#include "gui/Messages.h"

#include <string>
#include <vector>

class TForm;
class TImageList;
class TMenu;

// A key with its shift bits, as menus show and match shortcuts.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
TShortCut ShortCut(WORD key, TShiftState shift);
// "Ctrl+A", "Shift+Del", "F5"...
std::string ShortCutToText(TShortCut shortCut);

class TMenuItem : public TComponent {
  public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    // "&" marks the accelerator; "-" alone makes a separator.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut value);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    bool Default() const { return default_; }
    void SetDefault(bool value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    // Becomes the application's hint (its long part) while the item is selected.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value) { hint_ = value; }

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_[index]; }
    TMenuItem* Parent() const { return parent_; }
    int IndexOf(const TMenuItem* item) const;
    int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Delete(int index);
    void Remove(TMenuItem* item);
    void Clear();
    TMenuItem* Find(const std::string& caption) const;
    bool IsLine() const { return caption_ == "-"; }
    // Drawn by the program: its menu is, or the item has OnDrawItem.
    bool OwnerDrawn() const;
    // The menu command number the system reports for this item.
    UINT Command() const { return command_; }

    virtual void Click();
    TNotifyEvent OnClick; // WM_COMMAND or the popup's chosen command
    // An item with OnDrawItem is drawn by it even in a menu the system draws; assign it
    // before the item joins its menu.
    std::function<void(TComponent* Sender, TCanvas* ACanvas, RECT ARect, bool Selected)>
        OnDrawItem; // WM_DRAWITEM of an owner-drawn item
    std::function<void(TComponent* Sender, TCanvas* ACanvas, int& Width, int& Height)>
        OnMeasureItem; // WM_MEASUREITEM of an owner-drawn item

    // Used by the menu that builds the system menu.
    void AppendTo(HMENU menu);
    void DrawItem(TCanvas& canvas, const RECT& rect, bool selected);
    void MeasureItem(TCanvas& canvas, int& width, int& height);
    TMenu* Menu() const;

  private:
    friend class TMenu;
    friend class TMainMenu;
    // A property changed: the built item is changed in place.
    void Changed();
    // Items came, went, showed or hid: the menu is built again.
    void StructureChanged();
    MENUITEMINFOA ItemInfo(std::string& text) const;
    // The built menus are gone.
    void ForgetHandles();

    std::string caption_;
    std::string hint_;
    TShortCut shortCut_ = 0;
    bool checked_ = false, radioItem_ = false, enabled_ = true, visible_ = true;
    bool default_ = false;
    int imageIndex_ = -1;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr; // the menu whose root this item is
    UINT command_ = 0;
    HMENU container_ = nullptr; // the built menu that holds the item, if any
};

class TMenu : public TComponent {
  public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    TMenuItem* Items() { return &items_; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* value);
    // Items are drawn by their OnDrawItem (or the default item drawing) instead of the system.
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool value);
    // The system menu, built from the items.
    HMENU Handle();
    // Clicks the enabled, visible item with this shortcut: true when there was one.
    bool IsShortCut(WORD key, TShiftState shift);

  protected:
    friend class TMenuItem;
    virtual void MenuChanged();
    // An item changed in place.
    virtual void ItemChanged(TMenuItem* item);
    void Notification(TComponent* component, TOperation operation) override;
    void FreeHandle();
    virtual bool IsPopup() const = 0;

    TMenuItem items_{nullptr};
    HMENU handle_ = nullptr;
    TImageList* images_ = nullptr;
    bool ownerDraw_ = false;
};

class TMainMenu : public TMenu {
  public:
    using TMenu::TMenu;
    // Set by the form that shows the menu.
    void SetForm(TForm* form) { form_ = form; }

  protected:
    void MenuChanged() override;
    void ItemChanged(TMenuItem* item) override;
    bool IsPopup() const override { return false; }

  private:
    bool ShownOnForm() const;

    TForm* form_ = nullptr;
};

class TPopupMenu : public TMenu {
  public:
    using TMenu::TMenu;
    // Shows the menu at a screen point and waits until it closes; a chosen item's OnClick
    // runs before Popup returns.
    virtual void Popup(int X, int Y);
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* value) { popupComponent_ = value; }
    POINT PopupPoint() const { return popupPoint_; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool value) { autoPopup_ = value; }

    TNotifyEvent OnPopup; // before the menu shows

  protected:
    void MenuChanged() override;
    bool IsPopup() const override { return true; }

  private:
    bool tracking_ = false;
    TComponent* popupComponent_ = nullptr; // not owned
    POINT popupPoint_{0, 0};
    bool autoPopup_ = true;
};

// The window procedures' hooks into the menus: a command chosen from a form's main menu,
// and the drawing of owner-drawn items. Each returns true (or TRUE) when it handled it.
bool MenuCommand(WORD command);
// WM_MENUSELECT: the selected item's hint becomes the application's hint; a closed menu or
// an item of another menu clears it.
void MenuSelect(WPARAM wParam, LPARAM lParam);
LRESULT MenuDrawItem(const DRAWITEMSTRUCT& item);
LRESULT MenuMeasureItem(MEASUREITEMSTRUCT& item);
