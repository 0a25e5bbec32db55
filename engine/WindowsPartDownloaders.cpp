// The part downloaders of the program by URL scheme.
#include "engine/FtpPartDownloader.h"
#include "engine/HTTPPartDownloader.h"
#include "engine/PartDownloader.h"

namespace {

// Make gives every downloader type's constructor the same function shape, so one Register
// signature accepts each scheme's type.
template <class T>
std::unique_ptr<TPartDownloader> Make(const std::string& Url, const std::string& FileName,
                                      int64_t StartB, int64_t EndB) {
    return std::make_unique<T>(Url, FileName, StartB, EndB);
}

} // namespace

// Returns a factory with exactly two registered schemes, "http" and "ftp".
std::unique_ptr<TPartDownloaderFactory> CreateStandardPartDownloaderFactory() {
    auto factory = std::make_unique<TSchemePartDownloaderFactory>();
    factory->Register("http", Make<THTTPPartDownloader>);
    factory->Register("ftp", Make<TFTPPartDownloader>);
    return factory;
}
