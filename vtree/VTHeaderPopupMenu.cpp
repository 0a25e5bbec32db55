/*
 * Refills the menu with one item per tree column each time it pops up, then lets TPopupMenu show
 * it. The tree is found by casting PopupComponent, so a menu that is not attached to a tree shows
 * its existing items. Each item's tag holds its column index. A click flips that column's
 * coVisible option and reports the change through OnColumnChange.
 */
#include "vtree/VTHeaderPopupMenu.h"

#include "runtime/WideText.h"
#include "vtree/VirtualDrawTree.h"

TBaseVirtualTree* TVTHeaderPopupMenu::Tree() const {
    return dynamic_cast<TBaseVirtualTree*>(PopupComponent());
}

void TVTHeaderPopupMenu::Popup(int X, int Y) {
    if (TBaseVirtualTree* tree = Tree()) RebuildItems(*tree);
    TPopupMenu::Popup(X, Y);
}

void TVTHeaderPopupMenu::DoAddHeaderPopupItem(TColumnIndex Column, TAddPopupItemType& Cmd) {
    Cmd = TAddPopupItemType::apNormal;
    if (OnAddHeaderPopupItem) OnAddHeaderPopupItem(Tree(), Column, Cmd);
}

void TVTHeaderPopupMenu::RebuildItems(TBaseVirtualTree& Tree) {
    Items()->Clear();
    // The items show the columns' pictures when the header does.
    auto* drawTree = dynamic_cast<TCustomVirtualDrawTree*>(&Tree);
    if (drawTree && Tree.Header().Has(TVTHeaderOption::hoShowImages))
        SetImages(drawTree->HeaderImages());
    const TVirtualTreeColumns& columns = Tree.Header().Columns();
    TMenuItem* shownItem = nullptr;
    int shown = 0;
    // Walks display positions; poOriginalOrder uses the position itself as the index.
    for (int32_t p = 0; p < columns.Count(); ++p) {
        const TColumnIndex index = Options.Contains(TVTHeaderPopupOption::poOriginalOrder)
                                       ? p
                                       : columns.IndexFromPosition(p);
        const TVirtualTreeColumn& column = columns[index];
        // A column left out of the menu still counts as shown.
        if (column.Visible()) ++shown;
        TAddPopupItemType cmd{};
        // Cmd is reset to apNormal before the handler can change it.
        DoAddHeaderPopupItem(index, cmd);
        if (cmd == TAddPopupItemType::apHidden) continue;
        auto* item = new TMenuItem(this);
        // MenuItemClick reads the column back from this tag.
        item->SetTag(index);
        item->SetCaption(WideToAnsi(column.Text()));
        item->SetHint(WideToAnsi(column.Hint()));
        item->SetImageIndex(column.ImageIndex());
        item->SetChecked(column.Visible());
        item->OnClick = [this](TComponent* Sender) { MenuItemClick(Sender); };
        if (cmd == TAddPopupItemType::apDisabled)
            item->SetEnabled(false);
        else if (column.Visible())
            shownItem = item;
        Items()->Add(item);
    }
    // With exactly one shown column, its item is disabled so it cannot be hidden, unless
    // poAllowHideAll is set. A shown column that was left out of the menu also counts, so its
    // presence keeps the item enabled.
    if (shown == 1 && shownItem && !Options.Contains(TVTHeaderPopupOption::poAllowHideAll))
        shownItem->SetEnabled(false);
}

void TVTHeaderPopupMenu::MenuItemClick(TComponent* Sender) {
    TBaseVirtualTree* tree = Tree();
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!tree || !item) return;
    TVirtualTreeColumns& columns = tree->Header().Columns();
    // An item whose tag no longer names a column does nothing.
    if (!columns.IsValidColumn(item->Tag())) return;
    // The item's check follows at the next popup, which lists the columns again.
    TVirtualTreeColumn& column = columns[item->Tag()];
    const TVTColumnOptions visible{TVTColumnOption::coVisible};
    // The check mark reflects visibility at popup time: a checked item hides its column and an
    // unchecked one shows it.
    column.SetOptions(item->Checked() ? column.Options() - visible : column.Options() + visible);
    if (OnColumnChange) OnColumnChange(tree, column.Index(), column.Visible());
}
