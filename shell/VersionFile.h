#pragma once
// What the maker's version file says and what the program does about it. The file is text
// whose first line holds "#"-terminated fields: the newest version (a decimal number with
// "." as separator), the URL of its setup program (".exe") or of a page about it, the text
// about what is new, and one more field nobody reads. Portable; no state.
#include <optional>
#include <string>
#include <string_view>

// The program's own version, compared with the file's.
constexpr const char* ProgramVersion = "1.4";
// Where the version file lives on the maker's site.
constexpr const char* VersionFileName = "bd_ver.txt";

struct TVersionFile {
    std::string Version;
    std::string URL;
    std::string WhatsNew;
};

// The fields of a well-formed version file: an HTTP 200 reply whose first line starts with
// a decimal version and a "#". Anything else (an error page, an empty body, text where the
// number belongs) is no version file.
std::optional<TVersionFile> ParseVersionFile(int ReplyStatus, std::string_view Body);

// Digits with at most one "." between digits: "1.5", "2", "1.40".
bool IsDecimalVersion(std::string_view Text);
// Compares two decimal versions by value ("1.4" equals "1.40"): negative, 0 or positive.
int CompareVersions(std::string_view A, std::string_view B);

// The host of an http or https URL, in lower case; nothing for anything else, for a URL with
// a login in it, or for characters that have no place in a URL (blanks, quotes, "\").
std::optional<std::string> WebUrlHost(std::string_view Url);

enum class TVersionAction {
    None,     // nothing to say: no version file, or a release URL that is not accepted
    Current,  // the program is the newest release
    Download, // offer the setup program as a download
    Browse,   // offer the release's page in the browser
};

// What the reply asks for. The release URL counts only as an http or https URL, on any host;
// the setup program is downloaded when the URL is http and its file name ends in ".exe"
// exactly, otherwise the URL is browsed.
TVersionAction DecideVersionAction(const std::optional<TVersionFile>& File);
