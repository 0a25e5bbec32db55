#pragma once
// The benchmarks' download list: a borderless 1,280 x 1,000 tree of nine columns in a form
// of the same size, full-row selection, each cell drawing a file name in OnDrawNode (nothing
// with Text false).
#include "gui/Form.h"
#include "vtree/VirtualDrawTree.h"

#include <cstdint>
#include <string>

inline constexpr int ListWidth = 1280, ListHeight = 1000;

inline TVirtualDrawTree* MakeBenchList(TForm& Form, uint32_t Rows, bool Text) {
    Form.SetBorderStyle(TFormBorderStyle::bsNone);
    Form.SetBounds(0, 0, ListWidth, ListHeight);
    auto* tree = new TVirtualDrawTree(&Form);
    tree->SetBorderStyle(TVTBorderStyle::bsNone);
    tree->SetBounds(0, 0, ListWidth, ListHeight);
    tree->SetParent(&Form);
    tree->SetNodeDataSize(sizeof(int));
    for (int i = 0; i < 9; ++i)
        tree->Header().Columns().Add().SetWidth(ListWidth / 9);
    tree->TreeOptions().SetSelectionOptions(
        tree->TreeOptions().SelectionOptions().Include(TVTSelectionOption::toFullRowSelect));
    tree->OnDrawNode = [Text](TBaseVirtualTree*, const TVTPaintInfo& info) {
        if (!Text) return;
        info.Canvas->Brush().SetStyle(TBrushStyle::bsClear);
        info.Canvas->TextOut(info.ContentRect.left + 2, 2,
                             "download-" + std::to_string(info.Node->Index) + ".zip");
    };
    tree->OnGetNodeWidth = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex,
                              int32_t& width) { width = 80; };
    tree->SetRootNodeCount(Rows);
    return tree;
}
