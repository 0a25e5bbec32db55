// A login typed in the login window for a mirror: whatever characters the user name and the
// password hold, the part that restarts with it asks the mirror's own host, its request line
// names the mirror's path, its Authorization header carries exactly that user and password,
// an FTP part sends exactly them as USER and PASS, and the part holds them as typed, so
// nothing decodes them again.
#include "engine/Constants.h"
#include "engine/Url.h"
#include "fuzz/FuzzSupport.h"
#include "transport/HttpRequest.h"
#include "transport/SplitUrl.h"

#include <algorithm>

namespace {

const char* const Mirrors[] = {
    "http://files.example.com/dir/file.zip",
    "http://files.example.com:8080/a/b/setup.exe?x=1",
    "http://old:pw@files.example.com/dir/file.zip",
    "ftp://files.example.com/pub/file.iso",
    "ftp://files.example.com:2121/file.iso",
};

void CheckHttp(const TUrl& Mirror, const TUrl& Part, const std::string& User,
               const std::string& Password) {
    // As the HTTP part downloader hands the URL to the client, and the client splits it.
    const TSplitUrl split = SplitUrl(UrlWithoutLogin(Part.FUrl));
    FUZZ_CHECK(split.Host == Mirror.FHost);
    FUZZ_CHECK(split.Port == std::to_string(Mirror.FPort));
    FUZZ_CHECK(split.User.empty());
    const std::vector<std::string> lines = PartRequestLines(Part);
    const std::string path = Mirror.FPath + Mirror.FFileName + Mirror.FQuery;
    FUZZ_CHECK(lines[0] == "GET " + RequestTarget(path) + " HTTP/1.0");
    FUZZ_CHECK(std::find(lines.begin(), lines.end(), "Host: " + Mirror.FHost) != lines.end());
    const std::string authorization = "Authorization: Basic " + Base64Encode(User + ":" + Password);
    const bool sent = std::find(lines.begin(), lines.end(), authorization) != lines.end();
    FUZZ_CHECK(sent == !User.empty());
}

void CheckFtp(const TUrl& Mirror, const TUrl& Part, const std::string& User,
              const std::string& Password) {
    // What the FTP part downloader gives its client as host, USER and PASS.
    FUZZ_CHECK(Part.FHost == Mirror.FHost);
    FUZZ_CHECK(Part.FPort == Mirror.FPort);
    FUZZ_CHECK(Part.FPath == Mirror.FPath && Part.FFileName == Mirror.FFileName);
    if (User.empty()) {
        FUZZ_CHECK(Part.FUser == "anonymous" && Part.FPassword == AnonymousPassword);
        return;
    }
    FUZZ_CHECK(Part.FUser == User);
    FUZZ_CHECK(Part.FPassword == Password);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const char* const url = Mirrors[input.Byte() % std::size(Mirrors)];
    const std::string user = input.Text();
    const std::string password = input.Text();

    TUrl mirror(url);
    // The mirror's address before the login window's answer sets the login on it.
    TUrl address = mirror;
    address.FUser = user;
    address.FPassword = password;
    address.FLoginDecoded = true;
    const TUrl part = PartUrlOf(address);
    FUZZ_CHECK(part.FLoginDecoded == !user.empty());
    if (mirror.FProtocol == "http")
        CheckHttp(mirror, part, user, password);
    else
        CheckFtp(mirror, part, user, password);
    return 0;
}
