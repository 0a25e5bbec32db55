/*
 * Keeps the owning list of categories and a separate tree of nodes that nest them, both loaded
 * from and saved to one tab-indented file. Loading turns each line into a category appended to the
 * list, then AddLevel gives each line a node under the last open line one tab shallower, with
 * siblings sorted by lower-cased caption. A node points at its own category, or resolves one by
 * name through CategoryOf. Saving rewrites the whole file from the tree, so a category reaches the
 * file only through a node.
 */
#include "engine/Categories.h"

#include "engine/FileStore.h"
#include "engine/IndependentGeneralFunctions.h"
#include "runtime/Exception.h"
#include "runtime/Strings.h"

#include <algorithm>
#include <functional>

// Points at the list owned by the function-static pointer in CreateCategoryList.
TCategoryList* CategoryList = nullptr;

namespace {

// Index just past every child whose lower-cased caption is at most the new one, so a namesake goes
// after existing equals: children "a", "B", "c" and caption "b" give 2.
size_t SortedPlace(const TCategoryNode& Parent, const std::string& Caption) {
    const std::string key = LowerCase(Caption);
    size_t at = 0;
    while (at < Parent.Children.size() && LowerCase(Parent.Children[at]->Caption) <= key)
        ++at;
    return at;
}

// True when Node is Candidate itself or one of its ancestors, found by walking Parent links up to
// the root.
bool IsAncestor(const TCategoryNode& Node, const TCategoryNode* Candidate) {
    for (; Candidate; Candidate = Candidate->Parent)
        if (Candidate == &Node) return true;
    return false;
}

} // namespace

// Lines and categories stay index-aligned, with a null for each nameless line, so AddLevel can
// give each node the category read from its own line. Categories are appended without saving,
// because a save rewrites the file from a tree that is not yet built.
TCategoryList::TCategoryList(const std::string& FileName) : FFileName(FileName) {
    Guarded("constructor TCategoryList.Create", [&] {
        const std::vector<std::string> lines = ReadLines();
        // Each node takes the category of its own line: names may repeat in an older file.
        std::vector<TCategory*> categories;
        for (const std::string& line : lines) {
            const std::string fields =
                line.substr(std::min(line.find_first_not_of('\t'), line.size()));
            // A line without a name is no category: its name would be read from its next field.
            if (fields.empty()) {
                categories.push_back(nullptr);
                continue;
            }
            auto category = std::make_unique<TCategory>();
            category->FromString(fields);
            categories.push_back(AddCategory(std::move(category), false));
        }
        AddLevel(FTree, lines, categories);
    });
}

// When Read returns no text there are no lines, so the list and the tree start empty.
std::vector<std::string> TCategoryList::ReadLines() const {
    const auto text = Files().Read(FFileName);
    return text ? SplitLines(*text) : std::vector<std::string>();
}

TCategory* TCategoryList::Get(int Index) const {
    return Index >= 0 && Index < Count() ? FItems[Index].get() : nullptr;
}

TCategory* TCategoryList::GetByName(const std::string& Name) const {
    const std::string name = LowerCase(Name);
    for (const auto& category : FItems)
        if (LowerCase(category->Name) == name) return category.get();
    return nullptr;
}

TCategory* TCategoryList::CategoryOf(const TCategoryNode& Node) const {
    if (!Node.Category) return GetByName(Node.Caption);
    // A category taken out of the list names nothing any more.
    const bool listed = std::any_of(FItems.begin(), FItems.end(),
                                    [&](const auto& item) { return item.get() == Node.Category; });
    return listed ? Node.Category : nullptr;
}

TCategory* TCategoryList::GetByFileName(const std::string& FileName) const {
    for (const auto& category : FItems)
        if (category->BelongsToCategory(FileName)) return category.get();
    return nullptr;
}

TCategory* TCategoryList::AddCategory(std::unique_ptr<TCategory> Category, bool Save) {
    // Taken before the move, which leaves Category empty.
    TCategory* added = Category.get();
    FItems.push_back(std::move(Category));
    // The save writes only what the tree holds, so the new category reaches the file once a node
    // names it.
    if (Save) SaveToFile();
    return added;
}

void TCategoryList::RemoveCategory(TCategory* Category) {
    const auto it = std::find_if(FItems.begin(), FItems.end(),
                                 [&](const auto& item) { return item.get() == Category; });
    if (it == FItems.end()) return;
    // Kept alive in FRemoved so outside pointers stay valid; any node still pointing at it now
    // gets null from CategoryOf, which fails this save.
    FRemoved.push_back(std::move(*it));
    FItems.erase(it);
    SaveToFile();
}

bool TCategoryList::SaveToFile() {
    return Guarded("procedure TCategoryList.SaveToFile", [&] {
        // The whole text is built before Write, so a failing node leaves the file untouched. For
        // example, root child A with child B gives A's line, CRLF, then a tab and B's line.
        std::string text;
        const std::function<void(const TCategoryNode&, const std::string&)> write =
            [&](const TCategoryNode& node, const std::string& indent) {
                for (const auto& child : node.Children) {
                    // Written, a nameless category would read back under another name.
                    if (child->Caption.empty()) continue;
                    const TCategory* category = CategoryOf(*child);
                    if (!category) throw Exception("no category named " + child->Caption);
                    text += indent + category->toString() + "\r\n";
                    write(*child, indent + "\t");
                }
            };
        write(FTree, "");
        if (!Files().Write(FFileName, text)) throw Exception("cannot write " + FFileName);
    });
}

void TCategoryList::AddCategoriesToTreeView(TCategoryNode& Node) {
    // Nodes added this way carry no category pointer, so CategoryOf resolves them by caption.
    Guarded("procedure TCategoryList.AddCategoriesToTreeView(Node: TTreeNode)",
            [&] { AddLevel(Node, ReadLines(), {}); });
}

void TCategoryList::AddLevel(TCategoryNode& Node, const std::vector<std::string>& Lines,
                             const std::vector<TCategory*>& Categories) {
    // open[d] is the node that a line of d tabs goes under: Node, then the last line of each
    // depth above it that is still open.
    std::vector<TCategoryNode*> open{&Node};
    // Lines "A", "\tB", "\t\tC", "\tD": A goes under Node, B under A, C under B; D resizes open to
    // [Node, A] and goes under A.
    for (size_t i = 0; i < Lines.size(); ++i) {
        const std::string& line = Lines[i];
        // Count of leading tabs; a line of tabs only counts as its whole length.
        const size_t depth = std::min(line.find_first_not_of('\t'), line.size());
        // Indented lines with no parent line before them have nowhere to go.
        if (depth >= open.size()) continue;
        // Closes every deeper level, so a later line at this depth cannot go under an earlier,
        // deeper line.
        open.resize(depth + 1);
        const std::string name = line.substr(depth, line.find('\t', depth) - depth);
        // A nameless line is refused with the lines below it; so is a level beyond any real tree.
        if (name.empty() || depth >= MaxCategoryDepth) continue;
        // An index beyond Categories, as when rereading with none, gives a node without its own
        // category.
        open.push_back(
            AddCategoryNode(*open[depth], name, i < Categories.size() ? Categories[i] : nullptr));
    }
}

TCategoryNode* TCategoryList::AddCategoryNode(TCategoryNode& Parent, const std::string& Caption,
                                              TCategory* Category) {
    auto node = std::make_unique<TCategoryNode>();
    node->Caption = Caption;
    node->Parent = &Parent;
    node->Category = Category;
    const auto at =
        Parent.Children.begin() + static_cast<std::ptrdiff_t>(SortedPlace(Parent, Caption));
    // The pointer stays valid across later inserts, since the vector holds owning pointers and the
    // nodes themselves never move.
    return Parent.Children.insert(at, std::move(node))->get();
}

void TCategoryList::MoveCategoryNodeSorted(TCategoryNode& Parent, TCategoryNode& Node) {
    // A node cannot go below itself, and the root has no place to leave.
    if (!Node.Parent || IsAncestor(Node, &Parent)) return;
    auto& siblings = Node.Parent->Children;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [&](const auto& child) { return child.get() == &Node; });
    std::unique_ptr<TCategoryNode> moved = std::move(*it);
    // It is erased before its place is found, so a move under the same parent sorts it among its
    // siblings without counting itself.
    siblings.erase(it);
    moved->Parent = &Parent;
    const auto at =
        Parent.Children.begin() + static_cast<std::ptrdiff_t>(SortedPlace(Parent, moved->Caption));
    Parent.Children.insert(at, std::move(moved));
}

void TCategoryList::DeleteCategoryNode(TCategoryNode& Node) {
    // Freeing the owning pointer destroys the node's whole subtree; its categories stay in the
    // list.
    if (!Node.Parent) return;
    auto& siblings = Node.Parent->Children;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                                [&](const auto& child) { return child.get() == &Node; }));
}

TCategoryNode* TCategoryList::FindNode(const std::string& Caption) {
    // Case-sensitive, unlike GetByName; the root itself is never tested.
    return FindNodeWhere([&](const TCategoryNode& node) { return node.Caption == Caption; });
}

TCategoryNode* TCategoryList::FindNode(const TCategory* Category) {
    // Goes through CategoryOf, so a caption-only node matches the first category of its name.
    return FindNodeWhere([&](const TCategoryNode& node) { return CategoryOf(node) == Category; });
}

TCategoryNode*
TCategoryList::FindNodeWhere(const std::function<bool(const TCategoryNode&)>& Match) {
    // Pre-order: each child is tested before its descendants, and they before its later siblings.
    const std::function<TCategoryNode*(TCategoryNode&)> find = [&](TCategoryNode& node) {
        for (const auto& child : node.Children) {
            if (Match(*child)) return child.get();
            if (TCategoryNode* found = find(*child)) return found;
        }
        return static_cast<TCategoryNode*>(nullptr);
    };
    return find(FTree);
}

std::vector<TCategory*> TCategoryList::GetSubCategories(TCategory* Category) {
    // The category comes first even when it is null or has no node; a child whose CategoryOf is
    // null adds nothing but is still searched below.
    std::vector<TCategory*> result{Category};
    const TCategoryNode* node = Category ? FindNode(Category) : nullptr;
    if (!node) return result;
    const std::function<void(const TCategoryNode&)> collect = [&](const TCategoryNode& n) {
        for (const auto& child : n.Children) {
            if (TCategory* category = CategoryOf(*child)) result.push_back(category);
            collect(*child);
        }
    };
    collect(*node);
    return result;
}

void CreateCategoryList(const std::string& FileName) {
    // Calling again builds the new list before the assignment destroys the old one, so pointers
    // into the old list dangle afterwards.
    static std::unique_ptr<TCategoryList> list;
    list = std::make_unique<TCategoryList>(FileName);
    CategoryList = list.get();
}
