#include "shell/components/FolderDialog.h"

#include "gui/Form.h"
#include "gui/Prompt.h"
#include "gui/Screen.h"
#include "runtime/Application.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/WideText.h"
#include "shell/components/FolderCaptions.h"

#include <algorithm>
#include <commctrl.h>

namespace {

// The status line shows the path in at most this many characters.
constexpr size_t StatusPathLength = 50;
// The button's room around its caption, in pixels.
constexpr int CaptionPadding = 12;
// The system's "The directory or file cannot be created."
constexpr DWORD CannotMakeError = ERROR_CANNOT_MAKE;
// A selection the dialog did not take is asked again this often, for up to two seconds.
constexpr UINT_PTR SelectionRetryTimer = 0xBD01;
constexpr UINT SelectionRetryInterval = 50;
constexpr int SelectionRetries = 40;

const int RootFolderIds[] = {
    CSIDL_DESKTOP,
    -1,
    CSIDL_PROGRAMS,
    CSIDL_CONTROLS,
    CSIDL_PRINTERS,
    CSIDL_PERSONAL,
    CSIDL_FAVORITES,
    CSIDL_STARTUP,
    CSIDL_RECENT,
    CSIDL_SENDTO,
    CSIDL_BITBUCKET,
    CSIDL_STARTMENU,
    CSIDL_DESKTOPDIRECTORY,
    CSIDL_DRIVES,
    CSIDL_NETWORK,
    CSIDL_NETHOOD,
    CSIDL_FONTS,
    CSIDL_TEMPLATES,
};

std::string PathOf(PCIDLIST_ABSOLUTE item) {
    char path[MAX_PATH] = "";
    return item && SHGetPathFromIDListA(item, path) ? path : "";
}

// The shell's own name of an item, also of one without a path ("::{GUID}" for a virtual
// folder); empty when it has none.
std::string ParsingNameOf(PCIDLIST_ABSOLUTE item) {
    PWSTR name = nullptr;
    if (!item || FAILED(SHGetNameFromIDList(item, SIGDN_DESKTOPABSOLUTEPARSING, &name))) return {};
    std::string text = WideToAnsi(name);
    CoTaskMemFree(name);
    return text;
}

std::string DisplayNameOf(PCIDLIST_ABSOLUTE item) {
    SHFILEINFOA info{};
    if (!SHGetFileInfoA(reinterpret_cast<LPCSTR>(item), 0, &info, sizeof(info),
                        SHGFI_PIDL | SHGFI_DISPLAYNAME))
        return {};
    return info.szDisplayName;
}

std::string SystemMessage(DWORD error) {
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   text, sizeof(text), nullptr);
    return text;
}

// Wine's dialog finds a folder asked for by path by comparing item ids byte for byte, the
// last-access time included. It takes a folder's id when it lists the folder above and lists
// the folder itself a moment later; under Linux's relatime the first listing of a folder since
// it changed (or for a day) moves that time, and the folder then no longer matches its path.
// Listing the folders on the way first leaves the dialog's own listings nothing to move.
void SettleAccessTimes(const std::string& folder) {
    std::string path = ExcludeTrailingBackslash(folder);
    while (DirectoryExists(path)) {
        TFileSearch listing(IncludeTrailingBackslash(path) + "*");
        const std::string parent = ExtractFileDir(path);
        if (parent.empty() || parent == path) break;
        path = parent;
    }
}

// The button's size at the screen's pixels per inch.
SIZE NewFolderButtonSize(int dpi) {
    switch (dpi) {
    case 72:
    case 96:
        return {75, 23};
    case 120:
        return {93, 28};
    case 144:
        return {112, 35};
    case 192:
        return {150, 41};
    default:
        return {MulDiv(75, dpi, 96), MulDiv(23, dpi, 96)};
    }
}

RECT ChildRect(HWND dialog, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

} // namespace

TFolderDialog::TFolderDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), languageId_(LanguageIdText(GetSystemDefaultLangID())),
      newFolderCaptions_(DefaultNewFolderCaptions()), labelCaptions_(DefaultLabelCaptions()) {
    Loaded();
}

TFolderDialog::~TFolderDialog() {
    ForgetSelectedItem();
}

void TFolderDialog::ForgetSelectedItem() {
    CoTaskMemFree(selectedItem_);
    selectedItem_ = nullptr;
}

void TFolderDialog::Loaded() {
    newFolderCaption_ = CaptionForLanguage(newFolderCaptions_, languageId_);
    if (newFolderButton_) SetWindowTextA(newFolderButton_, newFolderCaption_.c_str());
    SetTitle(CaptionForLanguage(labelCaptions_, languageId_));
}

void TFolderDialog::SetLanguageID(const std::string& value) {
    languageId_ = value;
    Loaded();
}

void TFolderDialog::SetNewFolderCaptions(const TStringList& value) {
    newFolderCaptions_ = value;
    Loaded();
}

void TFolderDialog::SetLabelCaptions(const TStringList& value) {
    labelCaptions_ = value;
    Loaded();
}

void TFolderDialog::SetNewFolderVisible(bool value) {
    newFolderVisible_ = value;
    UpdateNewFolderButton();
}

void TFolderDialog::SetNewFolderEnabled(bool value) {
    newFolderEnabled_ = value;
    UpdateNewFolderButton();
}

void TFolderDialog::UpdateNewFolderButton() {
    if (!newFolderButton_) return;
    EnableWindow(newFolderButton_, validFolder_ && newFolderEnabled_);
    ShowWindow(newFolderButton_, newFolderVisible_ ? SW_SHOW : SW_HIDE);
}

HWND TFolderDialog::ParentHandle() const {
    if (HWND owner = OwnerWindow(); owner && IsWindow(owner)) return owner;
    if (TForm* form = MainForm(); form && form->HandleAllocated()) return form->Handle();
    return Application().Handle();
}

bool TFolderDialog::ExecuteNative() {
    PIDLIST_ABSOLUTE root = nullptr;
    if (rootFolder_ != TSHFolders::foDesktopExpanded)
        SHGetSpecialFolderLocation(nullptr, RootFolderIds[static_cast<int>(rootFolder_)], &root);
    BROWSEINFOA info{};
    info.hwndOwner = ParentHandle();
    info.pidlRoot = root;
    char displayName[MAX_PATH] = "";
    info.pszDisplayName = displayName;
    const std::string title = SystemTitle();
    info.lpszTitle = title.empty() ? nullptr : title.c_str();
    const std::pair<TBrowseInfoFlags, UINT> browseFlags[] = {
        {OnlyComputers, BIF_BROWSEFORCOMPUTER}, {OnlyPrinters, BIF_BROWSEFORPRINTER},
        {OnlyDomains, BIF_DONTGOBELOWDOMAIN},   {OnlyAncestors, BIF_RETURNFSANCESTORS},
        {OnlyFileSystem, BIF_RETURNONLYFSDIRS}, {ShowPath, BIF_STATUSTEXT}};
    for (const auto& [flag, browseFlag] : browseFlags)
        if (flags_ & flag) info.ulFlags |= browseFlag;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(this);

    selection_ = folder_;
    PIDLIST_ABSOLUTE result = nullptr;
    do {
        ForgetSelectedItem();
        initialized_ = false;
        newFolderCreated_ = false;
        folder_ = selection_;
        SettleAccessTimes(folder_);
        CoTaskMemFree(result);
        result = SHBrowseForFolderA(&info);
    } while (newFolderCreated_);
    dialog_ = nullptr;
    newFolderButton_ = nullptr;
    ForgetSelectedItem();
    CoTaskMemFree(root);
    if (!result) return false;
    folder_ = PathOf(result);
    selection_ = folder_;
    imageIndex_ = info.iImage;
    CoTaskMemFree(result);
    return true;
}

int CALLBACK TFolderDialog::BrowseCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
    auto* self = reinterpret_cast<TFolderDialog*>(data);
    Guarded("TFolderDialog.BrowseCallback", [&] {
        if (message == BFFM_INITIALIZED) self->Initialize(dialog);
        if (message == BFFM_SELCHANGED)
            self->SelectionChanged(reinterpret_cast<PIDLIST_ABSOLUTE>(lParam));
    });
    return 0;
}

void TFolderDialog::Initialize(HWND dialog) {
    dialog_ = dialog;
    CentreWindowOver(dialog, ParentHandle());
    SetWindowSubclass(dialog, DialogProc, 0, reinterpret_cast<DWORD_PTR>(this));
    CreateNewFolderButton();
    UpdateNewFolderButton();
    if (DirectoryExists(folder_)) {
        // Wine's dialog now and then selects nothing for a folder made just before it
        // opened (then OK would answer the desktop): it is asked again from its own loop.
        selectionRetries_ = 0;
        if (!SelectFolder()) SetTimer(dialog, SelectionRetryTimer, SelectionRetryInterval, nullptr);
    } else if (selectedItem_)
        SendMessageA(dialog, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(selectedItem_));
    initialized_ = true;
    if (OnInitialized) OnInitialized(this, dialog);
}

void TFolderDialog::CreateNewFolderButton() {
    HWND ok = GetDlgItem(dialog_, IDOK);
    const RECT okRect = ChildRect(dialog_, ok);
    HDC screen = GetDC(nullptr);
    SIZE size = NewFolderButtonSize(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    // Widened to its caption in the dialog's font.
    const auto font = reinterpret_cast<HFONT>(SendMessageA(dialog_, WM_GETFONT, 0, 0));
    HDC dc = GetDC(dialog_);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE text{};
    GetTextExtentPoint32A(dc, newFolderCaption_.c_str(), static_cast<int>(newFolderCaption_.size()),
                          &text);
    SelectObject(dc, old);
    ReleaseDC(dialog_, dc);
    size.cx = std::max<LONG>(size.cx, text.cx + CaptionPadding);
    // At the bottom left, on the line of the OK and Cancel buttons, under the tree's left edge.
    const RECT tree = ChildRect(dialog_, FindWindowExA(dialog_, nullptr, WC_TREEVIEWA, nullptr));
    const int left = tree.left;
    newFolderButton_ = CreateWindowExA(
        0, "BUTTON", newFolderCaption_.c_str(), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, left,
        okRect.bottom - size.cy, size.cx, size.cy, dialog_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(NewFolderButtonId)), nullptr, nullptr);
    SendMessageA(newFolderButton_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

bool TFolderDialog::SelectFolder() {
    selectionReported_ = false;
    SendMessageA(dialog_, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder_.c_str()));
    return selectionReported_;
}

void TFolderDialog::SelectionRetry() {
    if (selectionReported_ || SelectFolder() || ++selectionRetries_ >= SelectionRetries)
        KillTimer(dialog_, SelectionRetryTimer);
}

void TFolderDialog::SelectionChanged(PIDLIST_ABSOLUTE item) {
    selectionReported_ = true;
    std::string path = PathOf(item);
    if (initialized_) {
        ForgetSelectedItem();
        selectedItem_ = ILClone(item);
    }
    selection_ = path;
    std::string status = ShortenPath(path, StatusPathLength);
    if (path.empty()) {
        // A place without a path (a computer, the network) is named as the shell parses it,
        // or else as it shows it, which then stands for the selection.
        status = ParsingNameOf(item);
        if (status.empty()) {
            status = DisplayNameOf(item);
            selection_ = status;
        }
    }
    if (flags_ & ShowPath)
        SendMessageA(dialog_, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(status.c_str()));
    validFolder_ = !path.empty();
    SendMessageA(dialog_, BFFM_ENABLEOK, 0, validFolder_);
    UpdateNewFolderButton();
    if (OnSelectionChanged) OnSelectionChanged(this, dialog_, item, path);
}

LRESULT CALLBACK TFolderDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR data) {
    if (message == WM_COMMAND && LOWORD(wParam) == NewFolderButtonId &&
        HIWORD(wParam) == BN_CLICKED) {
        auto* self = reinterpret_cast<TFolderDialog*>(data);
        Guarded("TFolderDialog.DialogProc", [&] { self->NewFolderClicked(); });
        return 0;
    }
    if (message == WM_TIMER && wParam == SelectionRetryTimer) {
        auto* self = reinterpret_cast<TFolderDialog*>(data);
        Guarded("TFolderDialog.DialogProc", [&] { self->SelectionRetry(); });
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(dialog, DialogProc, id);
    return DefSubclassProc(dialog, message, wParam, lParam);
}

void TFolderDialog::NewFolderClicked() {
    std::string name;
    if (!Prompt().InputQuery(newFolderCaption_, "", name) || name.empty()) return;
    newFolderCreated_ = true;
    std::string path = selection_;
    if (name[0] != '\\' && (path.empty() || path.back() != '\\')) path += '\\';
    path += name;
    if (ForceDirectories(path) && DirectoryExists(path)) {
        selection_ = path;
    } else {
        initialized_ = false;
        Prompt().MessageBox(SystemMessage(CannotMakeError), newFolderCaption_,
                            MB_OK | MB_ICONEXCLAMATION);
    }
    // Closed by a message to this dialog (never a keystroke, which could reach another
    // window); Execute opens it again on the selection.
    PostMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, IDCANCEL)));
}
