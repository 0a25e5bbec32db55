// The modem watcher over the tests' scripted remote access library (loaded in place of
// Wine's rasapi32.dll).
#include "shell/ModemConnection.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RegistryBackend.h"
#include "runtime/MessageWindow.h"
#include "tests/transport/fakeras/FakeRas.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts with an empty fake remote access library and an in-memory registry, and the
// registry backend in use before the test is put back at teardown.
class ModemConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // If Bind fails, the Fake's scripted entries and call counts would not reach the watcher,
        // so the assertion stops the test here.
        ASSERT_TRUE(Fake.Bind()) << "the system's rasapi32.dll was loaded, not the fake";
        Fake.Reset();
        // SetRegistryBackend hands back the backend it replaces, so options a test writes, such as
        // AlwaysDownloadWhenConnected, stay in this test.
        OldRegistry = SetRegistryBackend(std::make_unique<TMemoryRegistry>());
    }
    void TearDown() override { SetRegistryBackend(std::move(OldRegistry)); }

    // The watcher's callback only counts into Resumes, so tests read how often a connect resumed
    // downloads.
    std::unique_ptr<TModemConnection> Make() {
        return std::make_unique<TModemConnection>([this] { ++Resumes; });
    }
    void Connect(const char* Entry) {
        Fake.AddConnection(Entry, "modem", "COM1", RASCS_Connected, 0, 0);
    }

    TFakeRas Fake{};
    int Resumes = 0;

  private:
    std::unique_ptr<TRegistryBackend> OldRegistry;
};

TEST_F(ModemConnectionTest, ListsThePhoneBookEntries) {
    Fake.AddEntry("Work");
    Fake.AddEntry("Home");
    auto watcher = Make();
    ASSERT_EQ(watcher->Entries().Count(), 2);
    EXPECT_EQ(watcher->Entries()[0], "Work");
    EXPECT_EQ(watcher->Entries()[1], "Home");
}

// With Work up, Disconnect makes exactly one RasHangUpA call.
TEST_F(ModemConnectionTest, DisconnectHangsTheConnectionUpOnce) {
    Connect("Work");
    auto watcher = Make();
    watcher->Disconnect();
    EXPECT_EQ(Fake.Calls("RasHangUpA"), 1);
    // Later looks only watch: a new connection is never hung up by them.
    Connect("Home");
    watcher->CheckConnection();
    watcher->CheckConnection();
    EXPECT_EQ(Fake.Calls("RasHangUpA"), 1);
}

// Trace: no connection gives 0 resumes, Work coming up gives 1, and checking Work again keeps 1;
// after the hang-up and a check with the option off, Home coming up still leaves 1.
TEST_F(ModemConnectionTest, ANewConnectionResumesAllOnce) {
    auto watcher = Make();
    watcher->CheckConnection();
    EXPECT_EQ(Resumes, 0);
    Connect("Work");
    watcher->CheckConnection();
    EXPECT_EQ(Resumes, 1);
    watcher->CheckConnection();
    EXPECT_EQ(Resumes, 1) << "the same connection is no new connect";

    watcher->Disconnect();
    watcher->CheckConnection();
    WriteBool(OptionsSection, "AlwaysDownloadWhenConnected", false);
    Connect("Home");
    watcher->CheckConnection();
    EXPECT_EQ(Resumes, 1) << "switched off, a connect resumes nothing";
}

// A watcher made while Work is already up counts Work as seen, so checking it resumes nothing.
TEST_F(ModemConnectionTest, AConnectionUpAtStartIsNoConnect) {
    Connect("Work");
    auto watcher = Make();
    watcher->CheckConnection();
    EXPECT_EQ(Resumes, 0);
}

// The WM_USER posted before dialing is only marked handled if running OnDialing dispatches the
// waiting messages.
TEST_F(ModemConnectionTest, WhileItDialsTheWaitingMessagesAreHandled) {
    auto watcher = Make();
    bool handled = false;
    TMessageWindow window([&](UINT Message, WPARAM, LPARAM, LRESULT&) {
        handled = handled || Message == WM_USER;
        return Message == WM_USER;
    });
    window.Post(WM_USER);
    ASSERT_TRUE(watcher->DialUp().OnDialing) << "the dialing event is the watcher's";
    watcher->DialUp().OnDialing(watcher->DialUp());
    EXPECT_TRUE(handled);
}

} // namespace
