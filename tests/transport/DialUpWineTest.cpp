// The dial-up component against Wine's own remote access library, which has no phone-book
// entries and no connections and answers every status query.
#include "transport/DialUp.h"

#include <gtest/gtest.h>

namespace {

TEST(DialUpWineTest, FindsNoEntriesAndNoConnections) {
    TDialUp dialUp;
    int entries = 0;
    int connections = 0;
    dialUp.OnEntryGet = [&](TDialUp&, const std::string&) { ++entries; };
    dialUp.OnActiveConnection = [&](TDialUp&, HRASCONN, RASCONNSTATUSA&, const std::string&,
                                    const std::string&, const std::string&,
                                    const std::string&) { ++connections; };

    EXPECT_EQ(dialUp.ListEntries(), 0);
    EXPECT_EQ(dialUp.FindActiveConnection(), 0);

    EXPECT_EQ(dialUp.Entries().Count(), 0);
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(connections, 0);
    EXPECT_FALSE(TRasLibrary::Process().IsFallback());
    EXPECT_EQ(GetProcAddress(GetModuleHandleA("rasapi32.dll"), "FakeRas_Reset"), nullptr)
        << "Wine's own library, not the test stand-in";
}

TEST(DialUpWineTest, HangUpOfAHandleThatNeverGoesAwayEndsWithinItsBound) {
    TDialUp dialUp;
    dialUp.SetHangUpTimeout(300);
    const ULONGLONG start = GetTickCount64();
    const int result = dialUp.HangUpConnection(reinterpret_cast<HRASCONN>(uintptr_t{0x1234}));
    const ULONGLONG elapsed = GetTickCount64() - start;
    // Wine hangs up any handle and then reports it still there: the bound ends the wait.
    EXPECT_EQ(result, TDialUp::HangUpTimedOut);
    EXPECT_LT(elapsed, 5000u);
}

} // namespace
