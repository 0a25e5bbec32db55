#pragma once
// The HTTP client's URL splitter. Portable.
#include <string>
#include <string_view>

struct TSplitUrl {
    std::string Proto, User, Pass, Host, Port, Path;
};

// Splits url into its parts; basePath is the base for the "./" and "../" forms.
TSplitUrl SplitUrl(std::string_view url, std::string_view basePath = {});

// The file-name part of a request path: "document.htm" for the root, else the last
// segment without its query, at most 255 characters.
std::string DocumentNameOf(std::string_view path);
