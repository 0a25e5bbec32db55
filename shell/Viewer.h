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

    // Shows the file as text (a NUL as a blank); a file longer than MaxViewedBytes shows its
    // beginning and a last line that says it is cut. False when it cannot be read.
    bool LoadFile(const std::string& FileName);
    // What the rich edit lays out within about a second even for binary data, whose
    // characters it keeps several hundred bytes each for.
    static constexpr size_t MaxViewedBytes = 32 * 1024;
    // The last line of a file shown cut.
    static std::string CutLine();

    // Raised once the window closed: its owner frees it later.
    TNotifyEvent OnClosed;
};
