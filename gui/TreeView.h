#pragma once
// The system tree view with node objects: text, a pointer of the caller's, images, level and
// absolute index. The nodes belong to the tree (TTreeNodes) and are freed with it. They live
// without a window too: a new window (first shown, re-created, or moved to another parent) is
// filled from them, with their expanded states and the selection; OnChange fires only for
// selections made while a window exists. Drops of the class library's drag land on the node
// under the point (GetNodeAt), which DropTarget highlights.
#include "gui/ImageList.h"
#include "gui/WinControl.h"

#include <memory>
#include <vector>

class TTreeView;

class TTreeNode {
  public:
    TTreeNode(TTreeView& tree, TTreeNode* parent, HTREEITEM item);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& value);
    void* Data() const { return data_; }
    void SetData(void* value) { data_ = value; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int value);
    TTreeNode* Parent() const { return parent_; }
    int Level() const;
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const { return children_[index]; }
    int Index() const;
    // The position in the whole tree, counting every node above it in tree order.
    int AbsoluteIndex() const;
    TTreeNode* GetNext() const; // the next node in tree order
    bool Expanded() const;
    void SetExpanded(bool value);
    bool Selected() const;
    HTREEITEM ItemId() const { return item_; }
    TTreeView& TreeView() const { return tree_; }

  private:
    friend class TTreeNodes;
    void ApplyImages();
    void SendItem(const TVITEMA& item) const;

    TTreeView& tree_;
    TTreeNode* parent_;
    HTREEITEM item_; // nullptr while the tree has no window
    std::string text_;
    void* data_ = nullptr;
    int imageIndex_ = -1, selectedIndex_ = -1;
    bool expanded_ = false;            // the state while the tree has no window
    std::vector<TTreeNode*> children_; // owned by TTreeNodes
};

class TTreeNodes {
  public:
    explicit TTreeNodes(TTreeView& tree) : tree_(tree) {}
    // A node after the last child of parent (nullptr: a top-level node).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, void* data);
    // A node after the last sibling of sibling.
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    void Delete(TTreeNode* node);
    void Clear();
    int Count() const { return static_cast<int>(nodes_.size()); }
    // By absolute index.
    TTreeNode* Item(int index) const;
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
    TTreeNode* FromItem(HTREEITEM item) const;

  private:
    friend class TTreeNode;
    friend class TTreeView;
    void InsertItem(TTreeNode& node);
    // Fills a new window from the nodes.
    void Attach();
    void AttachLevel(const std::vector<TTreeNode*>& level);
    // Keeps what only the window knew before it goes.
    void Detach();

    TTreeView& tree_;
    std::vector<std::unique_ptr<TTreeNode>> nodes_;
    std::vector<TTreeNode*> roots_;
    TTreeNode* selected_ = nullptr; // the selection while the tree has no window
};

class TTreeView : public TWinControl {
  public:
    explicit TTreeView(TComponent* AOwner);
    ~TTreeView() override;
    std::string ClassName() const override { return "TTreeView"; }
    TTreeNodes& Items() { return items_; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* value);
    TTreeNode* Selected();
    void SetSelected(TTreeNode* node);
    TTreeNode* DropTarget();
    void SetDropTarget(TTreeNode* node);
    // The node at a client point, or nullptr.
    TTreeNode* GetNodeAt(int X, int Y);
    // All three are window styles: changing them makes a new window.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    // Dotted lines join the nodes to their parents.
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool value);

    std::function<void(TComponent* Sender, TTreeNode* Node)> OnChange;   // TVN_SELCHANGED
    std::function<void(TComponent* Sender, TTreeNode* Node)> OnDeletion; // a node is freed

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyingWnd() override;
    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

  private:
    void ApplyColors();

    TTreeNodes items_;
    TImageList* images_ = nullptr;
    bool readOnly_ = true;
    bool hideSelection_ = false;
    bool showLines_ = true;
    // Set while a window is filled or torn down: the selection the user sees does not change
    // then, so no OnChange.
    bool silent_ = false;
};
