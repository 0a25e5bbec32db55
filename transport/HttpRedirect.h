#pragma once
// Where a redirect leads: the Location of a reply resolved against the URL that answered
// (RFC 3986 section 5), checked, and split into what the next request is built from.
// Portable.
#include <string>
#include <string_view>

struct THttpRedirect {
    int Error = 0;      // 0, or the request-done code that ends the request (THttpError)
    std::string Reason; // why, when Error is set
    std::string Url;    // the resolved target; empty when the Location was refused outright
    std::string Host, Port, Path; // of the target; Path without fragment, at least "/"
};

THttpRedirect ResolveRedirect(std::string_view base, std::string_view location);
