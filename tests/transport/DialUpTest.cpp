// The dial-up component against the scripted remote access library of tests/transport/
// fakeras, which this test program finds beside itself in place of the system's
// (WINEDLLOVERRIDES=rasapi32=n).
#include "transport/DialUp.h"

#include "runtime/MessageWindow.h"
#include "tests/support/Pump.h"
#include "tests/transport/fakeras/FakeRas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one OnActiveConnection call reported, copied out so a test can check the order and contents
// once FindActiveConnection has returned; only rasconnstate is taken from the status record.
struct TConnectionSeen {
    HRASCONN Handle;
    DWORD State;
    std::string Text;
    std::string Entry;
    std::string DeviceType;
    std::string DeviceName;
};

class DialUpTest : public testing::Test {
  protected:
    // Without the fake, its AddEntry, Fail and Calls would act on nothing, so the test stops here.
    // Reset clears the entries, connections, failures and call counts an earlier test left. The
    // handler checks that the sender is this fixture's component, then records the call in Seen.
    void SetUp() override {
        ASSERT_TRUE(Fake.Bind()) << "the system's rasapi32.dll was loaded, not the fake";
        Fake.Reset();
        DialUp.OnActiveConnection = [this](TDialUp& Sender, HRASCONN Handle, RASCONNSTATUSA& Status,
                                           const std::string& Text, const std::string& Entry,
                                           const std::string& Type, const std::string& Device) {
            EXPECT_EQ(&Sender, &DialUp);
            Seen.push_back(
                {Handle, static_cast<DWORD>(Status.rasconnstate), Text, Entry, Type, Device});
        };
    }

    TFakeRas Fake{};
    TDialUp DialUp;
    std::vector<TConnectionSeen> Seen;
};

// The entries come back in the order the fake holds them, and OnEntryGet fires once for each, in
// that same order, before ListEntries returns 0.
TEST_F(DialUpTest, ListsTheEntriesInTheServicesOrder) {
    for (const char* name : {"Work", "Home ISP", "Abroad"})
        Fake.AddEntry(name);
    std::vector<std::string> fired;
    DialUp.OnEntryGet = [&](TDialUp&, const std::string& name) { fired.push_back(name); };

    EXPECT_EQ(DialUp.ListEntries(), 0);

    const std::vector<std::string> expected = {"Work", "Home ISP", "Abroad"};
    EXPECT_EQ(fired, expected);
    ASSERT_EQ(DialUp.Entries().Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DialUp.Entries()[i], expected[i]);
}

// Listing once before the Reset checks that a later listing replaces the earlier result rather
// than keeping "Stale", and fires nothing for an empty book.
TEST_F(DialUpTest, AnEmptyPhoneBookGivesNoEntriesAndNoEvents) {
    Fake.AddEntry("Stale");
    DialUp.ListEntries();
    Fake.Reset();
    int fired = 0;
    DialUp.OnEntryGet = [&](TDialUp&, const std::string&) { ++fired; };

    EXPECT_EQ(DialUp.ListEntries(), 0);
    EXPECT_EQ(DialUp.Entries().Count(), 0);
    EXPECT_EQ(fired, 0);
}

// The fake's code comes back unchanged, and the entry the fake holds is not kept from the failed
// call.
TEST_F(DialUpTest, AFailedListingReturnsTheServicesCode) {
    Fake.AddEntry("Work");
    Fake.Fail("RasEnumEntriesA", 605);
    EXPECT_EQ(DialUp.ListEntries(), 605);
    EXPECT_EQ(DialUp.Entries().Count(), 0);
}

// Both connections are reported, in the order they were added. State 14 gives "Authenticated", the
// English text DialUpStateText has for it.
TEST_F(DialUpTest, ReportsEachActiveConnectionWithItsRecords) {
    const HRASCONN modem = Fake.AddConnection("Home ISP", "modem", "Fast Modem 56k", 8192, 0, 0);
    const HRASCONN isdn = Fake.AddConnection("Work", "isdn", "ISDN Card", 14, 0, 0);

    EXPECT_EQ(DialUp.FindActiveConnection(), 0);

    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].Handle, modem); // the whole 64-bit handle
    EXPECT_EQ(Seen[0].State, 8192u);
    EXPECT_EQ(Seen[0].Text, "Connected");
    EXPECT_EQ(Seen[0].Entry, "Home ISP");
    EXPECT_EQ(Seen[0].DeviceType, "modem");
    EXPECT_EQ(Seen[0].DeviceName, "Fast Modem 56k");
    EXPECT_EQ(Seen[1].Handle, isdn);
    EXPECT_EQ(Seen[1].Text, "Authenticated");
}

TEST_F(DialUpTest, NoActiveConnectionFiresNothing) {
    EXPECT_EQ(DialUp.FindActiveConnection(), 0);
    EXPECT_TRUE(Seen.empty());
}

// A failed enumeration reports nothing, not even the connection the fake holds.
TEST_F(DialUpTest, AFailedEnumerationReturnsItsCodeAndFiresNothing) {
    Fake.AddConnection("Work", "modem", "Modem", 8192, 0, 0);
    Fake.Fail("RasEnumConnectionsA", 610);
    EXPECT_EQ(DialUp.FindActiveConnection(), 610);
    EXPECT_TRUE(Seen.empty());
}

// A row's Error, when not zero, decides the text instead of its State.
struct TStatusRow {
    const char* Name;
    DWORD State;
    DWORD Error;
    TLanguage Language;
    std::string Expected;
};

// Inherits the fixture, so each row starts with the fake bound and reset and with Seen recording.
class DialUpStatusTest : public DialUpTest, public testing::WithParamInterface<TStatusRow> {};

TEST_P(DialUpStatusTest, ConnectionStatusTextFollowsLanguageOrError) {
    Fake.AddConnection("Work", "modem", "Modem", GetParam().State, GetParam().Error, 0);
    DialUp.SetLanguage(GetParam().Language);
    DialUp.FindActiveConnection();
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Text, GetParam().Expected);
}

// A non-zero error replaces the state text with the service's error text, whatever the state (0 or
// 8193) and the language. The row for 9999 expects exactly 100 characters, the most the component
// keeps.
const TStatusRow StatusRows[] = {
    {"EnglishConnected", 8192, 0, TLanguage::English, "Connected"},
    {"CzechConnected", 8192, 0, TLanguage::Czech, "Spojeno"},
    {"PortugueseConnected", 8192, 0, TLanguage::Portuguese, "Conectado"},
    {"CzechAuthenticatingIn1250", 5, 0, TLanguage::Czech,
     "Za\xE8\xEDnaj\xED se ov\xEC\xF8ovat u\x9Eivatelsk\xE9 informace"},
    {"PortugueseProjectingIsSending", 10, 0, TLanguage::Portuguese,
     "Autentica\xE7"
     "ao: enviando"},
    {"UnknownStateHasNoText", 22, 0, TLanguage::English, ""},
    {"ErrorTextInEnglish", 8193, 631, TLanguage::English, "Fake RAS error 631"},
    {"ErrorTextIsTheServicesInCzech", 8193, 631, TLanguage::Czech, "Fake RAS error 631"},
    {"ErrorTextIsTheServicesInPortuguese", 0, 678, TLanguage::Portuguese, "Fake RAS error 678"},
    {"LongErrorTextCutTo100", 8193, 9999, TLanguage::English, std::string(100, 'x')},
};

INSTANTIATE_TEST_SUITE_P(Rows, DialUpStatusTest, testing::ValuesIn(StatusRows),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DialUpTest, HangUpWaitsUntilTheConnectionIsGone) {
    const HRASCONN handle = Fake.AddConnection("Work", "modem", "Modem", 8192, 0, 3);

    EXPECT_EQ(DialUp.HangUpConnection(handle), 0);

    EXPECT_EQ(Fake.Calls("RasHangUpA"), 1);
    // Three answers while the port closes, then ERROR_INVALID_HANDLE.
    EXPECT_EQ(Fake.Calls("RasGetConnectStatusA"), 4);
    // Once the status call has answered ERROR_INVALID_HANDLE, the fake no longer lists the
    // connection.
    EXPECT_EQ(DialUp.FindActiveConnection(), 0);
    EXPECT_TRUE(Seen.empty());
}

TEST_F(DialUpTest, HangUpOfAConnectionThatStaysReturnsWithinItsBound) {
    // With -1 the connection never goes, so only the 400 ms timeout ends the wait. The bounds of
    // 350 ms and 5 s leave room for timer granularity and a loaded machine.
    const HRASCONN handle = Fake.AddConnection("Work", "modem", "Modem", 8192, 0, -1);
    DialUp.SetHangUpTimeout(400);
    bool handled = false;
    TMessageWindow window([&](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message != WM_USER + 11) return false;
        handled = true;
        return true;
    });
    // The message is posted before the hang-up starts, so handled can only become true if the wait
    // dispatches messages.
    window.Post(WM_USER + 11);

    const ULONGLONG start = GetTickCount64();
    const int result = DialUp.HangUpConnection(handle);
    const ULONGLONG elapsed = GetTickCount64() - start;

    EXPECT_EQ(result, TDialUp::HangUpTimedOut);
    EXPECT_GE(elapsed, 350u);
    EXPECT_LT(elapsed, 5000u);
    EXPECT_TRUE(handled) << "messages are processed while the hang-up waits";
    // Polled, not spun: a busy loop would ask thousands of times in 400 ms.
    EXPECT_LT(Fake.Calls("RasGetConnectStatusA"), 100);
}

// Each connection answers the status call once before it goes. Both hang-ups, made from inside the
// event, return 0, and the enumeration still reaches the second connection after the first has
// hung up.
TEST_F(DialUpTest, TheConnectionEventCanHangTheConnectionUp) {
    Fake.AddConnection("Work", "modem", "Modem", 8192, 0, 1);
    Fake.AddConnection("Home ISP", "modem", "Modem 2", 8192, 0, 1);
    std::vector<int> results;
    DialUp.OnActiveConnection = [&](TDialUp& Sender, HRASCONN Handle, RASCONNSTATUSA&,
                                    const std::string&, const std::string&, const std::string&,
                                    const std::string&) {
        results.push_back(Sender.HangUpConnection(Handle));
    };

    EXPECT_EQ(DialUp.FindActiveConnection(), 0);

    EXPECT_EQ(results, (std::vector<int>{0, 0}));
    EXPECT_EQ(Fake.Calls("RasHangUpA"), 2);
}

// The first connection never goes and the timeout is 3 s, so only the freeing of the component
// ends the wait, well within the 2 s bound. The handler is set before the second connection is
// added, and fired counts its reports.
TEST_F(DialUpTest, FreeingTheComponentDuringTheHangUpEndsTheWait) {
    Fake.AddConnection("Work", "modem", "Modem", 8192, 0, -1);
    auto owned = std::make_unique<TDialUp>();
    owned->SetHangUpTimeout(3000);
    int fired = 0;
    owned->OnActiveConnection = [&](TDialUp& Sender, HRASCONN Handle, RASCONNSTATUSA&,
                                    const std::string&, const std::string&, const std::string&,
                                    const std::string&) {
        ++fired;
        Sender.HangUpConnection(Handle);
    };
    Fake.AddConnection("Home ISP", "modem", "Modem 2", 8192, 0, -1);
    // The program closing while the hang-up waits frees the component from a message.
    TMessageWindow window([&](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message != WM_USER + 12) return false;
        owned.reset();
        return true;
    });
    window.Post(WM_USER + 12);

    const ULONGLONG start = GetTickCount64();
    // The raw pointer is taken because owned is reset while the call is still running.
    TDialUp* component = owned.get();
    EXPECT_EQ(component->FindActiveConnection(), 0);

    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(fired, 1) << "the second connection is not reported by a freed component";
    EXPECT_LT(GetTickCount64() - start, 2000u);
}

// When RasHangUpA fails, its code is returned without any status poll.
TEST_F(DialUpTest, HangUpReturnsTheServicesErrorAtOnce) {
    const HRASCONN handle = Fake.AddConnection("Work", "modem", "Modem", 8192, 0, -1);
    Fake.Fail("RasHangUpA", 668);
    EXPECT_EQ(DialUp.HangUpConnection(handle), 668);
    EXPECT_EQ(Fake.Calls("RasGetConnectStatusA"), 0);
}

// Listing loads the process-wide library. It must not have fallen back, and rnaph.dll must not
// have been loaded for it.
TEST_F(DialUpTest, TheProcessLibraryIsTheSystemsRasapi32) {
    DialUp.ListEntries();
    EXPECT_FALSE(TRasLibrary::Process().IsFallback());
    EXPECT_EQ(GetModuleHandleA("rnaph.dll"), nullptr);
}

// Sets the pending state change a dialler would leave for the relay timer.
class TRelayingDialUp : public TDialUp {
  public:
    // The state and error are stored before AsyncPending is set and the timer enabled, so the
    // timer always finds the complete change.
    void QueueStateChange(int State, int Error) {
        AsyncState = State;
        AsyncError = Error;
        AsyncPending = true;
        AsyncTimer->SetEnabled(true);
    }
    bool Pending() const { return AsyncPending; }
    const TTimer& Timer() const { return *AsyncTimer; }
};

// The timer starts disabled with an interval of 1. Each queued change is relayed once, with an
// error turning the text into the service's error text even in Czech. Afterwards the pending flag
// is clear and the timer is off again.
TEST_F(DialUpTest, APendingStateChangeIsRelayedOnceByTheTimer) {
    TRelayingDialUp dialUp;
    dialUp.SetLanguage(TLanguage::Czech);
    std::vector<std::string> relayed;
    dialUp.OnAsyncEvent = [&](TDialUp&, int State, int Error, const std::string& Text) {
        relayed.push_back(std::to_string(State) + " " + std::to_string(Error) + " " + Text);
    };
    EXPECT_FALSE(dialUp.Timer().Enabled());
    EXPECT_EQ(dialUp.Timer().Interval(), 1u);

    dialUp.QueueStateChange(8192, 0);
    PumpFor(200);
    dialUp.QueueStateChange(8193, 631);
    PumpFor(200);

    EXPECT_EQ(relayed, (std::vector<std::string>{"8192 0 Spojeno", "8193 631 Fake RAS error 631"}));
    EXPECT_FALSE(dialUp.Pending());
    EXPECT_FALSE(dialUp.Timer().Enabled());
}

// A name is looked up with "A" appended first, so RasHangUp resolves to the fake's RasHangUpA.
TEST(RasLibraryTest, FindsFunctionsWithTheirANameFirst) {
    TRasLibrary library;
    EXPECT_EQ(library.Function("RasHangUp"),
              GetProcAddress(GetModuleHandleA("rasapi32.dll"), "RasHangUpA"));
    // Not every function has an "A" form; the plain name is tried next.
    EXPECT_EQ(library.Function("FakeRas_Reset"),
              GetProcAddress(GetModuleHandleA("rasapi32.dll"), "FakeRas_Reset"));
}

// The first lookup found its function, so the later failure stays with the loaded library: it
// throws with the name asked for and does not fall back.
TEST(RasLibraryTest, AMissingFunctionOfTheLoadedLibraryIsReportedByName) {
    TRasLibrary library;
    library.Function("RasHangUp");
    try {
        library.Function("RasDial");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Function RasDial not found!");
    }
    EXPECT_FALSE(library.IsFallback());
}

TEST(RasLibraryTest, FallsBackToRnaphWhenTheLibraryLacksTheFirstFunction) {
    // A library that loads but has no remote access functions stands in for an old rasapi32.
    TRasLibrary library("version.dll", "rnaph.dll");
    const FARPROC hangUp = library.Function("RasHangUp");
    ASSERT_TRUE(library.IsFallback());
    HMODULE rnaph = GetModuleHandleA("rnaph.dll");
    ASSERT_NE(rnaph, nullptr);
    EXPECT_EQ(hangUp, GetProcAddress(rnaph, "RasHangUp"));

    // A component built on this library sends its hang-up to rnaph's RasHangUp, which
    // FakeRnaph_HangUps counts.
    TDialUp dialUp(library);
    EXPECT_EQ(dialUp.HangUpConnection(reinterpret_cast<HRASCONN>(uintptr_t{1})), 0);
    auto hangUps = reinterpret_cast<int (*)()>(
        reinterpret_cast<void*>(GetProcAddress(rnaph, "FakeRnaph_HangUps")));
    EXPECT_EQ(hangUps(), 1);
    try {
        library.Function("RasEnumEntries");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Function RasEnumEntries not found!");
    }
}

// RasName and FallbackName are the files TRasLibrary is given; Expected is the message thrown when
// the first lookup cannot load them.
struct TLoadFailureRow {
    const char* Name;
    const char* RasName;
    const char* FallbackName;
    const char* Expected;
};

class RasLibraryLoadTest : public testing::TestWithParam<TLoadFailureRow> {};

TEST_P(RasLibraryLoadTest, AMissingLibraryRaisesItsText) {
    TRasLibrary library(GetParam().RasName, GetParam().FallbackName);
    try {
        library.Function("RasEnumEntries");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), GetParam().Expected);
    }
}

// The message names the library's role rather than the file asked for: a missing
// "bdm_missing_rasapi32.dll" still reads "rasapi.dll".
const TLoadFailureRow LoadFailureRows[] = {
    {"NoRasapi32", "bdm_missing_rasapi32.dll", "rnaph.dll", "Error opening rasapi.dll"},
    {"NoRnaphForTheFallback", "version.dll", "bdm_missing_rnaph.dll", "Error opening rnaph.dll"},
};

INSTANTIATE_TEST_SUITE_P(Rows, RasLibraryLoadTest, testing::ValuesIn(LoadFailureRows),
                         [](const auto& info) { return std::string(info.param.Name); });

// The component does not catch a failed load: both calls throw the library's Exception.
TEST(RasLibraryTest, TheDialUpComponentPassesTheMissingLibraryOn) {
    TRasLibrary library("bdm_missing_rasapi32.dll");
    TDialUp dialUp(library);
    EXPECT_THROW(dialUp.ListEntries(), Exception);
    EXPECT_THROW(dialUp.FindActiveConnection(), Exception);
}

} // namespace
