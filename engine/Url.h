#pragma once
// A URL split once, at construction, into plain fields that the rest of the engine reads.
// Only "http" and "ftp" are understood in depth; other schemes keep port 0. Portable.
#include <cstdint>
#include <string>
#include <string_view>

class TUrl {
  public:
    explicit TUrl(const std::string& Url);

    // Rebuilds the URL with its port always written; FPath is corrected to begin and end
    // with "/" on the way.
    std::string GetUrl();

    std::string FUser;
    std::string FPassword;
    std::string FProtocol;
    // The text as given; empty for a text holding control characters, which is no URL.
    std::string FUrl;
    std::string FHost;
    int32_t FPort = 0;
    std::string FPath;
    std::string FFileName;
    std::string FExtension;
    // The "?" part cut from an HTTP file name, kept so GetUrl names the same resource.
    std::string FQuery;
    // FUser and FPassword hold the login as it is sent (typed by the user, or taken from a
    // site's record), not as a URL's text writes it: nothing decodes them again.
    bool FLoginDecoded = false;

  private:
    void ParseUrl(const std::string& Url);
};

// The URL a part fetches for a mirror: a new parse of the mirror's text rebuilt without its
// login, the login carried over in FUser and FPassword only, in the form the mirror holds it.
// A typed login may hold any character ("/", "?", "@", ":"), which the URL text cannot carry
// unescaped.
TUrl PartUrlOf(const TUrl& Mirror);

// A user or password as a URL's user information writes it, as it is sent to the server:
// "%XX" escapes decoded (RFC 3986 section 3.2.1), except those of CR, LF and NUL, which
// would end an FTP command line; a "%" not followed by two hex digits stays as it is.
std::string DecodedLogin(std::string_view Text);

// The default password of an anonymous FTP login.
constexpr const char* AnonymousPassword = "user@example.com";

// The URL text with the password of its user information taken out (Password receives it,
// "" when there is none); the rest of the text is left exactly as it was.
std::string UrlWithoutPassword(const std::string& Url, std::string* Password = nullptr);
// The URL text without its user information (user, password and "@").
std::string UrlWithoutLogin(const std::string& Url);
// Puts a password back into a URL text that has a user but no password.
std::string UrlWithPassword(const std::string& Url, const std::string& Password);
