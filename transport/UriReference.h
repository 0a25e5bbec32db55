#pragma once
// URI references as RFC 3986 reads them: split into their five components and resolved
// against a base (section 5.2), as a redirect's Location must be. Portable.
#include <string>
#include <string_view>

struct TUriParts {
    bool HasScheme = false, HasAuthority = false, HasQuery = false, HasFragment = false;
    std::string Scheme, Authority, Path, Query, Fragment;
};

// Splits by the regular expression of RFC 3986 appendix B; never fails.
TUriParts SplitUriReference(std::string_view reference);
std::string JoinUriReference(const TUriParts& parts);

// The target URI of reference relative to an absolute base (RFC 3986 section 5.2.2,
// strict: a reference with a scheme is taken as absolute).
std::string ResolveUriReference(std::string_view base, std::string_view reference);

// "." and ".." segments removed (RFC 3986 section 5.2.4).
std::string RemoveDotSegments(std::string_view path);
