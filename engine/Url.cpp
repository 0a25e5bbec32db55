#include "engine/Url.h"

#include "engine/Constants.h"
#include "runtime/Strings.h"
#include "transport/FtpArguments.h"

#include <algorithm>
#include <limits>

namespace {

bool HasControlCharacter(const std::string& Text) {
    for (const char c : Text)
        if (static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

bool StartsWith(const std::string& Text, const char* Prefix) {
    return Text.rfind(Prefix, 0) == 0;
}

bool Contains(const std::string& Text, const char* Part) {
    return Text.find(Part) != std::string::npos;
}

// The "@" that ends the user information: the last one before the path or query starts, so
// "@" inside a path ("/@scope/x.tgz") never names a user.
size_t UserInfoEnd(const std::string& Text, size_t AuthorityStart) {
    const size_t authorityEnd = Text.find_first_of("/?", AuthorityStart);
    const size_t length =
        (authorityEnd == std::string::npos ? Text.size() : authorityEnd) - AuthorityStart;
    const size_t at = Text.substr(AuthorityStart, length).rfind('@');
    return at == std::string::npos ? std::string::npos : AuthorityStart + at;
}

size_t AuthorityStart(const std::string& Url) {
    const size_t scheme = Url.find("://");
    return scheme == std::string::npos ? 0 : scheme + 3;
}

// The extension as a file name's type: the text after a last "." that no "\" or ":" follows.
std::string ExtensionWithoutDot(const std::string& FileName) {
    const size_t last = FileName.find_last_of(".\\:");
    if (last == std::string::npos || FileName[last] != '.') return {};
    return FileName.substr(last + 1);
}

} // namespace

TUrl::TUrl(const std::string& Url) : FProtocol(TextUnknown), FUrl(Url) {
    // CR, LF or NUL would end a request line or a record line early and let the rest of the
    // text be read as a header or a key of its own.
    if (HasControlCharacter(Url))
        FUrl.clear();
    else
        ParseUrl(Url);
    if (FUser.empty() && FProtocol == "ftp") {
        FUser = "anonymous";
        FPassword = AnonymousPassword;
    }
}

void TUrl::ParseUrl(const std::string& Url) {
    std::string s = Url;
    if (StartsWith(s, "ftp") && !Contains(s, "://")) s = "ftp://" + s;
    if (StartsWith(s, "www") && !Contains(s, "://")) s = "http://" + s;

    if (Contains(s, "://")) {
        const size_t scheme = s.find("://");
        FProtocol = LowerCase(s.substr(0, scheme));
        s.erase(0, scheme + 3);

        const size_t at = UserInfoEnd(s, 0);
        if (at != std::string::npos) {
            const std::string userInfo = s.substr(0, at);
            s.erase(0, at + 1);
            const size_t colon = userInfo.find(':');
            if (colon != std::string::npos) {
                FUser = userInfo.substr(0, colon);
                FPassword = userInfo.substr(colon + 1);
            } else {
                FUser = userInfo;
            }
        }

        const size_t slash = s.find('/');
        const std::string hostPart = s.substr(0, slash);
        const size_t colon = hostPart.find(':');
        if (colon != std::string::npos) {
            const int64_t port = StrToIntDef(hostPart.substr(colon + 1), INT64_MIN);
            if (port < std::numeric_limits<int32_t>::min() ||
                port > std::numeric_limits<int32_t>::max())
                return;
            FPort = static_cast<int32_t>(port);
            s.erase(colon, hostPart.size() - colon);
        } else if (FProtocol == "http") {
            FPort = 80;
        } else if (FProtocol == "ftp") {
            FPort = 21;
        }

        if (!Contains(s, "/")) s += '/';
        const size_t hostEnd = s.find('/');
        FHost = s.substr(0, hostEnd);
        s.erase(0, hostEnd);

        const size_t last = s.rfind('/');
        FPath = s.substr(0, last + 1);
        FFileName = s.substr(last + 1);
    } else {
        FProtocol = TextUnknown;
        FHost.clear();
        FPath.clear();
        FFileName.clear();
        FPort = 0;
    }

    // The extension is taken before the query is cut, so "dl.php?name=setup.exe" is an exe.
    FExtension = ExtensionWithoutDot(FFileName);
    if (FProtocol == "http") {
        const size_t query = FFileName.find('?');
        if (query != std::string::npos) {
            FQuery = FFileName.substr(query);
            FFileName.erase(query);
        }
        // "setup.exe?session=1" is an exe: the query is no part of an extension.
        FExtension.erase(std::min(FExtension.find('?'), FExtension.size()));
    }
}

std::string TUrl::GetUrl() {
    std::string credentials;
    if (!FUser.empty()) {
        credentials = FUser;
        if (!FPassword.empty()) credentials += ":" + FPassword;
        credentials += "@";
    }
    if (FPath.empty() || FPath.front() != '/') FPath.insert(0, "/");
    if (FPath.back() != '/') FPath += '/';
    return FProtocol + "://" + credentials + FHost + ":" + IntToStr(FPort) + FPath + FFileName +
           FQuery;
}

TUrl PartUrlOf(const TUrl& Mirror) {
    TUrl address = Mirror;
    address.FUser.clear();
    address.FPassword.clear();
    TUrl part(address.GetUrl());
    // Without a login of its own an FTP URL keeps the anonymous one its parse gave.
    if (!Mirror.FUser.empty()) {
        part.FUser = Mirror.FUser;
        part.FPassword = Mirror.FPassword;
        part.FLoginDecoded = Mirror.FLoginDecoded;
    }
    return part;
}

std::string DecodedLogin(std::string_view Text) {
    // The same decoding as a URL's path gets for an FTP command.
    return FtpPathFromUrl(Text);
}

std::string UrlWithoutPassword(const std::string& Url, std::string* Password) {
    if (Password) Password->clear();
    const size_t start = AuthorityStart(Url);
    const size_t at = UserInfoEnd(Url, start);
    if (at == std::string::npos) return Url;
    const size_t colon = Url.find(':', start);
    if (colon == std::string::npos || colon > at) return Url;
    if (Password) *Password = Url.substr(colon + 1, at - colon - 1);
    return Url.substr(0, colon) + Url.substr(at);
}

std::string UrlWithoutLogin(const std::string& Url) {
    const size_t start = AuthorityStart(Url);
    const size_t at = UserInfoEnd(Url, start);
    return at == std::string::npos ? Url : Url.substr(0, start) + Url.substr(at + 1);
}

std::string UrlWithPassword(const std::string& Url, const std::string& Password) {
    if (Password.empty()) return Url;
    const size_t start = AuthorityStart(Url);
    const size_t at = UserInfoEnd(Url, start);
    if (at == std::string::npos) return Url;
    const size_t colon = Url.find(':', start);
    if (colon != std::string::npos && colon < at) return Url;
    return Url.substr(0, at) + ":" + Password + Url.substr(at);
}
