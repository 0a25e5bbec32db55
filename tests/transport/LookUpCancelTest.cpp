// Look-ups cancelled where Winsock keeps its word, as Windows does (a stand-in for
// "wsock32.dll" beside this program; Wine's own answers cancelled look-ups all the same): the
// cancel lets the library go with the last socket, as nothing will answer.
#include "transport/WSocket.h"

#include "runtime/WinApi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool StandInLoaded() {
    const HMODULE library = GetModuleHandleA("wsock32.dll");
    return library && GetProcAddress(library, "WSAAsyncGetHostByName") &&
           !GetProcAddress(library, "WSAAsyncSelect");
}

TEST(LookUpCancelTest, CancelledLookUpHoldsTheLibraryNoLonger) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            TWSocket socket;
            std::vector<int> done;
            socket.OnDnsLookupDone = [&](TCustomWSocket*, uint16_t error) {
                done.push_back(error);
            };
            socket.DnsLookup("localhost");
            ASSERT_TRUE(StandInLoaded());
            socket.CancelDnsLookup();
            EXPECT_EQ(done, std::vector<int>{10004});
        }
        EXPECT_EQ(GetModuleHandleA("wsock32.dll"), nullptr);
    }
}

} // namespace
