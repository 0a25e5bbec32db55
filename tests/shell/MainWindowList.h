#pragma once
// Hands a test's coordinator to a main window made without its start-up: the window's list
// shows the coordinator's rows in the "All" view, and the process's coordinator is this one.
#include "shell/Downloads.h"
#include "shell/main.h"

inline void ShowInMainWindow(TMainForm& Form, TDownloadSystem& System) {
    DownloadSystem = &System;
    Form.DownloadList->SetSystem(&System);
    Form.ListReady = true;
    Form.TreeView_CategoriesChange(Form.TreeView_Categories->Items().GetFirstNode());
}
