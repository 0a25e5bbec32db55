#include "gui/Dialogs.h"

#include "gui/Prompt.h"
#include "gui/WinControl.h"

#include <commdlg.h>
#include <vector>

bool TCommonDialog::Execute() {
    return Prompt().Execute(*this);
}

HWND TCommonDialog::OwnerWindow() const {
    if (auto* control = dynamic_cast<TWinControl*>(Owner()); control && control->HandleAllocated())
        return control->Handle();
    return GetActiveWindow();
}

bool TOpenDialog::ExecuteNative() {
    return Run(false);
}

bool TOpenDialog::Run(bool save) {
    // The filter is pairs of texts separated by "|"; the system wants them NUL-separated,
    // ending in two NULs.
    std::string filter = filter_;
    for (char& c : filter)
        if (c == '|') c = '\0';
    filter.append(2, '\0');
    std::vector<char> name(MAX_PATH * 4, '\0');
    fileName_.copy(name.data(), name.size() - 1);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = OwnerWindow();
    ofn.lpstrFilter = filter_.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(filterIndex_);
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrInitialDir = initialDir_.empty() ? nullptr : initialDir_.c_str();
    ofn.lpstrDefExt = defaultExt_.empty() ? nullptr : defaultExt_.c_str();
    ofn.Flags = OFN_EXPLORER;
    if (options_ & ofOverwritePrompt) ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (options_ & ofHideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
    if (options_ & ofNoChangeDir) ofn.Flags |= OFN_NOCHANGEDIR;
    if (options_ & ofPathMustExist) ofn.Flags |= OFN_PATHMUSTEXIST;
    if (options_ & ofFileMustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
    if (options_ & ofEnableSizing) ofn.Flags |= OFN_ENABLESIZING;
    std::string title = Title();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!ok) return false;
    fileName_ = name.data();
    filterIndex_ = static_cast<int>(ofn.nFilterIndex);
    return true;
}

bool TSaveDialog::ExecuteNative() {
    return Run(true);
}

bool TColorDialog::ExecuteNative() {
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = OwnerWindow();
    cc.rgbResult = ColorToRGB(color_);
    cc.lpCustColors = custom_;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorA(&cc)) return false;
    color_ = static_cast<TColor>(cc.rgbResult);
    return true;
}
