#pragma once
// The text viewer: a downloaded file shown as text in a read-only rich edit in the fixed
// font, with a taskbar button of its own so it stays independent of the main window. Esc
// closes it; it remembers its position. Whoever shows it frees it once it closed
// (OnClosed). GUI thread only.
#include "gui/Edit.h"
#include "gui/Form.h"

#include <string>

class TForm_Viewer : public TForm {
  public:
    explicit TForm_Viewer(TComponent* AOwner);
    std::string ClassName() const override { return "TForm_Viewer"; }

    TRichEdit* RichEdit1;

    // Shows the file's first MaxViewedBytes as text (a NUL as a blank); false when it
    // cannot be read.
    bool LoadFile(const std::string& FileName);
    static constexpr size_t MaxViewedBytes = 4 * 1024 * 1024;

    // Raised once the window closed: its owner frees it later.
    TNotifyEvent OnClosed;
};
