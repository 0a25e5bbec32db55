/*
 * Reads a URL and a title from dragged data for a drop target that allows only linking.
 * HasValidFormats gates DragEnter on the formats offered, and DoGetData, run at entry, tries the
 * sources in a fixed order. After each read, Missing moves on to the next source, WrongMedium
 * refuses the drag, and Text stops the search. The title comes afterwards from a file group
 * descriptor, the shortcut's name or the URL. The URL filter then decides whether the drag is
 * accepted.
 */
#include "shell/components/DropURLTarget.h"

#include "gui/DataFormats.h"
#include "runtime/Strings.h"
#include "shell/components/DroppedUrl.h"

#include <algorithm>
#include <fstream>
#include <shlobj.h>
#include <vector>

namespace {

// An Internet shortcut is a few lines; a larger file named ".url" is read no further.
constexpr std::streamsize MaxShortcutSize = 64 * 1024;

CLIPFORMAT UrlFormat() {
    return RegisteredClipboardFormat("UniformResourceLocator");
}

CLIPFORMAT FileContentsFormat() {
    return RegisteredClipboardFormat("FileContents");
}

CLIPFORMAT FileGroupDescriptorFormat() {
    return RegisteredClipboardFormat("FileGroupDescriptor");
}

std::string ReadFileStart(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    // At most MaxShortcutSize bytes are read; gcount trims the string to what arrived, which is
    // empty if the file would not open.
    std::string text(MaxShortcutSize, '\0');
    file.read(text.data(), MaxShortcutSize);
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

} // namespace

TDropURLTarget::TDropURLTarget(TComponent* AOwner) : TDropTarget(AOwner) {
    // With only link allowed, the key-based choice gives link or none.
    SetDragtypes(dtLink);
    // Reading at entry lets an unusable URL refuse the drag before the drop.
    SetGetDataOnEnter(true);
}

bool TDropURLTarget::HasValidFormats() {
    const CLIPFORMAT url = UrlFormat(), contents = FileContentsFormat();
    const std::vector<CLIPFORMAT> formats = OfferedFormats(DataObject());
    // Any one of the four formats is enough here; the content itself is checked in DoGetData.
    return std::any_of(formats.begin(), formats.end(), [&](CLIPFORMAT format) {
        return format == url || format == contents || format == CF_HDROP || format == CF_TEXT;
    });
}

void TDropURLTarget::ClearData() {
    url_.clear();
}

TDropURLTarget::TRead TDropURLTarget::ReadText(CLIPFORMAT format, LONG index, std::string& text) {
    FORMATETC wanted = MakeFormatEtc(format, TYMED_HGLOBAL, index);
    TStgMedium medium;
    // A zero format, one that failed to register, counts as missing.
    if (!format || FAILED(DataObject()->GetData(&wanted, medium.Receive()))) return TRead::Missing;
    if (medium.Get().tymed != TYMED_HGLOBAL) return TRead::WrongMedium;
    text = TextFromGlobal(medium.Get().hGlobal);
    return TRead::Text;
}

TDropURLTarget::TRead TDropURLTarget::ReadDroppedShortcut() {
    FORMATETC wanted = MakeFormatEtc(CF_HDROP);
    TStgMedium medium;
    if (FAILED(DataObject()->GetData(&wanted, medium.Receive()))) return TRead::Missing;
    if (medium.Get().tymed != TYMED_HGLOBAL) return TRead::WrongMedium;
    auto drop = static_cast<HDROP>(medium.Get().hGlobal);
    // 0xFFFFFFFF asks for the file count; a drop of no files counts as missing.
    if (DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) == 0) return TRead::Missing;
    // The first query gives the name's length without its terminator; the size plus one covers the
    // terminator the string keeps.
    std::string name(DragQueryFileA(drop, 0, nullptr, 0), '\0');
    DragQueryFileA(drop, 0, name.data(), static_cast<UINT>(name.size() + 1));
    // Only the shortcut's text is read; the file itself is never opened by the shell.
    if (name.size() < 4 || LowerCase(name.substr(name.size() - 4)) != ".url") return TRead::Missing;
    // Text is returned even when the shortcut holds no URL; the empty URL is refused further down.
    url_ = InternetShortcutUrl(ReadFileStart(name));
    if (!url_.empty()) title_ = TitleFromDroppedName(name);
    return TRead::Text;
}

bool TDropURLTarget::DoGetData() {
    url_.clear();
    title_.clear();
    if (!DataObject()) return false;
    std::string text;
    // Index -1 asks for all of the data.
    TRead read = ReadText(UrlFormat(), -1, text);
    if (read == TRead::Text) url_ = text;
    if (read == TRead::Missing) {
        read = ReadText(CF_TEXT, -1, text);
        if (read == TRead::Text) url_ = Trim(text);
    }
    if (read == TRead::Missing) {
        // Index 0 is the first file's contents.
        read = ReadText(FileContentsFormat(), 0, text);
        if (read == TRead::Text) url_ = InternetShortcutUrl(text);
    }
    if (read == TRead::Missing) read = ReadDroppedShortcut();
    // Only WrongMedium stops here; a Text read with an empty URL goes on and is refused below.
    if (read == TRead::WrongMedium) return false;

    FORMATETC wanted = MakeFormatEtc(FileGroupDescriptorFormat());
    TStgMedium medium;
    // The size check makes sure the structure fits before its fields are read, and strnlen keeps a
    // name without a terminator within MAX_PATH.
    if (SUCCEEDED(DataObject()->GetData(&wanted, medium.Receive())) &&
        medium.Get().tymed == TYMED_HGLOBAL &&
        GlobalSize(medium.Get().hGlobal) >= sizeof(FILEGROUPDESCRIPTORA)) {
        if (const auto* group =
                static_cast<const FILEGROUPDESCRIPTORA*>(GlobalLock(medium.Get().hGlobal))) {
            if (group->cItems > 0) {
                const char* name = group->fgd[0].cFileName;
                // A descriptor title replaces one taken from the shortcut's name, e.g.
                // "Example.url" gives "Example".
                title_ = TitleFromDroppedName(std::string(name, strnlen(name, MAX_PATH)));
            }
            GlobalUnlock(medium.Get().hGlobal);
        }
    } else if (title_.empty()) {
        title_ = url_;
    }
    // Only what the program can download is taken; the rest is refused as unreadable.
    if (url_.empty() || (downloadableOnly_ && !IsDownloadableUrl(url_))) {
        url_.clear();
        title_.clear();
        return false;
    }
    return true;
}
