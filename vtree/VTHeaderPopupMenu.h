#pragma once
// A popup menu for a tree's header: each time it pops up it lists the columns of the tree in
// its PopupComponent, checked while shown; choosing one shows or hides that column. The
// items are remade at every popup and owned by the menu. GUI thread only.
#include "gui/Menus.h"
#include "vtree/VTTypes.h"

#include <functional>

class TBaseVirtualTree;

enum class TVTHeaderPopupOption : uint8_t {
    poOriginalOrder, // the columns in index order, not in display order
    poAllowHideAll   // the last shown column may be hidden too
};
using TVTHeaderPopupOptions = TVTSet<TVTHeaderPopupOption>;

enum class TAddPopupItemType : uint8_t { apNormal, apDisabled, apHidden };

class TVTHeaderPopupMenu : public TPopupMenu {
  public:
    using TPopupMenu::TPopupMenu;

    TVTHeaderPopupOptions Options;
    // Asked once per column as the items are made; apHidden leaves the column out.
    std::function<void(TBaseVirtualTree* Sender, TColumnIndex Column, TAddPopupItemType& Cmd)>
        OnAddHeaderPopupItem;
    // A column was shown or hidden from the menu.
    std::function<void(TBaseVirtualTree* Sender, TColumnIndex Column, bool Visible)> OnColumnChange;

    // Lists the columns again, then shows the menu (without a tree: as it is).
    void Popup(int X, int Y) override;

  protected:
    // How Column is listed: Cmd preset to apNormal, then OnAddHeaderPopupItem.
    virtual void DoAddHeaderPopupItem(TColumnIndex Column, TAddPopupItemType& Cmd);

  private:
    TBaseVirtualTree* Tree() const;
    void RebuildItems(TBaseVirtualTree& Tree);
    void MenuItemClick(TComponent* Sender);
};
