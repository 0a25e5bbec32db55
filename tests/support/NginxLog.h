#pragma once
// The harness's nginx access log, one line per request: remote "request" status bytes "range"
// "authorization" "host".
#include "transport/HttpRequest.h"

#include <string>
#include <vector>

// The lines of the log whose request names Path, each from the path on, and whether the server
// answered them with a 401.
struct TLoggedRequest {
    std::string Line;
    bool Refused = false;
};

inline std::vector<TLoggedRequest> LoggedRequestsFor(const std::string& Log,
                                                     const std::string& Path) {
    std::vector<TLoggedRequest> requests;
    for (size_t at = Log.find(Path + " HTTP/"); at != std::string::npos;
         at = Log.find(Path + " HTTP/", at + 1)) {
        const std::string line = Log.substr(at, Log.find('\n', at) - at);
        requests.push_back({line, line.find("\" 401 ") != std::string::npos});
    }
    return requests;
}

// How a line ends for a request that carried the Basic login to the host.
inline std::string LoggedLogin(const std::string& User, const std::string& Password,
                               const std::string& Host) {
    return "\"Basic " + Base64Encode(User + ":" + Password) + "\" \"" + Host + "\"";
}
