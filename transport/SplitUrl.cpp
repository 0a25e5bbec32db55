#include "transport/SplitUrl.h"

#include "runtime/Strings.h"

#include <algorithm>

namespace {

bool IsSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

void SplitAuthority(std::string_view authority, TSplitUrl& parts) {
    // The last "@" ends the login, and a ":" only marks a port when it comes after that:
    // "u:p@h:8080" gives User u, Pass p, Host h, Port 8080.
    const auto at = authority.rfind('@');
    const auto colon = authority.rfind(':');
    const size_t hostStart = at == std::string_view::npos ? 0 : at + 1;
    if (colon != std::string_view::npos && (at == std::string_view::npos || colon > at)) {
        parts.Port = authority.substr(colon + 1);
        parts.Host = authority.substr(hostStart, colon - hostStart);
    } else {
        parts.Host = authority.substr(hostStart);
    }
    if (at == std::string_view::npos) return;
    const std::string_view login = authority.substr(0, at);
    // The login splits at its first ":", so a password may itself hold colons.
    const auto split = login.find(':');
    parts.User = login.substr(0, split);
    if (split != std::string_view::npos) parts.Pass = login.substr(split + 1);
}

// Drops the file name and one directory: "/a/b/c" and "/a/b/" both give "/a/", while "/a" gives
// "/".
std::string CutBackOneDirectory(const std::string& base) {
    if (base.empty()) return base;
    const auto last = base.rfind('/', base.size() - 1);
    if (last == std::string::npos || last == 0) return "/";
    const auto before = base.rfind('/', last - 1);
    return before == std::string::npos ? "/" : base.substr(0, before + 1);
}

} // namespace

TSplitUrl SplitUrl(std::string_view url, std::string_view basePath) {
    TSplitUrl parts;
    if (url.empty()) return parts;
    const std::string base(basePath);
    // "./x" against base "/dir/page" gives "/dir/x"; a base without a slash gives "/x".
    if (url.substr(0, 2) == "./") {
        const auto slash = base.rfind('/');
        parts.Path = (slash == std::string::npos ? "/" : base.substr(0, slash + 1)) +
                     std::string(url.substr(2));
        return parts;
    }
    if (url.substr(0, 3) == "../") {
        std::string cut = base;
        // Each "../" climbs once: "../../x" against "/a/b/c" goes "/a/", then "/", giving "/x".
        while (url.substr(0, 3) == "../") {
            cut = CutBackOneDirectory(cut);
            url.remove_prefix(3);
        }
        // An empty base stays empty through CutBackOneDirectory, so the root is put in its place.
        parts.Path = (cut.empty() ? "/" : cut) + std::string(url);
        return parts;
    }

    size_t authorityStart = std::string_view::npos;
    const auto separator = url.find("://");
    if (separator != std::string_view::npos) {
        const std::string_view scheme = url.substr(0, separator);
        if (!scheme.empty() && std::all_of(scheme.begin(), scheme.end(), IsSchemeChar)) {
            parts.Proto = scheme;
            authorityStart = separator + 3;
        } else {
            parts.Proto = "http";
        }
    }
    if (authorityStart == std::string_view::npos) {
        // "/path" is a path alone, while "//host/path" has its authority at offset 2.
        if (url[0] == '/') {
            parts.Proto = "http";
            if (url.size() < 2 || url[1] != '/') {
                parts.Path = url;
                return parts;
            }
            authorityStart = 2;
        } else if (StartsText("http:", url)) {
            parts.Proto = "http";
            // "http:" not followed by "//" keeps the rest as path: "http:/x" gives Path "/x".
            if (url.size() < 7 || url[6] != '/') {
                parts.Path = url.substr(5);
                return parts;
            }
            authorityStart = 7;
        } else if (StartsText("mailto:", url)) {
            parts.Proto = "mailto";
            // "mailto:u@h" puts the address in the authority, giving User u and Host h.
            authorityStart = url.find(':') + 1;
        } else {
            authorityStart = 0;
        }
    }
    // The min keeps a start past the end from overrunning, leaving an empty rest.
    const std::string_view rest = url.substr(std::min(authorityStart, url.size()));
    // A query directly behind the host stays in Path: "h?x" gives Path "?x".
    const auto end = rest.find_first_of("/?");
    SplitAuthority(rest.substr(0, end), parts);
    if (end != std::string_view::npos) parts.Path = rest.substr(end);
    return parts;
}

std::string DocumentNameOf(std::string_view path) {
    std::string name(path.substr(0, path.find('?')));
    if (name.empty() || name == "/") return "document.htm";
    // A trailing slash is dropped so "/a/b/?q" names "b".
    if (name.back() == '/') name.pop_back();
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    if (name.size() > 255) name.resize(255);
    return name.substr(0, name.find('?'));
}
