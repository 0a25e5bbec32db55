/*
 * Keeps the list of recent URLs in a text file, records ignored links in the settings, and
 * completes typed URLs. AddRecentUrl is the pure core: it trims the list, appends, and trims
 * again. RecordRecentUrl reads the file through the file store, passes the lines through
 * AddRecentUrl and writes the whole list back. Passwords are stripped when lines are read and when
 * a URL is added, so both the list shown and the file written hold none.
 */
#include "shell/UrlHistory.h"

#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/Registry.h"
#include "engine/Url.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const char* IgnoreLinksSection = "IgnoreLinks";

} // namespace

std::string RecentUrlsFile() {
    return ProgramFolder + "LastURLs";
}

namespace {

void KeepNewest(std::vector<std::string>& Lines) {
    // The oldest lines are at the front; with 12 lines, the first 3 are erased.
    if (Lines.size() > MaxRecentUrls)
        Lines.erase(Lines.begin(), Lines.end() - static_cast<std::ptrdiff_t>(MaxRecentUrls));
}

} // namespace

std::vector<std::string> AddRecentUrl(std::vector<std::string> Lines, const std::string& Url) {
    // A longer file (written by hand) is cut first, so the URL found in it is one that stays.
    KeepNewest(Lines);
    const std::string line = UrlWithoutPassword(Url);
    // A URL that is already present keeps its old place; it is not moved to the end.
    if (std::find(Lines.begin(), Lines.end(), line) == Lines.end()) Lines.push_back(line);
    // Appending to a full list of 9 makes 10, so the oldest line is dropped.
    KeepNewest(Lines);
    return Lines;
}

namespace {

// The file's lines without passwords (a file of an older version may hold them); nothing
// when it cannot be read.
std::optional<std::vector<std::string>> ReadLines(TFileStore& Store, const std::string& FileName) {
    const std::optional<std::string> data = Store.Read(FileName);
    if (!data) return std::nullopt;
    std::vector<std::string> lines = SplitLines(*data);
    for (std::string& line : lines)
        line = UrlWithoutPassword(line);
    return lines;
}

} // namespace

std::vector<std::string> LoadRecentUrls(const std::string& FileName) {
    TFileStore* store = FileStore();
    // With no file store, or no file, the list is empty.
    if (!store || !store->Exists(FileName)) return {};
    return ReadLines(*store, FileName).value_or(std::vector<std::string>{});
}

bool RecordRecentUrl(const std::string& FileName, const std::string& Url) {
    TFileStore* store = FileStore();
    if (!store) return false;
    std::vector<std::string> lines;
    // A missing file starts an empty list. A file that exists but cannot be read returns false
    // without writing, so it is never replaced by a shorter list.
    if (store->Exists(FileName)) {
        std::optional<std::vector<std::string>> stored = ReadLines(*store, FileName);
        if (!stored) return false;
        lines = std::move(*stored);
    }
    std::string data;
    for (const std::string& line : AddRecentUrl(std::move(lines), Url))
        data += line + "\r\n";
    return store->Write(FileName, data);
}

void RecordIgnoredLink(const std::string& Url) {
    // The count defaults to 0, so the first link is stored under the key "1" and the count becomes
    // 1.
    const int count = ReadInteger(IgnoreLinksSection, "count", 0) + 1;
    WriteInteger(IgnoreLinksSection, "count", count);
    WriteString(IgnoreLinksSection, std::to_string(count), UrlWithoutPassword(Url));
}

std::string CompleteTypedUrl(const std::string& Text) {
    const std::string text = Text.find("://") == std::string::npos ? "http://" + Text : Text;
    const TUrl url(text);
    // Any protocol other than "http" or "ftp", or an empty host, gives "".
    if ((url.FProtocol != "http" && url.FProtocol != "ftp") || url.FHost.empty()) return "";
    return text;
}
