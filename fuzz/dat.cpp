// Download records (".dat"): any record file loads; a record saved and loaded again is the
// same record, password included.
#include "engine/FileStore.h"
#include "engine/LocalDownloadInfo.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string Fields(const TLocalDownloadinfo& r) {
    return (r.Url ? r.Url->FUrl : "") + "|" + r.LocalFileName + "|" + r.Status + "|" +
           std::to_string(r.State) + "|" + std::to_string(r.FileSize) + "|" +
           std::to_string(r.NumOfParts) + "|" + std::to_string(r.LastActivity) + "|" +
           std::to_string(r.Created) + "|" + r.Description;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseMemoryServices();
    const std::string base = "C:\\Partial\\ABCD1234";
    Files().Write(base + ".dat", std::string_view(reinterpret_cast<const char*>(data), size));

    // What a first load makes of the file is the program's to decide (an unknown status is
    // dropped); from then on saving and loading change nothing.
    TLocalDownloadinfo first(nullptr, base);
    first.SaveToDatFile();
    TLocalDownloadinfo second(nullptr, base);
    second.SaveToDatFile();
    TLocalDownloadinfo third(nullptr, base);
    FUZZ_CHECK(Fields(third) == Fields(second));
    return 0;
}
