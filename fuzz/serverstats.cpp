// "serverstats.txt": any file loads into lists the program could have written itself; saving
// and loading again gives the same file; samples after a load never overflow.
#include "engine/ServerStats.h"
#include "engine/FileStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseMemoryServices();
    TFuzzInput input(data, size);
    const uint8_t samples = input.Byte();
    const std::string_view file = input.Rest();
    const std::string folder = "C:\\Prog\\";
    Files().Write(folder + "serverstats.txt", file);

    TServerStats stats(folder);
    for (const auto* list : {&stats.Servers, &stats.Domains}) {
        FUZZ_CHECK(list->size() <= MaxServerEntries);
        for (const TServer& s : *list) {
            FUZZ_CHECK(s.PingAvg >= 0 && s.PingAvg < NoAnswerPing);
            FUZZ_CHECK(s.PingCount >= 0 && s.PingCount <= MaxSampleCount);
            FUZZ_CHECK(s.SpeedAvg >= 0 && s.SpeedCount >= 0 && s.SpeedCount <= MaxSampleCount);
        }
    }
    stats.Save();
    const std::string saved = Files().Read(stats.StatsFile).value_or("");
    TServerStats again(folder);
    again.Save();
    FUZZ_CHECK(Files().Read(stats.StatsFile).value_or("") == saved);

    // A few samples for the hosts and domains read.
    for (int i = 0; i < samples % 8; ++i) {
        const std::vector<TServer>& list = i % 2 ? again.Domains : again.Servers;
        const std::string name = list.empty() ? "h" : list[i % list.size()].Name;
        const std::string host = i % 2 ? "x." + name : name;
        again.AddPing(host, i * 1234 % NoAnswerPing);
        again.AddSpeed(host, static_cast<int64_t>(i) << 40);
    }
    again.PingPageText();
    again.SpeedPageText();
    return 0;
}
