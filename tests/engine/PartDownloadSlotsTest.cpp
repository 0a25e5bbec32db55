// Part slots against scripted part downloaders and part files in memory.
#include "engine/PartDownloadSlots.h"
#include "engine/Constants.h"
#include "tests/engine/DownloadFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class PartDownloadSlotsTest : public ::testing::Test {
  protected:
    // Adds a slot to Slots covering start..end, names its part file after the start byte, and
    // records each state change in Changes.
    TPartDownloadSlot& NewSlot(int64_t start, int64_t end) {
        TPartDownloadSlot* slot = Slots.NewSlot();
        slot->SetPartDownloaderStartByte(start);
        slot->SetPartDownloaderEndByte(end);
        slot->FPartFileName = "C:\\P\\BASE." + std::to_string(start);
        slot->FOnChange = [this](TPartDownloadSlot*, TPartDownloaderState state) {
            Changes.push_back(state);
        };
        return *slot;
    }
    // Null when the slot has no part downloader, or when it is not the scripted fake.
    TFakePartDownloader* Fake(TPartDownloadSlot& slot) {
        return dynamic_cast<TFakePartDownloader*>(slot.FPartDownloader.get());
    }

    // Holds the in-memory part files and the event loop that the tests read and drive.
    DownloadServices Services;
    TFileMirror Http{"http://127.0.0.1:8080/file.bin"};
    TFileMirror Https{"https://127.0.0.1:8443/file.bin"};
    TPartDownloadSlots Slots;
    std::vector<TPartDownloaderState> Changes;
};

TEST_F(PartDownloadSlotsTest, StartWithoutAnyMirrorDoesNothing) {
    TPartDownloadSlot& slot = NewSlot(0, 0);
    slot.Start();
    EXPECT_FALSE(slot.HasPartDownloader());
    EXPECT_EQ(slot.FStatus, StatusIdle);
}

// A 30-byte part file already on disk counts as done: FStartBytes and TransferCount start at 30.
// The fake is still asked for the range 100..199.
TEST_F(PartDownloadSlotsTest, StartFetchesTheRangeFromTheMirror) {
    TPartDownloadSlot& slot = NewSlot(100, 199);
    Services.Files->Lengths[TMemoryPartFiles::Key(slot.FPartFileName)] = 30;
    slot.Start(&Http);
    ASSERT_NE(Fake(slot), nullptr);
    EXPECT_EQ(Fake(slot)->Urls, std::vector<std::string>{"http://127.0.0.1:8080/file.bin"});
    EXPECT_EQ(Fake(slot)->FStartB, 100);
    EXPECT_EQ(Fake(slot)->FEndB, 199);
    EXPECT_EQ(slot.FStatus, StatusContactingHost);
    EXPECT_EQ(slot.FStartBytes, 30);
    EXPECT_EQ(slot.TransferCount(), 30);
}

// No part downloader exists for https, yet the slot holds a downloader object, and the failure
// arrives only when the loop runs. Then the slot reports pdsError and couldn't-connect, and the
// mirror is marked failed.
TEST_F(PartDownloadSlotsTest, SchemeWithoutPartDownloaderFailsAtOnceFromTheLoop) {
    TPartDownloadSlot& slot = NewSlot(0, 99);
    slot.Start(&Https);
    ASSERT_TRUE(slot.HasPartDownloader());
    EXPECT_TRUE(Changes.empty());
    Services.Loop->Run();
    ASSERT_EQ(Changes, std::vector<TPartDownloaderState>{pdsError});
    EXPECT_EQ(slot.FStatus, StatusCouldntConnect);
    EXPECT_EQ(Https.FError, fmeCouldntConnect);
    EXPECT_TRUE(slot.FMirrorFailed);
}

// Once running, a new start byte is ignored, while a new end byte reaches the fake at once.
TEST_F(PartDownloadSlotsTest, StartByteIsFixedWhileRunningButTheEndMoves) {
    TPartDownloadSlot& slot = NewSlot(100, 199);
    slot.Start(&Http);
    slot.SetPartDownloaderStartByte(150);
    EXPECT_EQ(slot.FStartByte, 100);
    slot.SetPartDownloaderEndByte(299);
    EXPECT_EQ(Fake(slot)->FEndB, 299);
}

TEST_F(PartDownloadSlotsTest, GetSlotOutOfRangeIsNone) {
    NewSlot(0, 99);
    EXPECT_EQ(Slots.GetSlot(-1), nullptr);
    EXPECT_EQ(Slots.GetSlot(1), nullptr);
    EXPECT_NE(Slots.GetSlot(0), nullptr);
}

TEST_F(PartDownloadSlotsTest, SlotsWithoutDownloadersCountAsIdleAndPaused) {
    NewSlot(0, 99);
    NewSlot(100, 199);
    EXPECT_TRUE(Slots.AllIdle());
    EXPECT_TRUE(Slots.AllPaused());
    Slots.GetSlot(0)->Start(&Http);
    EXPECT_FALSE(Slots.AllIdle());
}

// All 100 bytes arrive with no time passed, so the elapsed time is under a second and the average
// speed stays 0.
TEST_F(PartDownloadSlotsTest, PartDoneInUnderASecondHasNoSpeed) {
    TPartDownloadSlot& slot = NewSlot(0, 99);
    slot.Start(&Http);
    Fake(slot)->Answer(1000);
    Fake(slot)->Data(100);
    Services.Loop->Run();
    EXPECT_EQ(slot.FStatus, StatusDone);
    EXPECT_EQ(slot.FBytesDone, 100);
    EXPECT_EQ(slot.FAverageSpeed, 0);
}

// 2.0 / SecsPerDay is two seconds in the day units FStartTime is kept in. 6 GiB over 2 s must give
// 3 GiB/s, which does not fit in 32 bits.
TEST_F(PartDownloadSlotsTest, SpeedAbove2GiBPerSecondIsKeptWhole) {
    const int64_t size = 6LL << 30;
    TPartDownloadSlot& slot = NewSlot(0, size - 1);
    slot.Start(&Http);
    Fake(slot)->Answer(size);
    slot.FStartTime = Now() - 2.0 / SecsPerDay;
    Fake(slot)->Data(size);
    Services.Loop->Run();
    EXPECT_EQ(slot.FStatus, StatusDone);
    EXPECT_EQ(slot.FAverageSpeed, 3LL << 30);
}

// An end byte of 0 leaves the part open. The announced size 5000 sets the end to 4999, the last
// byte, on both the slot and the fake.
TEST_F(PartDownloadSlotsTest, OpenPartTakesItsEndFromTheAnnouncedSize) {
    TPartDownloadSlot& slot = NewSlot(0, 0);
    slot.Start(&Http);
    Fake(slot)->Answer(5000);
    EXPECT_EQ(slot.FRemoteSize, 5000);
    EXPECT_EQ(slot.FEndByte, 4999);
    EXPECT_EQ(Fake(slot)->FEndB, 4999);
}

// Unlike the https case, SetErrorState reports pdsError at once, without running the loop.
TEST_F(PartDownloadSlotsTest, RefusedLoginFailsThePartAndItsMirror) {
    TPartDownloadSlot& slot = NewSlot(0, 99);
    slot.Start(&Http);
    slot.SetErrorState(fmeCouldntLogin);
    EXPECT_EQ(Http.FError, fmeCouldntLogin);
    EXPECT_EQ(slot.FStatus, StatusCouldntLogin);
    EXPECT_EQ(Changes, std::vector<TPartDownloaderState>{pdsError});
}

// Size returns -1 once the part file is gone.
TEST_F(PartDownloadSlotsTest, AbortWithoutDownloaderDeletesThePartFile) {
    TPartDownloadSlot& slot = NewSlot(0, 99);
    Services.Files->Lengths[TMemoryPartFiles::Key(slot.FPartFileName)] = 10;
    slot.Abort();
    EXPECT_EQ(Services.Files->Size(slot.FPartFileName), -1);
}

// The range 100..199 holds 100 bytes, so of 150 bytes received only 100 count, and resizing cuts
// the file back to 100.
TEST_F(PartDownloadSlotsTest, ResizeCutsBytesPastThePartsEnd) {
    TPartDownloadSlot& slot = NewSlot(100, 199);
    slot.Start(&Http);
    Fake(slot)->Answer(1000);
    Fake(slot)->Data(150);
    EXPECT_EQ(slot.TransferCount(), 100);
    slot.ResizePartFile();
    EXPECT_EQ(Services.Files->Size(slot.FPartFileName), 100);
}

// DeleteSlot hands the slot to FFinished rather than freeing it, so the pointer stays valid.
TEST_F(PartDownloadSlotsTest, DeletedSlotMovesToTheFinishedList) {
    NewSlot(0, 99);
    NewSlot(100, 199);
    TPartDownloadSlot* second = Slots.GetSlot(1);
    Slots.DeleteSlot(1);
    EXPECT_EQ(Slots.NumberOfSlots(), 1);
    ASSERT_EQ(Slots.FFinished.size(), 1u);
    EXPECT_EQ(Slots.FFinished[0].get(), second);
}

} // namespace

namespace {

// The slot's update timer: made stopped, started by nobody here; while it runs each tick
// reports the slot, and the part's end, its failure, its abort and the slot's removal stop it.
TEST_F(PartDownloadSlotsTest, TheUpdateTimerReportsEachTickUntilThePartStops) {
    // Each row ends the part in a different way, and the timer must be stopped afterwards in every
    // case.
    const struct {
        const char* Name;
        std::function<void(TPartDownloadSlot&, TFakePartDownloader&, TPartDownloadSlots&)> Stop;
    } rows[] = {
        {"complete",
         [](TPartDownloadSlot&, TFakePartDownloader& part, TPartDownloadSlots&) {
             part.Data(100);
             part.End();
         }},
        {"failed",
         [](TPartDownloadSlot&, TFakePartDownloader& part, TPartDownloadSlots&) { part.End(6); }},
        {"aborted",
         [](TPartDownloadSlot& slot, TFakePartDownloader&, TPartDownloadSlots&) { slot.Abort(); }},
        {"deleted", [](TPartDownloadSlot&, TFakePartDownloader&,
                       TPartDownloadSlots& slots) { slots.DeleteSlot(0); }},
    };
    // A fresh TPartDownloadSlots per row makes DeleteSlot(0) remove this row's slot. The slot
    // reference stays usable after that because the slot moves to FFinished.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TPartDownloadSlots slots;
        TPartDownloadSlot& slot = *slots.NewSlot();
        slot.SetPartDownloaderEndByte(99);
        slot.FPartFileName = "C:\\P\\BASE.0";
        ASSERT_NE(slot.FTimer, nullptr);
        EXPECT_FALSE(slot.FTimer->Running()) << "made stopped";
        slot.Start(&Http);
        EXPECT_FALSE(slot.FTimer->Running()) << "Start leaves it stopped";
        int updates = 0;
        slot.FOnUpdate = [&](TPartDownloadSlot* Sender) {
            EXPECT_EQ(Sender, &slot);
            ++updates;
        };
        // The test starts the timer itself; each FireTimers call fires it once, giving two
        // updates.
        slot.FTimer->Start(TPartDownloadSlot::UpdateIntervalMs);
        Services.Loop->FireTimers();
        Services.Loop->FireTimers();
        EXPECT_EQ(updates, 2);
        TFakePartDownloader* part = Fake(slot);
        ASSERT_NE(part, nullptr);
        // Connect and Answer take the fake into a transfer with a 100-byte size before it is
        // stopped.
        part->Connect();
        part->Answer(100);
        row.Stop(slot, *part, slots);
        // Runs any events the stop queued before the timer is checked.
        Services.Loop->Run();
        EXPECT_FALSE(slot.FTimer->Running());
        // A further firing must add no update.
        Services.Loop->FireTimers();
        EXPECT_EQ(updates, 2);
    }
}

// With no part downloader, a tick reports nothing and stops the timer.
TEST_F(PartDownloadSlotsTest, ATickWithoutAPartDownloaderStopsTheTimer) {
    TPartDownloadSlot& slot = NewSlot(0, 99);
    int updates = 0;
    slot.FOnUpdate = [&](TPartDownloadSlot*) { ++updates; };
    slot.FTimer->Start(TPartDownloadSlot::UpdateIntervalMs);
    Services.Loop->FireTimers();
    EXPECT_EQ(updates, 0);
    EXPECT_FALSE(slot.FTimer->Running());
}

} // namespace
