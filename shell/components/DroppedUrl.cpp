/*
 * Turns dropped text into a URL, a title and a verdict, with no OLE involved. Lines feeds
 * InternetShortcutUrl, which scans the shortcut's section for its URL line; TitleFromDroppedName
 * strips a folder and the extension; IsDownloadableUrl checks the scheme before parsing with TUrl.
 */
#include "shell/components/DroppedUrl.h"

#include "engine/Url.h"
#include "runtime/Strings.h"

#include <vector>

namespace {

// "a\r\nb\rc\n" splits into "a", "b", "c" and "", since the text after the last break is always
// added.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    lines.push_back(std::move(line));
    return lines;
}

} // namespace

std::string InternetShortcutUrl(const std::string& text) {
    bool inSection = false;
    for (const std::string& line : Lines(text)) {
        if (!line.empty() && line[0] == '[') {
            // Only the header is trimmed, and only a line whose first character is "[" starts a
            // section.
            inSection = SameText(Trim(line), "[InternetShortcut]");
            continue;
        }
        if (inSection && StartsText("URL=", line)) return line.substr(4);
    }
    return {};
}

std::string TitleFromDroppedName(const std::string& name) {
    // Any of "\\", "/" or ":" separates: "C:\d\Site.url" gives "Site.url", then "Site"; four or
    // fewer characters give "".
    const size_t slash = name.find_last_of("\\/:");
    std::string title = slash == std::string::npos ? name : name.substr(slash + 1);
    title.resize(title.size() > 4 ? title.size() - 4 : 0);
    return title;
}

bool IsDownloadableUrl(const std::string& url) {
    // The scheme must be written out, in any letter case; other schemes fail before parsing.
    if (!StartsText("http://", url) && !StartsText("ftp://", url)) return false;
    TUrl parsed(url);
    // TUrl clears the text when it holds control characters.
    return !parsed.FUrl.empty() && !parsed.FHost.empty() && !parsed.FFileName.empty();
}
