#pragma once
// The flat list of every category and the tree that nests them. The tree is a plain model
// whose root stands for the main window's "Categories" node; that window shows and edits it,
// and "cat.dat" is written from it, one line per category in pre-order with one tab per
// level. One list exists (CategoryList), made at start-up. Portable; GUI thread only.
#include "engine/Category.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A node of the categories tree; its caption is the name of its category.
struct TCategoryNode {
    std::string Caption;
    TCategoryNode* Parent = nullptr; // not owned; null for the root
    // The node's own category, so a namesake (two equal names in an older file) never
    // stands in for it; null for the root and for a node added by caption alone.
    TCategory* Category = nullptr;
    std::vector<std::unique_ptr<TCategoryNode>> Children;
};

// Lines indented deeper than this are not placed in the tree.
constexpr size_t MaxCategoryDepth = 100;

class TCategoryList {
  public:
    // Reads the file when it exists and builds the tree from it.
    explicit TCategoryList(const std::string& FileName);
    TCategoryList(const TCategoryList&) = delete;
    TCategoryList& operator=(const TCategoryList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TCategory* Get(int Index) const;
    // The first category whose name equals the text without regard to letter case.
    TCategory* GetByName(const std::string& Name) const;
    // The node's category: its own, else the first one named by its caption.
    TCategory* CategoryOf(const TCategoryNode& Node) const;
    // The first category, in list order, that the file name belongs to.
    TCategory* GetByFileName(const std::string& FileName) const;

    // Appends the category, taking it over; saves the file when asked.
    TCategory* AddCategory(std::unique_ptr<TCategory> Category, bool Save);
    // Takes the category out of the list and saves the file. It stays alive until the list
    // goes, since records may still refer to it.
    void RemoveCategory(TCategory* Category);

    // Writes the file from the tree; a node naming no category fails the whole save.
    bool SaveToFile();

    // The root of the tree (the "Categories" node).
    TCategoryNode& Tree() { return FTree; }
    // Reads the file again and adds its categories' nodes under the node, nested by the
    // lines' indentation, siblings in alphabetical order.
    void AddCategoriesToTreeView(TCategoryNode& Node);
    // Adds a node under the parent before the first child that sorts after it (lower case).
    static TCategoryNode* AddCategoryNode(TCategoryNode& Parent, const std::string& Caption,
                                          TCategory* Category = nullptr);
    // Moves a node with its children under the parent, at its sorted place.
    static void MoveCategoryNodeSorted(TCategoryNode& Parent, TCategoryNode& Node);
    // Deletes a node with its children.
    static void DeleteCategoryNode(TCategoryNode& Node);
    // The first node, depth-first from the root, whose caption equals the text exactly.
    TCategoryNode* FindNode(const std::string& Caption);
    // The first node, depth-first from the root, whose category is this one.
    TCategoryNode* FindNode(const TCategory* Category);
    // The category and the categories of every node below its node, depth-first.
    std::vector<TCategory*> GetSubCategories(TCategory* Category);

    const std::string& FileName() const { return FFileName; }

  private:
    std::vector<std::string> ReadLines() const;
    TCategoryNode* FindNodeWhere(const std::function<bool(const TCategoryNode&)>& Match);
    // Categories[i] is the category of Lines[i], or null.
    void AddLevel(TCategoryNode& Node, const std::vector<std::string>& Lines,
                  const std::vector<TCategory*>& Categories);

    std::string FFileName;
    std::vector<std::unique_ptr<TCategory>> FItems;
    std::vector<std::unique_ptr<TCategory>> FRemoved;
    TCategoryNode FTree;
};

// The process's category list; null until CreateCategoryList.
extern TCategoryList* CategoryList;
// Makes the process's list from its file (the program folder's "cat.dat").
void CreateCategoryList(const std::string& FileName);
