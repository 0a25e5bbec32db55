/*
 * Builds the edit controls on TWinControl. Settings kept in fields become window styles in
 * CreateParams. Setters whose style the system cannot change later call RecreateWnd; the others
 * also send a message when a window exists. Selection and line access query the window directly,
 * and without a window the selection getters give zero. The rich edit loads text through an
 * EM_STREAMIN callback and appends coloured lines by selecting the end and replacing that empty
 * selection.
 */
#include "gui/Edit.h"

#include <algorithm>
#include <cstring>
#include <richedit.h>
#include <vector>

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 121, 21);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "EDIT");
    params.ExStyle |= WS_EX_CLIENTEDGE;
    // SetReadOnly sends the change to a live window; this style covers windows created or
    // recreated later.
    if (readOnly_) params.Style |= ES_READONLY;
}

void TCustomEdit::SetReadOnly(bool value) {
    readOnly_ = value;
    if (HandleAllocated()) SendMessageA(handle_, EM_SETREADONLY, value, 0);
}

void TCustomEdit::SetMaxLength(int value) {
    maxLength_ = value;
    if (HandleAllocated()) SendMessageA(handle_, EM_LIMITTEXT, static_cast<WPARAM>(value), 0);
}

void TCustomEdit::SelectAll() {
    // Start 0 and end -1 select the whole text.
    if (HandleAllocated()) SendMessageA(handle_, EM_SETSEL, 0, -1);
}

int TCustomEdit::SelStart() {
    DWORD start = 0;
    if (HandleAllocated()) SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    return static_cast<int>(start);
}

void TCustomEdit::SetSelStart(int value) {
    if (HandleAllocated()) SendMessageA(handle_, EM_SETSEL, static_cast<WPARAM>(value), value);
}

int TCustomEdit::SelLength() {
    DWORD start = 0, end = 0;
    if (HandleAllocated())
        SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
    // A selection from 4 to 9 gives 5; without a window both stay 0 and the length is 0.
    return static_cast<int>(end - start);
}

void TCustomEdit::SetSelLength(int value) {
    // Keeps the current start and moves only the end; a negative value puts the end before the
    // start.
    int start = SelStart();
    if (HandleAllocated())
        SendMessageA(handle_, EM_SETSEL, static_cast<WPARAM>(start), start + value);
}

void TCustomEdit::KeyPress(char& key) {
    // Any other key becomes 0, so the control sees no key; backspace still passes.
    if (numbersOnly_ && key != VK_BACK && (key < '0' || key > '9')) key = 0;
    TWinControl::KeyPress(key);
}

void TCustomEdit::WndProc(TMessage& message) {
    if (message.Msg == CN_COMMAND) {
        if (HIWORD(message.WParam) == EN_CHANGE && OnChange) OnChange(this);
        return;
    }
    TWinControl::WndProc(message);
    // Applied after the base handling of WM_CREATE, because maxLength_ may have been set before
    // any window existed.
    if (message.Msg == WM_CREATE && maxLength_ > 0)
        SendMessageA(handle_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TEdit::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    params.Style |= ES_AUTOHSCROLL;
    if (passwordChar_) params.Style |= ES_PASSWORD;
}

void TEdit::SetPasswordChar(char value) {
    passwordChar_ = value;
    if (HandleAllocated()) {
        // The cast through unsigned char keeps characters above 127 from sign-extending into the
        // WPARAM.
        SendMessageA(handle_, EM_SETPASSWORDCHAR, static_cast<unsigned char>(value), 0);
        Invalidate();
    }
}

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
    SetBounds(0, 0, 185, 89);
}

void TMemo::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    params.Style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
    if (!wordWrap_) params.Style |= ES_AUTOHSCROLL;
    if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth)
        params.Style |= WS_VSCROLL;
    if (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth)
        params.Style |= WS_HSCROLL;
}

void TMemo::SetScrollBars(TScrollStyle value) {
    if (value == scrollBars_) return;
    // Scroll bar and wrap styles take effect only when the window is created, hence the recreate.
    scrollBars_ = value;
    RecreateWnd();
}

void TMemo::SetWordWrap(bool value) {
    if (value == wordWrap_) return;
    wordWrap_ = value;
    RecreateWnd();
}

int TMemo::LineCount() {
    return static_cast<int>(SendMessageA(Handle(), EM_GETLINECOUNT, 0, 0));
}

std::string TMemo::Lines(int index) {
    HWND window = Handle();
    LRESULT start = SendMessageA(window, EM_LINEINDEX, static_cast<WPARAM>(index), 0);
    if (start < 0) return {};
    // EM_LINELENGTH takes a character offset, not a line number; for the line "abc" the buffer is
    // 6 bytes and its first word is 4.
    LRESULT length = SendMessageA(window, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    // EM_GETLINE reads the buffer size from the first word of the buffer.
    std::vector<char> buffer(static_cast<size_t>(length) + sizeof(WORD) + 1, '\0');
    *reinterpret_cast<WORD*>(buffer.data()) = static_cast<WORD>(length + 1);
    // The copied count bounds the string, since EM_GETLINE adds no NUL.
    LRESULT copied = SendMessageA(window, EM_GETLINE, static_cast<WPARAM>(index),
                                  reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data(), static_cast<size_t>(copied));
}

void TMemo::AddLine(const std::string& line) {
    std::string text = Text();
    // A line break goes in only when the text does not already end with one: "a" plus "b" gives
    // "a", CR LF, "b", CR LF.
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    SetText(text + line + "\r\n");
}

TRichEdit::TRichEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    SetReadOnly(true);
    SetBounds(0, 0, 185, 89);
}

void TRichEdit::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    CreateSubClass(params, RICHEDIT_CLASSA);
    params.Style |= ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL;
}

void TRichEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    // The rich edit paints its own background; WM_CTLCOLOR* does not reach it.
    SendMessageA(handle_, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color())));
}

void TRichEdit::SetPlainText(const std::string& text) {
    struct TSource {
        const std::string& Text;
        size_t Done = 0;
    } source{text};
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    // Called repeatedly; each call copies up to wanted bytes from where the last one stopped, and
    // a zero count ends the stream.
    stream.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) -> DWORD {
        auto& from = *reinterpret_cast<TSource*>(cookie);
        const size_t count = std::min(static_cast<size_t>(wanted), from.Text.size() - from.Done);
        memcpy(buffer, from.Text.data() + from.Done, count);
        from.Done += count;
        *given = static_cast<LONG>(count);
        return 0;
    };
    // SF_TEXT makes the control read the bytes as plain text, replacing the whole content.
    SendMessageA(Handle(), EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&stream));
}

void TRichEdit::AddLine(const std::string& line, TColor color) {
    HWND window = Handle();
    int end = GetWindowTextLengthA(window);
    SendMessageA(window, EM_SETSEL, static_cast<WPARAM>(end), end);
    CHARFORMAT2A format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_COLOR;
    format.crTextColor = ColorToRGB(color);
    // The colour is set on the empty selection at the end, so the text inserted next takes it.
    SendMessageA(window, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    // The line break goes before the new line, not after it, so the content never ends with an
    // empty line.
    std::string text = (end > 0 ? "\r\n" : "") + line;
    SendMessageA(window, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}
