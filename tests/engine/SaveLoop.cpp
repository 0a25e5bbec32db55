// Not a test: the program that SaveCrashTest kills. It saves the records, "cat.dat" and
// "serverstats.txt" of the folder given as its argument over and over, each save changing
// the file, and makes the file "ready" once every file has been saved once.
#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/ServerStats.h"
#include "runtime/FileNames.h"
#include "runtime/FileStream.h"
#include "tests/engine/SaveCrashCommon.h"

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string folder = IncludeTrailingBackslash(argv[1]);
    TranslateConstants();
    std::vector<std::unique_ptr<TLocalDownloadinfo>> records;
    for (int i = 0; i < SaveCrashRecords; ++i)
        records.push_back(
            std::make_unique<TLocalDownloadinfo>(nullptr, CrashRecordBase(folder, i)));
    TCategoryList categories(folder + "cat.dat");
    if (categories.Count() == 0) return 3;
    TServerStats stats(folder);
    for (int round = 0;; ++round) {
        const bool odd = round % 2 != 0;
        for (const auto& record : records) {
            record->Description = CrashDescription(odd);
            record->SaveToDatFile();
        }
        categories.Get(0)->SetExtensions(CrashExtensions(odd));
        categories.SaveToFile();
        for (const char* host : CrashHosts)
            stats.AddPing(host, odd ? 20 : 40);
        if (round == 1) TFileStream(folder + "ready", fmCreate);
    }
}
