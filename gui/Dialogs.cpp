#include "gui/Dialogs.h"

#include "gui/Prompt.h"
#include "gui/WinControl.h"

#include <commdlg.h>
#include <vector>

namespace {

// CHOOSECOLOR has no title field: the hook sets it once the dialog is built. The text is made
// before the dialog runs, so nothing here can throw.
UINT_PTR CALLBACK ColorDialogHook(HWND dialog, UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_INITDIALOG) return 0;
    const auto* cc = reinterpret_cast<const CHOOSECOLORA*>(lParam);
    SetWindowTextA(dialog, reinterpret_cast<const char*>(cc->lCustData));
    return TRUE; // the dialog's own focus choice stands
}

} // namespace

bool TCommonDialog::Execute() {
    return Prompt().Execute(*this);
}

HWND TCommonDialog::OwnerWindow() const {
    if (auto* control = dynamic_cast<TWinControl*>(Owner()); control && control->HandleAllocated())
        return control->Handle();
    return GetActiveWindow();
}

std::string TCommonDialog::SystemTitle() const {
    if (!title_.empty()) return title_;
    std::string fallback = DefaultTitle();
    if (fallback.empty()) return "";
    std::string translated = DialogText(fallback);
    // An untranslated default would put English over a system title in the user's language.
    return translated == fallback ? "" : translated;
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
    std::string title = SystemTitle();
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
    std::string title = SystemTitle();
    if (!title.empty()) {
        cc.Flags |= CC_ENABLEHOOK;
        cc.lpfnHook = ColorDialogHook;
        cc.lCustData = reinterpret_cast<LPARAM>(title.c_str());
    }
    if (!ChooseColorA(&cc)) return false;
    color_ = static_cast<TColor>(cc.rgbResult);
    return true;
}
