// URLs that reach the program from outside: the text a second start hands over, the
// clipboard's text, a dropped shortcut or text, a typed URL and the recent-URL file. Any text
// is taken or refused without failing; a text taken as a download is a URL whose HTTP request
// line keeps its three words and whose request and FTP commands carry no line break, tab or
// other control byte; the recent-URL file never holds a password nor more than its nine
// lines.
#include "shell/HandOff.h"
#include "engine/FileStore.h"
#include "engine/Url.h"
#include "fuzz/FuzzSupport.h"
#include "runtime/Strings.h"
#include "shell/MonitorClipboard.h"
#include "shell/UrlHistory.h"
#include "shell/components/DroppedUrl.h"
#include "transport/FtpArguments.h"
#include "transport/SplitUrl.h"

#include <algorithm>

namespace {

bool Clean(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// What a download of Url sends, built the way the part downloaders build it.
void CheckRequests(const std::string& Url) {
    TUrl url(Url);
    FUZZ_CHECK(!url.FUrl.empty());
    if (url.FProtocol == "http") {
        const TSplitUrl split = SplitUrl(UrlWithoutLogin(url.FUrl));
        const std::vector<std::string> lines = PartRequestLines(url);
        for (const std::string& line : lines)
            FUZZ_CHECK(Clean(line));
        // Method, target and version: a blank in the path must not make a fourth word.
        FUZZ_CHECK(std::count(lines[0].begin(), lines[0].end(), ' ') == 2);
        FUZZ_CHECK(Clean(split.Port));
    } else {
        for (const std::string& argument :
             {url.FUser, url.FPassword, FtpPathFromUrl(url.FPath.empty() ? "/" : url.FPath),
              FtpPathFromUrl(url.FFileName)})
            FUZZ_CHECK(argument.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    }
}

void CheckTaken(const std::string& Text) {
    if (!IsDownloadUrl(Text)) return;
    CheckRequests(Text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseMemoryServices();
    TFuzzInput input(data, size);
    const uintptr_t dwData = input.Byte() % 8 == 0 ? 0 : 1;
    const std::string recent = input.Text();
    const std::string_view text = input.Rest();

    // A second start's WM_COPYDATA, its size counted with or without the closing NUL.
    const std::optional<std::string> handed = TakeHandOffText(dwData, text.data(), text.size());
    FUZZ_CHECK(handed.has_value() == (dwData == 0));
    if (handed) {
        FUZZ_CHECK(handed->find('\0') == std::string::npos);
        FUZZ_CHECK(text.substr(0, handed->size()) == *handed);
        CheckTaken(*handed);
    }
    const std::string whole(text);

    if (IsMonitoredUrl(whole)) {
        FUZZ_CHECK(IsDownloadUrl(Trim(whole)));
        CheckRequests(Trim(whole));
    }

    const std::string shortcut = InternetShortcutUrl(whole);
    FUZZ_CHECK(shortcut.find_first_of("\r\n") == std::string::npos);
    for (const std::string& dropped : {shortcut, whole})
        if (IsDownloadableUrl(dropped)) {
            FUZZ_CHECK(IsDownloadUrl(dropped));
            CheckRequests(dropped);
        }
    FUZZ_CHECK(TitleFromDroppedName(whole).find_first_of("\\/:") == std::string::npos);

    const std::string typed = CompleteTypedUrl(whole);
    if (!typed.empty()) {
        FUZZ_CHECK(IsDownloadUrl(typed));
        CheckRequests(typed);
        const std::string file = "C:\\Prog\\LastURLs";
        Files().Write(file, recent);
        FUZZ_CHECK(RecordRecentUrl(file, typed));
        const std::vector<std::string> lines = LoadRecentUrls(file);
        FUZZ_CHECK(lines.size() <= MaxRecentUrls);
        FUZZ_CHECK(std::find(lines.begin(), lines.end(), UrlWithoutPassword(typed)) != lines.end());
        for (const std::string& line : lines)
            FUZZ_CHECK(UrlWithoutPassword(line) == line);
    }
    return 0;
}
