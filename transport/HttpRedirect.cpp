#include "transport/HttpRedirect.h"

#include "runtime/Strings.h"
#include "transport/HttpReplyParser.h"
#include "transport/SplitUrl.h"
#include "transport/UriReference.h"

namespace {

// A CR, LF, NUL or other control byte would end up in the request line or the "Host:" line
// of the next request and let the server's reply write headers of its own choosing.
bool HasControlByte(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

} // namespace

THttpRedirect ResolveRedirect(std::string_view base, std::string_view location) {
    THttpRedirect redirect;
    const std::string trimmed = Trim(location);
    if (HasControlByte(trimmed)) {
        redirect.Error = httperrBadHeader;
        redirect.Reason = "Bad Location";
        return redirect;
    }
    redirect.Url = ResolveUriReference(base, trimmed);
    const TUriParts parts = SplitUriReference(redirect.Url);
    if (!SameText(parts.Scheme, "http")) {
        redirect.Error = httperrUnsupportedScheme;
        redirect.Reason = "Redirect to an unsupported protocol: " + parts.Scheme;
        return redirect;
    }
    const TSplitUrl url = SplitUrl(redirect.Url);
    if (url.Host.empty()) {
        redirect.Error = httperrBadHeader;
        redirect.Reason = "Bad Location";
        return redirect;
    }
    redirect.Host = url.Host;
    redirect.Port = url.Port;
    redirect.Path = url.Path.substr(0, url.Path.find('#'));
    if (redirect.Path.empty()) redirect.Path = "/";
    return redirect;
}
