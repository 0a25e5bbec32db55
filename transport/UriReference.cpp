#include "transport/UriReference.h"

namespace {

// The scheme is a letter followed by letters, digits, "+", "-" or "." (RFC 3986 3.1); a
// colon behind anything else belongs to a relative path.
bool IsScheme(std::string_view text) {
    // The first character must be a letter and later ones may also be digits or "+-.": "a1"
    // passes, "1a" fails.
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && (i == 0 || !other)) return false;
    }
    return true;
}

std::string Merge(const TUriParts& base, const std::string& path) {
    // A base with an authority and empty path merges "x" into "/x".
    if (base.HasAuthority && base.Path.empty()) return "/" + path;
    const auto slash = base.Path.rfind('/');
    // Everything after the base's last slash is replaced: "/a/b" with "c" gives "/a/c"; with no
    // slash the reference path stands alone.
    return slash == std::string::npos ? path : base.Path.substr(0, slash + 1) + path;
}

} // namespace

TUriParts SplitUriReference(std::string_view reference) {
    TUriParts parts;
    std::string_view rest = reference;
    // The fragment is cut first, then the query, so a "?" or ":" inside them never counts as a
    // delimiter.
    const auto hash = rest.find('#');
    if (hash != std::string_view::npos) {
        parts.HasFragment = true;
        parts.Fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    const auto question = rest.find('?');
    if (question != std::string_view::npos) {
        parts.HasQuery = true;
        parts.Query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    const auto colon = rest.find(':');
    if (colon != std::string_view::npos && IsScheme(rest.substr(0, colon)) &&
        rest.substr(0, colon).find('/') == std::string_view::npos) {
        parts.HasScheme = true;
        parts.Scheme = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
    }
    // Query and fragment are already gone, so the authority runs from "//" to the next "/" only;
    // without one the path is empty.
    if (rest.substr(0, 2) == "//") {
        rest = rest.substr(2);
        const auto end = rest.find('/');
        parts.HasAuthority = true;
        parts.Authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    parts.Path = rest;
    return parts;
}

std::string JoinUriReference(const TUriParts& parts) {
    std::string result;
    if (parts.HasScheme) result += parts.Scheme + ":";
    if (parts.HasAuthority) result += "//" + parts.Authority;
    result += parts.Path;
    if (parts.HasQuery) result += "?" + parts.Query;
    if (parts.HasFragment) result += "#" + parts.Fragment;
    return result;
}

std::string RemoveDotSegments(std::string_view path) {
    std::string input(path);
    std::string output;
    // Drops the output's last segment with its leading slash: "/a/b" becomes "/a", and output with
    // no slash becomes empty.
    auto dropLastSegment = [&output] {
        const auto slash = output.rfind('/');
        output.erase(slash == std::string::npos ? 0 : slash);
    };
    while (!input.empty()) {
        if (input.rfind("../", 0) == 0) {
            input.erase(0, 3);
        } else if (input.rfind("./", 0) == 0) {
            input.erase(0, 2);
        } else if (input.rfind("/./", 0) == 0) {
            input.erase(0, 2);
        } else if (input == "/.") {
            // "/." and "/.." become "/", so "/a/b/.." ends as "/a/" with its trailing slash kept.
            input = "/";
        } else if (input.rfind("/../", 0) == 0) {
            input.erase(0, 3);
            dropLastSegment();
        } else if (input == "/..") {
            input = "/";
            dropLastSegment();
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            // Moves one segment with its leading slash: "/a/b/../c/./d" passes "/a", "/b", drops
            // "/b" at "/../", skips "/./", and ends as "/a/c/d".
            const auto next = input.find('/', input[0] == '/' ? 1 : 0);
            output += input.substr(0, next);
            input.erase(0, next);
        }
    }
    return output;
}

std::string ResolveUriReference(std::string_view base, std::string_view reference) {
    const TUriParts b = SplitUriReference(base);
    const TUriParts r = SplitUriReference(reference);
    TUriParts t;
    // A reference with a scheme is taken whole; only its dot segments are removed.
    if (r.HasScheme) {
        t = r;
        t.Path = RemoveDotSegments(r.Path);
    } else {
        t.HasScheme = b.HasScheme;
        t.Scheme = b.Scheme;
        if (r.HasAuthority) {
            t.HasAuthority = true;
            t.Authority = r.Authority;
            t.Path = RemoveDotSegments(r.Path);
            t.HasQuery = r.HasQuery;
            t.Query = r.Query;
        } else {
            t.HasAuthority = b.HasAuthority;
            t.Authority = b.Authority;
            if (r.Path.empty()) {
                t.Path = b.Path;
                t.HasQuery = r.HasQuery || b.HasQuery;
                t.Query = r.HasQuery ? r.Query : b.Query;
            } else {
                t.Path = RemoveDotSegments(r.Path[0] == '/' ? r.Path : Merge(b, r.Path));
                t.HasQuery = r.HasQuery;
                t.Query = r.Query;
            }
        }
    }
    // The fragment always comes from the reference, never from the base.
    t.HasFragment = r.HasFragment;
    t.Fragment = r.Fragment;
    return JoinUriReference(t);
}
