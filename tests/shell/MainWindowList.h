#pragma once
// Hands a test's coordinator to a main window made without its start-up: the window's list
// shows the coordinator's rows in the "All" view, and the process's coordinator is this one.
#include "gui/Bitmap.h"
#include "shell/Downloads.h"
#include "shell/main.h"

inline void ShowInMainWindow(TMainForm& Form, TDownloadSystem& System) {
    DownloadSystem = &System;
    Form.DownloadList->SetSystem(&System);
    Form.ListReady = true;
    Form.TreeView_CategoriesChange(Form.TreeView_Categories->Items().GetFirstNode());
}

// The width a column of the list needs to show its title in full: the caption and 2 pixels
// beside it between the button's margins of 4, then the sort glyph of 16 after a spacing of 4.
inline int32_t ListTitleShownWidth(TVirtualDrawTree& List, TColumnIndex Column) {
    TBitmap measure;
    measure.Canvas().Font().Assign(List.HeaderFont());
    return measure.Canvas().TextWidth(List.Header().Columns()[Column].Text()) + 2 + 2 * 4 +
           (Column == List.Header().SortColumn() ? 4 + 16 : 0);
}
