/*
 * Implements the completion window's rules as free functions over strings; only OpenOrRunFile
 * reaches a service, the system-actions one. An archive entry name has its slashes turned into
 * backslashes, is split into steps at each backslash, and each step is dropped, refused or kept
 * before the kept steps are joined under the target folder. Extraction results become one message
 * that lists up to ten names per group.
 */
#include "shell/DownloadCompleteRules.h"

#include "engine/IndependentGeneralFunctions.h"
#include "engine/RunFile.h"
#include "engine/Translator.h"
#include "engine/Url.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"

#include <algorithm>

namespace {

bool EndsWith(const std::string& Text, const std::string& Tail) {
    return Text.size() >= Tail.size() &&
           Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// Windows drops dots and blanks at the end of a name, so "..", ". ." and "... " all climb.
bool IsDotsOnly(std::string_view Step) {
    // Also true for an empty step, but EntryTargetPath drops empty steps before asking. "..."
    // gives npos and so true; "a." finds the 'a' and gives false.
    return Step.find_first_not_of(". ") == std::string_view::npos;
}

// A box cannot show a long list: the first names, then "...".
constexpr size_t ListedNames = 10;

std::string NameLines(const std::vector<std::string>& Names) {
    std::string lines;
    for (size_t i = 0; i < Names.size() && i < ListedNames; ++i)
        lines += "\r" + Names[i];
    if (Names.size() > ListedNames) lines += "\r...";
    return lines;
}

} // namespace

bool IsZipFileName(const std::string& Path) {
    return EndsWith(LowerCase(Path), ".zip");
}

std::string FindSetupEntry(const std::vector<std::string>& Names) {
    // The whole name is compared, so "sub/setup.exe" never matches; when several match, the first
    // in list order wins.
    const auto setup = std::find_if(Names.begin(), Names.end(), [](const std::string& Name) {
        const std::string name = LowerCase(Name);
        return name == "setup.exe" || name == "install.exe";
    });
    return setup == Names.end() ? "" : *setup;
}

std::string ConvertSlashToBackSlash(std::string Text) {
    std::replace(Text.begin(), Text.end(), '/', '\\');
    return Text;
}

std::optional<std::string> EntryTargetPath(const std::string& Folder,
                                           const std::string& EntryName) {
    const std::string name = ConvertSlashToBackSlash(EntryName);
    // An empty name, a leading backslash (the drive's root) or any colon (a drive or a stream) is
    // refused before any step is looked at.
    if (name.empty() || name.front() == '\\' || name.find(':') != std::string::npos)
        return std::nullopt;
    std::string relative;
    size_t start = 0;
    while (start < name.size()) {
        // find gives npos after the last separator and min turns it into the end. For "a\b": start
        // 0, end 1, step "a"; start 2, end 3, step "b"; start 4 ends the loop.
        const size_t end = std::min(name.find('\\', start), name.size());
        const std::string_view step = std::string_view(name).substr(start, end - start);
        // Empty steps from doubled slashes and "." steps are skipped, so "a//./b" becomes "a\b".
        if (!step.empty() && step != ".") {
            // A device name ("PRN", "com1.txt") would send the entry's bytes to the device.
            if (IsDotsOnly(step) || IsReservedDeviceName(std::string(step))) return std::nullopt;
            if (!relative.empty()) relative += '\\';
            relative += step;
        }
        start = end + 1;
    }
    // A name made only of separators and "." steps, such as "./", names nothing inside the folder.
    if (relative.empty()) return std::nullopt;
    // A folder entry ends with its slash and stays one.
    if (name.back() == '\\') relative += '\\';
    return IncludeTrailingBackslash(Folder) + relative;
}

void OpenOrRunFile(const std::string& ShellFile) {
    Guarded("procedure TForm_DownloadComplete.OpenOrRunFile(ShellFile: string)", [&] {
        TSystemActions* actions = SystemActions();
        if (!actions) return;
        // Unquoted, a path with blanks runs whatever its first words name.
        if (EndsWith(LowerCase(ShellFile), ".exe"))
            actions->Run("\"" + ShellFile + "\"");
        else
            actions->Open(ShellFile);
    });
}

std::string ShownUrl(const std::string& Url) {
    return UrlWithoutPassword(Url);
}

std::string ExtractionProblems(const TExtraction& Result, const std::string& Archive) {
    // An archive that was not opened gets this one line; Failed and Kept are not looked at.
    if (!Result.Opened) return Translate("Couldn't extract") + " " + Archive;
    std::string text;
    if (!Result.Failed.empty())
        text += Translate("These files were not extracted:") + NameLines(Result.Failed);
    if (!Result.Kept.empty()) {
        // A blank line goes between the two groups only when both have names.
        if (!text.empty()) text += "\r\r";
        text +=
            Translate("These files exist already and were not replaced:") + NameLines(Result.Kept);
    }
    return text;
}
