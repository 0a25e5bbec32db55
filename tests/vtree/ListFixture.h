#pragma once
// A flat list of numbered rows (1..N) on a logging window, as the download list is, with
// the selection, focus and anchor described as text, and keys and clicks given as text:
// "Down", "S+End", "C+A", "CS+Home", "CA+A", "click 3", "C+click 4".
#include "FakeWindow.h"
#include "SelectionState.h"
#include "vtree/VirtualTrees.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class ListTree : public TBaseVirtualTree {
  public:
    int32_t ContentWidth = 60;
    std::vector<TVTPoint> Menus; // where context menus were asked for
    int32_t DoGetNodeWidth(PVirtualNode, TColumnIndex) override { return ContentWidth; }
    void DoPopupMenu(PVirtualNode, TColumnIndex, TVTPoint Position) override {
        Menus.push_back(Position);
    }
};

class TestList {
  public:
    explicit TestList(int Rows, int32_t ClientHeight = 100) {
        window.Height = ClientHeight;
        tree.SetNodeDataSize(sizeof(int));
        tree.TreeOptions().SetSelectionOptions(TVTSelectionOptions{
            TVTSelectionOption::toMultiSelect, TVTSelectionOption::toExtendedFocus,
            TVTSelectionOption::toFullRowSelect});
        TVTPaintOptions paint = tree.TreeOptions().PaintOptions();
        tree.TreeOptions().SetPaintOptions(paint.Exclude(TVTPaintOption::toShowRoot));
        tree.AttachWindow(&window);
        for (int i = 1; i <= Rows; ++i)
            *tree.GetNodeData<int>(tree.InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast)) = i;
        window.Log.clear();
    }
    ~TestList() { tree.AttachWindow(nullptr); }

    PVirtualNode Row(int Number) { return NumberedRow(tree, Number); }
    std::string State() { return SelectionState(tree); }

    // A left press on a row as the mouse handling makes it: without modifiers the other
    // rows are deselected first; the row takes the focus and the click selection applies.
    void Click(int Number, TVTShiftState Shift) {
        PVirtualNode node = Row(Number);
        if (Shift.Empty()) tree.ClearSelection();
        PVirtualNode last = tree.FocusedNode();
        tree.SetFocusedNode(node);
        tree.HandleClickSelection(last, node, Shift);
    }

    // Runs blank-separated inputs.
    void Run(const std::string& Inputs) {
        static const std::map<std::string, uint16_t> keys{
            {"Back", 8},    {"Tab", 9},   {"Esc", 27},  {"Space", 32},    {"PgUp", 33},
            {"PgDn", 34},   {"End", 35},  {"Home", 36}, {"Left", 37},     {"Up", 38},
            {"Right", 39},  {"Down", 40}, {"A", 65},    {"Apps", 93},     {"Plus", 107},
            {"Minus", 109}, {"F5", 116},  {"Null", 0},  {"OemPlus", 187}, {"OemMinus", 189}};
        std::istringstream in(Inputs);
        std::string word;
        while (in >> word) {
            TVTShiftState shift;
            if (auto plus = word.find('+'); plus != std::string::npos && plus + 1 < word.size()) {
                for (char c : word.substr(0, plus))
                    shift.Include(c == 'S'   ? TVTShift::ssShift
                                  : c == 'A' ? TVTShift::ssAlt
                                             : TVTShift::ssCtrl);
                word = word.substr(plus + 1);
            }
            if (word == "click") {
                int number;
                in >> number;
                Click(number, shift);
            } else {
                tree.HandleKeyDown(keys.at(word), shift);
            }
        }
    }

    bool Logged(const std::string& Entry) const {
        for (const std::string& e : window.Log)
            if (e == Entry) return true;
        return false;
    }

    FakeWindow window;
    ListTree tree;
};
