#pragma once
// The string tree's in-place editor. TStringEditLink is the tree's edit link: it owns one
// TVTEdit, a child window of the tree placed over the cell's text. Enter ends the edit and
// hands a changed text to the tree, Esc cancels it; the tree releases the link afterwards
// (never inside the editor's own key message). GUI thread only; Windows only.
#include "gui/WinControl.h"
#include "vtree/VTEditLink.h"

#include <memory>

class TCustomVirtualStringTree;
class TStringEditLink;

// A system EDIT window of its own (not the class library's edit controls, whose scroll style
// names would meet the tree's).
class TVTEdit : public TWinControl {
  public:
    TVTEdit(TComponent* AOwner, TStringEditLink& Link);
    std::string ClassName() const override { return "TVTEdit"; }
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    // With toAutoGrowEditor: at least as wide as the text and its margins, growing away
    // from the side the text is aligned to; the row under the editor repaints.
    void AutoAdjustSize();

  protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;

  private:
    TStringEditLink& link_;
};

class TStringEditLink : public IVTEditLink {
  public:
    TStringEditLink() = default;
    ~TStringEditLink() override;
    TStringEditLink(const TStringEditLink&) = delete;
    TStringEditLink& operator=(const TStringEditLink&) = delete;

    bool PrepareEdit(TBaseVirtualTree* Tree, PVirtualNode Node, TColumnIndex Column) override;
    bool BeginEdit() override;
    bool EndEdit() override;
    bool CancelEdit() override;
    TVTRect GetBounds() override;
    void SetBounds(const TVTRect& R) override;
    // Sent to the editor's window.
    void ProcessMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam) override;

    TVTEdit* Edit() const { return edit_.get(); }
    TCustomVirtualStringTree* Tree() const { return tree_; }
    bool Stopped() const { return stopped_; }
    PVirtualNode Node() const { return node_; }
    TVTAlignment Alignment() const { return alignment_; }

  private:
    std::unique_ptr<TVTEdit> edit_;
    TCustomVirtualStringTree* tree_ = nullptr;
    PVirtualNode node_ = nullptr;
    TColumnIndex column_ = NoColumn;
    TVTAlignment alignment_ = TVTAlignment::taLeftJustify;
    bool stopped_ = true;
};
