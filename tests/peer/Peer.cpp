// The tests' second process: what another program (or a second start of ours) does with
// the windows and the clipboard of the test process. Commands:
//   copydata <class> <title> <text>  FindWindow, then WM_COPYDATA with text and its NUL;
//                                    prints the answer; exit 2 when no window is found.
//   clipboard <format>...            prints "<format>=<data>" for each format the OLE
//                                    clipboard holds ("CF_TEXT" or a registered name);
//                                    exit 2 when the clipboard cannot be read.
//   settext <text>                   puts the text on the clipboard as CF_TEXT, as a
//                                    program's Copy does; exit 2 when that fails.
//   holdclipboard <ms>               keeps the clipboard open that long, as a program
//                                    busy with it does.
//   setclip <format> <hex bytes>     puts the bytes on the clipboard under a registered
//                                    format (what a forged block from another program is);
//                                    exit 2 when the clipboard cannot be written.
#include "gui/OleApi.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int CopyData(const char* className, const char* title, const char* text) {
    HWND window = FindWindowA(className, title);
    if (!window) return 2;
    COPYDATASTRUCT data{};
    data.cbData = static_cast<DWORD>(strlen(text) + 1);
    data.lpData = const_cast<char*>(text);
    const LRESULT answer = SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    printf("%lld\n", static_cast<long long>(answer));
    return 0;
}

int Clipboard(int count, char** names) {
    if (FAILED(OleInitialize(nullptr))) return 2;
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data))) return 2;
    for (int i = 0; i < count; ++i) {
        const std::string name = names[i];
        FORMATETC format{static_cast<CLIPFORMAT>(
                             name == "CF_TEXT" ? CF_TEXT : RegisterClipboardFormatA(name.c_str())),
                         nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (FAILED(data->GetData(&format, &medium))) continue;
        const auto* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal));
        printf("%s=%.*s\n", name.c_str(),
               static_cast<int>(strnlen(bytes, GlobalSize(medium.hGlobal))), bytes);
        GlobalUnlock(medium.hGlobal);
        ReleaseStgMedium(&medium);
    }
    data->Release();
    OleUninitialize();
    return 0;
}

// Puts the bytes on the clipboard under format, as a program's Copy does.
int PutOnClipboard(UINT format, const void* bytes, size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!memory) return 2;
    memcpy(GlobalLock(memory), bytes, size);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return 2;
    }
    EmptyClipboard();
    const bool set = SetClipboardData(format, memory) != nullptr;
    CloseClipboard();
    if (!set) GlobalFree(memory);
    return set ? 0 : 2;
}

int SetText(const char* text) {
    return PutOnClipboard(CF_TEXT, text, strlen(text) + 1);
}

int HoldClipboard(int ms) {
    // Opened for a window: the system tells owners apart by their windows.
    HWND window =
        CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!OpenClipboard(window)) return 2;
    printf("held\n");
    fflush(stdout);
    Sleep(static_cast<DWORD>(ms));
    CloseClipboard();
    DestroyWindow(window);
    return 0;
}

int SetClip(const char* name, const char* hex) {
    std::string bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return PutOnClipboard(RegisterClipboardFormatA(name), bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    // Lines end in "\n" alone, as the tests expect them.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string command = argc > 1 ? argv[1] : "";
    int status = 3;
    if (command == "copydata" && argc == 5) status = CopyData(argv[2], argv[3], argv[4]);
    if (command == "clipboard") status = Clipboard(argc - 2, argv + 2);
    if (command == "settext" && argc == 3) status = SetText(argv[2]);
    if (command == "holdclipboard" && argc == 3) status = HoldClipboard(atoi(argv[2]));
    if (command == "setclip" && argc == 4) status = SetClip(argv[2], argv[3]);
    fflush(stdout);
    return status;
}
