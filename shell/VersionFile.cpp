/*
 * Reads the version file's first line into its fields and decides what the program should do.
 * ParseVersionFile takes the fields in order with NextField and rejects the file unless the first
 * field is a valid decimal version. DecideVersionAction compares that version with ProgramVersion
 * through CompareVersions, accepts the URL only if WebUrlHost finds an http or https host, and
 * then chooses Download or Browse from the URL's scheme and path. The helpers lower-case text,
 * test characters and split versions; all work on string views and keep no state.
 */
#include "shell/VersionFile.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

std::string Lower(std::string_view Text) {
    std::string result(Text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return result;
}

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
    // Only Text is lowered, so Prefix must already be in lower case.
    return Text.size() >= Prefix.size() && Lower(Text.substr(0, Prefix.size())) == Prefix;
}

// Characters a URL handed to the shell may hold: printable ASCII without blanks, quotes,
// "\" and the characters that shells and URL parsers read differently.
bool IsUrlCharacter(char C) {
    const auto u = static_cast<unsigned char>(C);
    // This rejects control characters, the space, DEL and every byte above 127.
    if (u <= 0x20 || u >= 0x7F) return false;
    return std::string_view("\"'\\<>^`{|}").find(C) == std::string_view::npos;
}

// The digits before and after the ".", without leading or trailing zeros.
std::pair<std::string_view, std::string_view> VersionParts(std::string_view Text) {
    const size_t dot = Text.find('.');
    std::string_view whole = Text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? "" : Text.substr(dot + 1);
    // "01.40" gives ("1", "4") and "0.5" gives ("", "5"), so equal values give equal parts.
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    return {whole, fraction};
}

std::string_view NextField(std::string_view& Line, bool& Complete) {
    const size_t hash = Line.find('#');
    Complete = hash != std::string_view::npos;
    if (!Complete) {
        Line = {};
        return {};
    }
    const std::string_view field = Line.substr(0, hash);
    Line.remove_prefix(hash + 1);
    return field;
}

} // namespace

bool IsDecimalVersion(std::string_view Text) {
    const size_t dot = Text.find('.');
    const std::string_view whole = Text.substr(0, dot);
    // Without a ".", the fraction is set to a digit so that only the whole part decides. "1." and
    // ".5" fail on an empty part, and "1.2.3" fails because its fraction holds a ".".
    const std::string_view fraction = dot == std::string_view::npos ? "1" : Text.substr(dot + 1);
    const auto digits = [](std::string_view Part) {
        return !Part.empty() && std::all_of(Part.begin(), Part.end(), IsDigit);
    };
    return digits(whole) && digits(fraction);
}

int CompareVersions(std::string_view A, std::string_view B) {
    const auto [wholeA, fractionA] = VersionParts(A);
    const auto [wholeB, fractionB] = VersionParts(B);
    // A longer whole part (leading zeros already gone) is the larger: "10" beats "9" by length.
    // The fractions, with trailing zeros stripped, compare as text, so "1.4" against "1.35"
    // compares "4" with "35" and is positive, as it is by value.
    if (wholeA.size() != wholeB.size()) return wholeA.size() < wholeB.size() ? -1 : 1;
    if (const int whole = wholeA.compare(wholeB)) return whole;
    return fractionA.compare(fractionB);
}

std::optional<TVersionFile> ParseVersionFile(int ReplyStatus, std::string_view Body) {
    if (ReplyStatus != 200) return std::nullopt;
    // Only the text up to the first CR or LF is read; a body with no line break is taken whole.
    std::string_view line = Body.substr(0, Body.find_first_of("\r\n"));
    bool complete = false;
    TVersionFile file;
    file.Version = NextField(line, complete);
    // Only the version must end with "#". A line such as "1.5#" still parses, with an empty URL
    // and empty new-features text.
    if (!complete || !IsDecimalVersion(file.Version)) return std::nullopt;
    file.URL = NextField(line, complete);
    file.WhatsNew = NextField(line, complete);
    return file;
}

std::optional<std::string> WebUrlHost(std::string_view Url) {
    // Every character is tested first; an empty URL passes this test but then fails the scheme
    // test below.
    if (!std::all_of(Url.begin(), Url.end(), IsUrlCharacter)) return std::nullopt;
    std::string_view rest;
    if (StartsWithNoCase(Url, "http://"))
        rest = Url.substr(7);
    else if (StartsWithNoCase(Url, "https://"))
        rest = Url.substr(8);
    else
        return std::nullopt;
    // The host and port part ends at the first "/", "?" or "#".
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    const size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty()) return std::nullopt;
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        // A port needs one to five digits: "host:8080" passes, while "host:" and "host:123456" do
        // not.
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit))
            return std::nullopt;
    }
    // "Example.COM" gives "example.com".
    return Lower(host);
}

TVersionAction DecideVersionAction(const std::optional<TVersionFile>& File) {
    if (!File) return TVersionAction::None;
    // A version equal to or older than the program's, such as "1.40" against "1.4", counts as
    // current.
    if (CompareVersions(File->Version, ProgramVersion) <= 0) return TVersionAction::Current;
    // Nothing but a web page or a download leaves here: never a file, a share or a program.
    if (!WebUrlHost(File->URL)) return TVersionAction::None;
    // A setup program: a path (after the host) whose file name ends in ".exe", query aside.
    // The path starts where the host ends, and only with a "/": one found in a query
    // ("http://host?f/setup.exe") is no part of it.
    const std::string_view url = File->URL;
    const size_t pathStart = url.find_first_of("/?#", url.find("://") + 3);
    const std::string_view path = pathStart == std::string_view::npos || url[pathStart] != '/'
                                      ? ""
                                      : url.substr(pathStart, url.find('?', pathStart) - pathStart);
    // More than five characters means at least "/" and one character before ".exe". The test is
    // case-sensitive, so ".EXE" is browsed, as is an "https" URL to a setup program.
    const bool setup = path.size() > 5 && path.substr(path.size() - 4) == ".exe";
    return setup && StartsWithNoCase(url, "http://") ? TVersionAction::Download
                                                     : TVersionAction::Browse;
}
