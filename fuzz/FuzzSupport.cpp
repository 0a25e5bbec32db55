/*
 * Implements the shared fuzz helpers: a reader that takes fields off the front of the input, a
 * pseudo-random chunker, the HTTP part request lines, a device-name check and the switch to
 * in-memory services. TFuzzInput consumes its view as it goes, so a target's fields come out in
 * the order it reads them, and Rest leaves nothing. UseMemoryServices installs the process-wide
 * services once but gives each call a fresh file store.
 */
#include "fuzz/FuzzSupport.h"

#include "engine/Constants.h"
#include "engine/DataProtection.h"
#include "engine/FileStore.h"
#include "engine/RegistryBackend.h"
#include "engine/Url.h"
#include "runtime/DateTime.h"
#include "runtime/Exception.h"
#include "runtime/Strings.h"
#include "transport/HttpRequest.h"
#include "transport/SplitUrl.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

void FuzzFail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

uint8_t TFuzzInput::Byte() {
    // Past the end each read gives 0, so Int64 and Text on an exhausted input give 0 and ""
    // without failing.
    if (rest_.empty()) return 0;
    const auto b = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
}

int64_t TFuzzInput::Int64() {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(Byte()) << (8 * i);
    return static_cast<int64_t>(value);
}

std::string TFuzzInput::Text(size_t maxLength) {
    // The length byte is read first, then capped by maxLength and by what remains: length byte
    // 200, maxLength 64 and 10 bytes left give 10 bytes.
    const size_t length = std::min<size_t>({Byte(), maxLength, rest_.size()});
    std::string text(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return text;
}

std::string_view TFuzzInput::Rest() {
    const std::string_view rest = rest_;
    rest_ = {};
    return rest;
}

std::vector<std::string_view> Chunks(std::string_view data, uint8_t seed) {
    std::vector<std::string_view> chunks;
    // Seeds 0 and 1 both give a maximum of 1, so every chunk is a single byte.
    const size_t maxChunk = seed == 0 ? 1 : seed;
    uint32_t state = seed * 2654435761u + 1;
    while (!data.empty()) {
        state = state * 1103515245u + 12345u;
        // A linear congruential step; the upper 16 bits of the state pick a length from 1 to
        // maxChunk, cut short by the data that is left.
        const size_t length = std::min<size_t>(data.size(), 1 + (state >> 16) % maxChunk);
        chunks.push_back(data.substr(0, length));
        data.remove_prefix(length);
    }
    return chunks;
}

std::vector<std::string> PartRequestLines(const TUrl& Url) {
    const TSplitUrl split = SplitUrl(UrlWithoutLogin(Url.FUrl));
    THttpRequestHeader header;
    // An empty path is sent as "/".
    header.Path = split.Path.empty() ? "/" : split.Path;
    header.Host = split.Host;
    header.Username = Url.FUser;
    header.Password = Url.FPassword;
    return HttpRequestLines(header);
}

bool IsWindowsDevice(const std::string& name) {
    // Example: "com1.txt" gives the stem "COM1", and "nul " trimmed gives "NUL".
    std::string stem = UpperCase(name.substr(0, name.find('.')));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.'))
        stem.pop_back();
    static const std::set<std::string> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (plain.count(stem)) return true;
    if (stem.size() != 4 || (stem.rfind("COM", 0) != 0 && stem.rfind("LPT", 0) != 0)) return false;
    const unsigned char digit = static_cast<unsigned char>(stem[3]);
    // Besides 0 to 9, the three byte values accepted are the code page 1252 superscripts, so
    // "COM0" counts as a device too.
    return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

namespace {

// Not protection: a reversible marker, enough for a record's password to go round.
class TPlainProtector : public TDataProtector {
  public:
    std::optional<std::string> Protect(std::string_view plain) override {
        return "P" + std::string(plain);
    }
    std::optional<std::string> Unprotect(std::string_view blob) override {
        if (blob.empty() || blob[0] != 'P') return std::nullopt;
        return std::string(blob.substr(1));
    }
};

} // namespace

void UseMemoryServices() {
    // The static initializer runs once per process; the registry, protector, silent error sink,
    // fixed clock and translated constants then stay for every input.
    static const bool once = [] {
        SetRegistryBackend(std::make_unique<TMemoryRegistry>());
        SetDataProtector(std::make_unique<TPlainProtector>());
        SetErrorSink([](const std::string&, const std::string&) {});
        SetClock([] { return 46000.5; });
        TranslateConstants();
        return true;
    }();
    (void)once;
    // A new store on each call drops the files the previous input wrote.
    auto files = std::make_unique<TMemoryFileStore>();
    for (const char* folder : {"C:\\Prog", "C:\\Partial", "C:\\Translations"})
        files->MakeFolder(folder);
    SetFileStore(std::move(files));
}
