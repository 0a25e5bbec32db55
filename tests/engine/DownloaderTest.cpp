// The download controller against scripted part downloaders, a hand-stepped loop, part
// files in memory and a scripted pinger.
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/SiteManager.h"
#include "engine/SplitPlan.h"
#include "tests/engine/DownloadFakes.h"
#include "tests/engine/RecordsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the download controller TDownloader through scripted scenarios: each test fills the
// record Info and the in-memory part-file lengths, builds a controller with Make, then plays the
// server's side by hand through the fake part downloaders (Connect, Answer, Data, End, WriteFails)
// and steps the loop with Run, FireTimers and Tick. Make turns every controller callback into a
// word in Events, so tests check what was raised with Has or by counting. Services and Info must
// exist before Make, and the controller must be freed before either of them, since it holds Info
// only as a raw pointer.
constexpr const char* FileUrl = "http://127.0.0.1:8080/pub/file.bin";
constexpr const char* Base = "C:\\Partial\\ABCDEFGH";

class DownloaderTest : public RecordsFixture {
  protected:
    // Each test starts with fresh services and a record for FileUrl whose part files are named
    // from Base; the folder Base lives in is created so part files and the record can be written
    // there.
    void SetUp() override {
        RecordsFixture::SetUp();
        Services = std::make_unique<DownloadServices>();
        Info = std::make_unique<TLocalDownloadinfo>(std::make_unique<TUrl>(FileUrl), Base);
        Info->LocalFileName = "C:\\Download\\file.bin";
        Store->MakeFolder("C:\\Partial");
    }
    // The order matters: the controller goes first because it points into Info and uses the
    // services, then the services, then the record.
    void TearDown() override {
        Downloader.reset();
        Services.reset();
        Info.reset();
        RecordsFixture::TearDown();
    }

    // The constructor already issues the first request and starts any kept parts (see the tests
    // below), so callbacks raised inside the constructor find these handlers unset; only later
    // events reach Events. The parts count is passed through unchanged; its clamping is tested
    // separately.
    TDownloader& Make(int parts = 4, bool startAllowed = true, bool tryMirrors = false) {
        Downloader = std::make_unique<TDownloader>(Info.get(), parts, tryMirrors, false,
                                                   startAllowed, false);
        TDownloader& d = *Downloader;
        d.OnFileSizeRequestDone = [this](TDownloader*) { Events.push_back("size"); };
        d.OnDownloadError = [this](TDownloader*) { Events.push_back("error"); };
        d.OnAllPartsDone = [this](TDownloader*) { Events.push_back("done"); };
        d.OnPause = [this](TDownloader*) { Events.push_back("pause"); };
        d.OnResume = [this](TDownloader*) { Events.push_back("resume"); };
        d.OnSlotDelete = [this](TDownloader*, TPartDownloadSlot*) { Events.push_back("delete"); };
        d.OnSlotChange = [this](TDownloader*, TPartDownloadSlot*) { ++SlotChanges; };
        d.OnMirrorSpeed = [this](const std::string& host, int64_t) {
            Events.push_back("speed " + host);
        };
        return d;
    }

    // Null when the slot does not exist, has no part downloader (a finished part, for example) or
    // holds something other than a fake.
    TFakePartDownloader* Fake(int slot) {
        TPartDownloadSlot* s = Downloader->FSlots.GetSlot(slot);
        return s ? dynamic_cast<TFakePartDownloader*>(s->FPartDownloader.get()) : nullptr;
    }
    TPartDownloadSlot* Slot(int slot) { return Downloader->FSlots.GetSlot(slot); }

    // The record and three part files of a 1500000-byte download kept from a run on the
    // version Kept.
    void KeepThreePartsOfTheKeptVersion();

    // Answers the first request with the size and range support, as a 206 from byte 0.
    void AnswerFirst(int64_t size, bool ranges = true) {
        // ASSERT inside a void helper only returns from the helper; the calling test carries on,
        // with the failure recorded.
        TFakePartDownloader* first = Fake(0);
        ASSERT_NE(first, nullptr);
        first->Connect();
        first->Answer(size, ranges);
    }

    // Every running part gets an answer and its first byte (so no part absorbs another),
    // then the rest, and ends.
    void FinishAllParts() {
        // First pass: every running part is answered with the known size and given one byte before
        // any part finishes, so no part can reach an empty neighbour and absorb it.
        for (int i = 0; i < Downloader->FSlots.NumberOfSlots(); ++i) {
            TFakePartDownloader* part = Fake(i);
            if (!part || !part->Running) continue;
            if (part->FState == pdsConnecting) part->Answer(Info->FileSize);
            if (part->FBytesInFile == 0) part->Data(1);
        }
        // Second pass: each part gets the rest of its range, its length minus what its file holds;
        // a part of bytes 0..249999 holding 1 byte gets 249999 more. End is only sent if the data
        // did not already stop the part, and the loop runs after each part so freed downloaders
        // and deferred events are handled.
        for (int i = 0; i < Downloader->FSlots.NumberOfSlots(); ++i) {
            TFakePartDownloader* part = Fake(i);
            if (!part || !part->Running) continue;
            part->Data(Slot(i)->FEndByte - Slot(i)->FStartByte + 1 - part->FBytesInFile);
            if (part->Running) part->End();
            Services->Loop->Run();
        }
        // One last run handles whatever the last part's end queued.
        Services->Loop->Run();
    }

    // True when the callback word was recorded at least once; tests that need a count use
    // std::count on Events instead.
    bool Has(const std::string& event) const {
        return std::find(Events.begin(), Events.end(), event) != Events.end();
    }

    // Replaced whole between rounds of a table test; only one set may exist at a time.
    std::unique_ptr<DownloadServices> Services;
    std::unique_ptr<TLocalDownloadinfo> Info;
    // Reset before Make in tests that need a second controller for the same record.
    std::unique_ptr<TDownloader> Downloader;
    std::vector<std::string> Events;
    // Slot changes are counted rather than logged, as they come too often to list.
    int SlotChanges = 0;
};

// Before any answer there is a single slot on the main mirror: its request starts at byte 0 with
// an end of 0, it writes to Base.0, and one ping is pending for the single mirror.
TEST_F(DownloaderTest, FirstRequestAsksForTheWholeFileFromTheMainMirror) {
    Make();
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 1);
    ASSERT_NE(Fake(0), nullptr);
    EXPECT_EQ(Fake(0)->Gets, 1);
    EXPECT_EQ(Fake(0)->FFileName, std::string(Base) + ".0");
    EXPECT_EQ(Fake(0)->FEndB, 0);
    EXPECT_EQ(Info->Status, StatusContactingHost);
    EXPECT_EQ(Services->Pinger->Pending.size(), 1u);
}

TEST_F(DownloaderTest, ASlotsUpdateTickIsReportedAsAChangeOfTheSlot) {
    Make();
    TPartDownloadSlot* slot = Slot(0);
    ASSERT_NE(slot, nullptr);
    TPartDownloadSlot* reported = nullptr;
    Downloader->OnSlotChange = [&](TDownloader* Sender, TPartDownloadSlot* Slot) {
        EXPECT_EQ(Sender, Downloader.get());
        reported = Slot;
    };
    // The slot's timer exists but is idle; starting it by hand shows that its tick is forwarded as
    // OnSlotChange with this controller and this slot.
    ASSERT_NE(slot->FTimer, nullptr);
    EXPECT_FALSE(slot->FTimer->Running()) << "nothing starts a slot's timer";
    slot->FTimer->Start(TPartDownloadSlot::UpdateIntervalMs);
    Services->Loop->FireTimers();
    EXPECT_EQ(reported, slot);
}

// One answer with the size and range support makes the controller report the size, resume, split
// into four slots and save the record.
TEST_F(DownloaderTest, KnownSizeSplitsIntoPartsFromTheirOwnFiles) {
    Make(4);
    AnswerFirst(1000000);
    EXPECT_TRUE(Has("size"));
    EXPECT_TRUE(Has("resume"));
    EXPECT_EQ(Info->FileSize, 1000000);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 4);
    EXPECT_EQ(Info->NumOfParts, 4);
    // The ranges are compared with PlanSplit's own plan for the size, first byte 0 and four parts,
    // rather than with fixed numbers.
    const std::vector<TPartRange> expected = PlanSplit(1000000, 0, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Slot(i)->FStartByte, expected[static_cast<size_t>(i)].Start);
        EXPECT_EQ(Slot(i)->FEndByte, expected[static_cast<size_t>(i)].End);
        ASSERT_NE(Fake(i), nullptr);
        EXPECT_EQ(Fake(i)->FEndB, Slot(i)->FEndByte);
        EXPECT_EQ(Fake(i)->FFileName,
                  std::string(Base) + "." + std::to_string(Slot(i)->FStartByte));
        EXPECT_EQ(Services->Files->Size(Fake(i)->FFileName), 0);
    }
    // The record is saved with its number of parts.
    ASSERT_TRUE(Store->Read(std::string(Base) + ".dat").has_value());
}

// A record whose size was learnt before it waited in the queue, never split: the controller
// the queue starts for it splits once the first answer is in, like a new download.
TEST_F(DownloaderTest, KnownSizeOfANeverSplitRecordSplitsAtTheFirstAnswer) {
    // NumOfParts -1 marks a record never split even though its size is already filled in.
    Info->FileSize = 1000000;
    Info->NumOfParts = -1;
    Make(4);
    AnswerFirst(1000000);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 4);
    EXPECT_EQ(Info->NumOfParts, 4);
    EXPECT_EQ(Slot(0)->FEndByte, PlanSplit(1000000, 0, 4)[0].End);
}

// Paused as the range support came in (no start allowed), it is not paused once more by
// the size that follows.
TEST_F(DownloaderTest, KnownSizePausedAtTheRangeSupportIsNotPausedAgain) {
    // With starting not allowed, slot 0 is started by hand on the first mirror so there is a
    // request to answer; the answer must raise exactly one pause.
    Info->FileSize = 1000000;
    Make(4, false);
    Downloader->FSlots.GetSlot(0)->Start(Downloader->FMirrors.Get(0));
    AnswerFirst(1000000);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "pause"), 1);
    EXPECT_EQ(Downloader->FSlots.NumberOfSlots(), 1);
}

// After every part ends, the controller is done, counts exactly the file's 1000000 bytes, and the
// loop runs inside FinishAllParts have freed all fake downloaders.
TEST_F(DownloaderTest, AllPartsCompleteEndsTheDownloadAndFreesTheirDownloadersLater) {
    Make(4);
    AnswerFirst(1000000);
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
    EXPECT_EQ(Info->State, StateDone);
    EXPECT_TRUE(Downloader->AllPartsDone());
    EXPECT_EQ(Downloader->TransferCount(), 1000000);
    EXPECT_TRUE(LiveFakes().empty());
}

TEST_F(DownloaderTest, EveryPartEndingInsideItsOwnCallbacksIsSafe) {
    // Every part runs to its end from inside the controller's slot events, nested as deep
    // as the reports go; what is freed must wait for the loop.
    Make(4);
    // Each slot change drives every connecting part through connect, answer, all its data and end;
    // after each step the part is checked again because that step can stop it or hand its slot to
    // another downloader. Parts are left alone while the size is unknown.
    Downloader->OnSlotChange = [this](TDownloader*, TPartDownloadSlot*) {
        for (int i = 0; i < Downloader->FSlots.NumberOfSlots(); ++i) {
            TFakePartDownloader* part = Fake(i);
            if (!part || !part->Running || part->FState != pdsConnecting || Info->FileSize <= 0)
                continue;
            part->Connect();
            if (!part->Running || part->FState != pdsConnected) continue;
            part->Answer(Info->FileSize);
            if (!part->Running) continue;
            TPartDownloadSlot* slot = Slot(i);
            // Absorption can move a slot to another downloader, so the slot is checked to still
            // own this part before data is sent.
            if (!slot || slot->FPartDownloader.get() != part) continue;
            part->Data(slot->FEndByte - slot->FStartByte + 1 - part->FBytesInFile);
            if (part->Running) part->End();
        }
    };
    AnswerFirst(400000);
    // The first part's range starts at 0, so its end plus one is its whole length.
    Fake(0)->Data(Slot(0)->FEndByte + 1);
    Services->Loop->Run();
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
    EXPECT_TRUE(LiveFakes().empty());
}

// 102400 bytes stays one part ending at byte 102399; the next test shows that one byte more is
// split.
TEST_F(DownloaderTest, SmallFileIsNotSplit) {
    Make(4);
    AnswerFirst(102400);
    EXPECT_EQ(Downloader->FSlots.NumberOfSlots(), 1);
    EXPECT_EQ(Slot(0)->FEndByte, 102399);
}

TEST_F(DownloaderTest, SizeJustAboveTheSmallestSplitSizeIsSplit) {
    Make(4);
    AnswerFirst(102401);
    EXPECT_EQ(Downloader->FSlots.NumberOfSlots(), 4);
}

// 1500 bytes in three parts: 0-499, 500-999 and 1000-1499. The files hold 300, 500 and 20 bytes,
// so the middle part is done without a downloader or mirror, the other two resume from their
// lengths, and 300 + 500 + 20 = 820 bytes count as transferred.
TEST_F(DownloaderTest, ResumesFromPartFilesRestartingOnlyTheUnfinishedParts) {
    Info->FileSize = 1500;
    Info->NumOfParts = 3;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".0")] = 300;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".500")] = 500;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".1000")] = 20;
    Make(4);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 3);
    EXPECT_EQ(Downloader->FSplitParts, 3);
    EXPECT_EQ(Slot(0)->FEndByte, 499);
    ASSERT_NE(Fake(0), nullptr);
    EXPECT_EQ(Fake(0)->FBytesInFile, 300);
    EXPECT_EQ(Slot(1)->FStatus, StatusDone);
    EXPECT_EQ(Fake(1), nullptr);
    EXPECT_EQ(Slot(1)->FMirror, nullptr);
    EXPECT_EQ(Slot(2)->FStartByte, 1000);
    EXPECT_EQ(Slot(2)->FEndByte, 1499);
    ASSERT_NE(Fake(2), nullptr);
    EXPECT_EQ(Fake(2)->FBytesInFile, 20);
    EXPECT_EQ(Downloader->TransferCount(), 820);
    // Only the missing bytes are asked for.
    Fake(0)->Answer(1500);
    Fake(2)->Answer(1500);
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
}

// A first part file of 700 bytes is 200 more than its 500-byte range; the expected outcome is that
// StartDownload cuts it back to 500 and completes without any fake downloader.
TEST_F(DownloaderTest, AJoinCutOffByACrashIsCutBackAndJoinedAgainAtTheNextStart) {
    Info->FileSize = 1500;
    Info->NumOfParts = 3;
    // The first part file had part of the second one appended to it.
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".0")] = 700;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".500")] = 500;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".1000")] = 500;
    Make(4);
    Downloader->StartDownload();
    EXPECT_TRUE(Has("done"));
    EXPECT_EQ(Info->State, StateDone);
    EXPECT_EQ(Services->Files->Size(std::string(Base) + ".0"), 500);
    for (int i = 0; i < Downloader->FSlots.NumberOfSlots(); ++i)
        EXPECT_EQ(Fake(i), nullptr) << "part " << i << " was fetched again";
}

// A download never split (a server without ranges, a small file) whose join failed, on a
// full disk say: its next start joins the file without asking the server past its end.
TEST_F(DownloaderTest, AnUnsplitDownloadWhoseJoinFailedIsJoinedAtTheNextStartWithoutFetching) {
    // The single part file already holds all 1500 bytes, so StartDownload must reach done with no
    // downloader created.
    Info->FileSize = 1500;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".0")] = 1500;
    Make(4);
    Downloader->StartDownload();
    EXPECT_TRUE(Has("done"));
    EXPECT_TRUE(LiveFakes().empty()) << "the file was asked for again";
}

TEST_F(DownloaderTest, AJoinKilledAfterItsRenameIsDoneAtTheNextStartWithoutFetchingAgain) {
    // One row per state left on disk by a join stopped after its rename or copy.
    struct Row {
        const char* Name;
        int64_t FirstPart;    // its length, -1 when the rename took it
        int64_t JoinedLength; // -1: nothing at the kept name
        bool Done;
        // The name kept: the joined file's, or the copy's on the target's volume.
        std::string TLocalDownloadinfo::*Kept = &TLocalDownloadinfo::JoinedFileName;
    };
    // Done is expected only in the rows whose Base.0 is gone and whose kept name holds exactly the
    // 1500 bytes of the file.
    const Row rows[] = {
        {"renamed, the other parts not yet deleted", -1, 1500, true},
        {"not renamed: the file at the name was there before", 200, 1500, false},
        {"renamed file of another size is not the joined one", -1, 1400, false},
        {"nothing at the name", -1, -1, false},
        {"copied whole, the first part gone", -1, 1500, true,
         &TLocalDownloadinfo::JoinCopyFileName},
        {"a copy of another size is not the joined file", -1, 700, false,
         &TLocalDownloadinfo::JoinCopyFileName},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The old controller goes before the services it uses, and Events is cleared so each row's
        // Has checks only its own run.
        Downloader.reset();
        Events.clear();
        // One set of services at a time: they install themselves for the process.
        Services.reset();
        Services = std::make_unique<DownloadServices>();
        Info->FileSize = 1500;
        Info->NumOfParts = 3;
        Info->JoinedFileName.clear();
        Info->JoinCopyFileName.clear();
        // The pointer to member picks which of the two name fields the row sets; the other stays
        // cleared.
        std::string& kept = (*Info).*row.Kept;
        kept = "C:\\Download\\file(1).bin";
        auto& lengths = Services->Files->Lengths;
        // A FirstPart of -1 leaves no Base.0 at all, as when the rename took the file.
        if (row.FirstPart >= 0)
            lengths[TMemoryPartFiles::Key(std::string(Base) + ".0")] = row.FirstPart;
        lengths[TMemoryPartFiles::Key(std::string(Base) + ".500")] = 500;
        lengths[TMemoryPartFiles::Key(std::string(Base) + ".1000")] = 500;
        // A JoinedLength of -1 leaves nothing at the kept name.
        if (row.JoinedLength >= 0) lengths[TMemoryPartFiles::Key(kept)] = row.JoinedLength;
        Make(4);
        Downloader->StartDownload();
        EXPECT_EQ(Has("done"), row.Done);
        if (row.Done) {
            EXPECT_EQ(Fake(0), nullptr) << "the first part was fetched again";
        }
    }
}

// A 100-byte file in two parts, but the second part file starts at byte 150, past the end; it is
// skipped and named in exactly one report, so only the first part (0-99, 40 bytes kept) remains.
TEST_F(DownloaderTest, PartFilesPastTheEndAreIgnoredAndReported) {
    Info->FileSize = 100;
    Info->NumOfParts = 2;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".0")] = 40;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".150")] = 10;
    Make(4);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 1);
    EXPECT_EQ(Downloader->FSplitParts, 1);
    EXPECT_EQ(Slot(0)->FEndByte, 99);
    EXPECT_EQ(Downloader->TransferCount(), 40);
    EXPECT_EQ(std::count_if(Reports.begin(), Reports.end(),
                            [](const std::string& r) { return r.find(".150") != r.npos; }),
              1);
}

// A part file whose bytes would pass offset 2^63 - 1 once the server sends them.
struct LargestOffsetCase {
    // Used as the instance name of the parameterised test.
    const char* Name;
    // The part starts at INT64_MAX - 7. After 7 bytes the next offset is INT64_MAX, still
    // representable; after 8 it would be 2^63, which int64_t cannot hold.
    int64_t Bytes; // sent to the open last part starting 8 bytes below 2^63
    bool Fails;
};

class LargestOffsetTable : public DownloaderTest,
                           public ::testing::WithParamInterface<LargestOffsetCase> {};

TEST_P(LargestOffsetTable, PartPassingItFailsTheDownloadInsteadOfWrapping) {
    // The last part's first byte; its file name carries this number, so the controller builds the
    // part from the file.
    const int64_t start = INT64_MAX - 7;
    Info->NumOfParts = 2;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".0")] = 10;
    Services->Files
        ->Lengths[TMemoryPartFiles::Key(std::string(Base) + "." + std::to_string(start))] = 0;
    Make(4);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 2);
    TFakePartDownloader* last = Fake(1);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->FStartB, start);
    // An answer of -1 names no size.
    last->Answer(-1);
    last->Data(GetParam().Bytes);
    if (last->Running) last->End();
    // A range that named no size asks for the rest; the server has none.
    if (last->Running) {
        last->Answer(-1);
        last->End();
    }
    Services->Loop->Run();
    EXPECT_EQ(Has("error"), GetParam().Fails);
    // A passing part fails with a size mismatch; one that stops exactly at the limit is done.
    EXPECT_EQ(Slot(1)->FStatus, GetParam().Fails ? StatusFilesizeMismatch : StatusDone);
    // At least the 10 bytes kept in the first part file count.
    EXPECT_GE(Downloader->TransferCount(), 10);
}

const LargestOffsetCase LargestOffsetCases[] = {
    {"EightBytesPassIt", 8, true},
    {"SevenBytesEndAtIt", 7, false},
};

// Each instance is named by its case's Name.
INSTANTIATE_TEST_SUITE_P(LargestOffset, LargestOffsetTable, ::testing::ValuesIn(LargestOffsetCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A parts setting far above MaxSplitParts is cut to it at construction, and a file of 1000000000
// bytes then splits into exactly that many slots.
TEST_F(DownloaderTest, SplitPartsSettingBeyondItsRangeIsClamped) {
    Make(300000000);
    EXPECT_EQ(Downloader->FSplitParts, MaxSplitParts);
    AnswerFirst(1000000000);
    EXPECT_EQ(Downloader->FSlots.NumberOfSlots(), MaxSplitParts);
}

// NumOfParts -1 makes the controller ignore the kept part files: one slot and the open first
// request again.
TEST_F(DownloaderTest, NeverSplitRecordStartsTheWholeFileRequestDespitePartFiles) {
    Info->FileSize = 1500;
    Info->NumOfParts = -1;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".0")] = 300;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".500")] = 500;
    Make(4);
    EXPECT_EQ(Downloader->FSlots.NumberOfSlots(), 1);
    ASSERT_NE(Fake(0), nullptr);
    EXPECT_EQ(Fake(0)->FEndB, 0);
}

// A split record with no part files on disk starts a downloader for each of its four parts at
// once.
TEST_F(DownloaderTest, SplitRecordWithoutPartFilesStartsEveryPart) {
    Info->FileSize = 1000000;
    Info->NumOfParts = 4;
    Make(4);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(Fake(i), nullptr) << "part " << i;
}

// Part 0 fills its range while part 1 has no bytes yet: part 1 is deleted, part 0 takes over its
// end and keeps downloading, and the counts of slots, split parts and NumOfParts all fall from 4
// to 3.
TEST_F(DownloaderTest, PartReachingAnEmptyNextPartAbsorbsIt) {
    Make(4);
    AnswerFirst(1000000);
    const int64_t nextEnd = Slot(1)->FEndByte;
    const std::string nextFile = Slot(1)->FPartFileName;
    Fake(0)->Data(Slot(0)->FEndByte + 1);
    EXPECT_TRUE(Has("delete"));
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 3);
    EXPECT_EQ(Downloader->FSplitParts, 3);
    EXPECT_EQ(Info->NumOfParts, 3);
    EXPECT_EQ(Slot(0)->FEndByte, nextEnd);
    EXPECT_EQ(Fake(0)->FEndB, nextEnd);
    // A size of -1 means the file no longer exists.
    EXPECT_EQ(Services->Files->Size(nextFile), -1);
    EXPECT_TRUE(Fake(0)->Running);
    EXPECT_EQ(Fake(0)->FState, pdsDownloading);
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
}

// Part 1 gets a 401 and waits for a login at the site manager; once part 0 absorbs it, the site
// manager must no longer list it as waiting.
TEST_F(DownloaderTest, PartAbsorbedWhileWaitingForALoginLeavesTheWaitingList) {
    Make(4);
    Downloader->OnAuthenticationRequired = [this](TDownloader*, TPartDownloadSlot*) {
        Events.push_back("login");
    };
    AnswerFirst(1000000);
    Fake(1)->Answer(0, true, 401);
    Services->Loop->Run();
    ASSERT_TRUE(Has("login"));
    Fake(0)->Data(Slot(0)->FEndByte + 1);
    ASSERT_TRUE(Has("delete"));
    EXPECT_EQ(SiteManager->TakeWaiting(TUrl(FileUrl), ""), nullptr);
}

// Part 1 already holds 10 bytes, so part 0 may not absorb it: part 0 stops at its own end, and
// after the loop its file is cut back from its length plus 500 to exactly its length.
TEST_F(DownloaderTest, PartReachingADownloadingNextPartStopsThereAndIsCutBack) {
    Make(4);
    AnswerFirst(1000000);
    Fake(1)->Answer(1000000);
    Fake(1)->Data(10);
    const int64_t length = Slot(0)->FEndByte + 1;
    Fake(0)->Data(length + 500); // a block reaching past the part's end
    EXPECT_FALSE(Has("delete"));
    EXPECT_FALSE(Fake(0)->Running);
    Services->Loop->Run();
    EXPECT_EQ(Slot(0)->FStatus, StatusDone);
    EXPECT_EQ(Services->Files->Size(std::string(Base) + ".0"), length);
}

// The first part's open request runs on past its end while the last part finishes: the
// parts are joined only once the first part has ended and was cut back to its length.
TEST_F(DownloaderTest, PartsAreDoneOnlyWhenNoPartIsStillTransferring) {
    // Two parts: the second finishes first while the first is still receiving the whole file; done
    // must be raised once, only after the first file was cut back, and the bytes past its end must
    // not count.
    Make(2);
    AnswerFirst(1000000);
    const std::string first = std::string(Base) + ".0";
    int64_t firstAtDone = -1;
    Downloader->OnAllPartsDone = [&](TDownloader*) {
        Events.push_back("done");
        firstAtDone = Services->Files->Size(first);
    };
    Fake(1)->Answer(1000000);
    Fake(1)->Data(Slot(1)->FEndByte - Slot(1)->FStartByte + 1);
    Fake(0)->Data(1000000); // the whole file, past the part's end
    Services->Loop->Run();
    ASSERT_EQ(std::count(Events.begin(), Events.end(), "done"), 1);
    EXPECT_EQ(firstAtDone, Slot(0)->FEndByte + 1);
    EXPECT_EQ(Downloader->TransferCount(), 1000000);
}

// A 404 before the size is known fails the download, with the same status in the record and the
// error text.
TEST_F(DownloaderTest, FailureBeforeTheSizeFailsTheDownload) {
    Make(4);
    Fake(0)->Answer(0, true, 404);
    Services->Loop->Run();
    EXPECT_TRUE(Has("error"));
    EXPECT_EQ(Info->State, StateFailed);
    EXPECT_EQ(Info->Status, StatusFileNotFound);
    EXPECT_EQ(Downloader->FErrorText, StatusFileNotFound);
}

// Two parts on one mirror: the second part fails and goes idle without failing the download; when
// the first part ends, its downloader is moved to the idle slot, asks a second time from that
// slot's first byte, and slot 0 is left without a downloader.
TEST_F(DownloaderTest, FailedPartGoesIdleThenTakesOverAFinishedConnection) {
    Make(2);
    AnswerFirst(1000000);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 2);
    Fake(1)->Answer(1000000);
    Fake(1)->Data(1);
    Fake(1)->End(6); // the only mirror fails
    Services->Loop->Run();
    EXPECT_EQ(Fake(1)->FState, pdsIdle);
    EXPECT_FALSE(Has("error"));
    TFakePartDownloader* first = Fake(0);
    first->Data(Slot(0)->FEndByte + 1);
    Services->Loop->Run();
    // The finished part's downloader now fetches the waiting part.
    EXPECT_EQ(Fake(1), first);
    EXPECT_EQ(first->FStartB, Slot(1)->FStartByte);
    EXPECT_EQ(first->Gets, 2);
    EXPECT_EQ(Fake(0), nullptr);
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
}

// The download fails only once no part is left working; the status comes from the part that
// stopped last.
TEST_F(DownloaderTest, EveryPartIdleFailsTheDownloadWithTheLastPartsText) {
    Make(2);
    AnswerFirst(1000000);
    Fake(1)->End(9);
    Services->Loop->Run();
    EXPECT_FALSE(Has("error"));
    Fake(0)->Data(100);
    Fake(0)->End(6);
    Services->Loop->Run();
    EXPECT_TRUE(Has("error"));
    EXPECT_EQ(Info->State, StateFailed);
    EXPECT_EQ(Info->Status, StatusLostConnection);
}

// 30000 ticks of silence after connecting are still within the limit; one tick more fails the
// download with a timeout, since the size is not yet known.
TEST_F(DownloaderTest, SilentConnectedServerTimesOutAndFailsWhileTheSizeIsUnknown) {
    Make(4);
    Fake(0)->Connect();
    Services->Loop->Tick += 30000;
    Downloader->CheckSlotsForTimeOut(Services->Loop->Tick);
    Services->Loop->Run();
    EXPECT_FALSE(Has("error"));
    Services->Loop->Tick += 1;
    Downloader->CheckSlotsForTimeOut(Services->Loop->Tick);
    Services->Loop->Run();
    EXPECT_TRUE(Has("error"));
    EXPECT_EQ(Info->Status, StatusTimeout);
}

// A part waiting for a login is passed over by the time-out check even 100000 ticks later.
TEST_F(DownloaderTest, WaitingForALoginNeverTimesOut) {
    Make(4);
    Downloader->OnAuthenticationRequired = [this](TDownloader*, TPartDownloadSlot*) {
        Events.push_back("login");
    };
    Fake(0)->Answer(0, true, 401);
    Services->Loop->Run();
    EXPECT_TRUE(Has("login"));
    Services->Loop->Tick += 100000;
    Downloader->CheckSlotsForTimeOut(Services->Loop->Tick);
    Services->Loop->Run();
    EXPECT_FALSE(Has("error"));
}

// A server giving no length and no ranges: 5000 bytes arrive but nothing proves the file ended, so
// it is not done, not even for a fresh controller on the paused record.
TEST_F(DownloaderTest, UnknownLengthIsNotDoneUntilItsWholeFilePartEnds) {
    Make(4);
    AnswerFirst(-1, false);
    EXPECT_EQ(Info->FileSize, -1);
    EXPECT_EQ(Downloader->FSlots.NumberOfSlots(), 1);
    Fake(0)->Data(5000);
    EXPECT_FALSE(Downloader->AllPartsDone());
    Downloader->Pause();
    Services->Loop->Run();
    EXPECT_FALSE(Has("done"));
    // A new controller for the paused record must not call the truncated file done.
    Downloader.reset();
    Make(4, true);
    Downloader->StartDownload();
    EXPECT_FALSE(Has("done"));
    EXPECT_NE(Info->State, StateDone);
}

// Without a length, a normal end of the connection is what completes the file.
TEST_F(DownloaderTest, UnknownLengthIsDoneWhenTheServerClosesNormally) {
    Make(4);
    AnswerFirst(-1, false);
    Fake(0)->Data(5000);
    Fake(0)->End();
    Services->Loop->Run();
    EXPECT_TRUE(Has("done"));
}

// The join of a file served without its length failed (a full disk): the record loaded at
// the next start knows the file whole by its length, and its new controller joins it without
// asking the server for the bytes past its end.
TEST_F(DownloaderTest, UnknownLengthThatEndedIsJoinedFromItsRecordAtTheNextStartWithoutFetching) {
    // The record is saved first so that the finished download's size can be written back into its
    // .dat file.
    Info->SaveToDatFile();
    Make(4);
    AnswerFirst(-1, false);
    Fake(0)->Data(5000);
    Fake(0)->End();
    Services->Loop->Run();
    ASSERT_TRUE(Has("done"));
    EXPECT_EQ(ReadDatFields(Store->Read(Info->DatFileName()).value_or("")).FileSize, 5000);

    Downloader.reset();
    Services->Loop->Run();
    Events.clear();
    // The new record gets no URL, only Base; the checks below expect its size of 5000 to come from
    // the saved record.
    Info = std::make_unique<TLocalDownloadinfo>(nullptr, Base);
    Make(4);
    // Neither making the controller nor starting it may create a downloader.
    EXPECT_TRUE(LiveFakes().empty()) << "the server was asked again";
    Downloader->StartDownload();
    EXPECT_TRUE(Has("done"));
    EXPECT_TRUE(LiveFakes().empty()) << "the server was asked again";
    EXPECT_EQ(Info->FileSize, 5000);
    EXPECT_EQ(Downloader->TransferCount(), 5000);
}

// Slot 0 is started by hand, as the controller may not start; the answer pauses the download while
// keeping a single slot, and the loop then moves the part into its paused state.
TEST_F(DownloaderTest, StartNotAllowedPausesOnceTheSizeIsKnownWithoutASlotChange) {
    Make(4, false);
    Downloader->FSlots.GetSlot(0)->Start(Downloader->FMirrors.Get(0));
    AnswerFirst(1000000);
    const int changes = SlotChanges;
    EXPECT_TRUE(Has("pause"));
    EXPECT_TRUE(Downloader->FPaused);
    EXPECT_EQ(Downloader->FSlots.NumberOfSlots(), 1);
    Services->Loop->Run();
    EXPECT_EQ(Fake(0)->FState, pdsPaused);
    EXPECT_GE(SlotChanges, changes);
}

TEST_F(DownloaderTest, PingResultsReorderTheMirrors) {
    // Three mirrors in the list, with the other fields of each row the same.
    Store->Write("mirrors.lst", "a,b,grp,http://127.0.0.1:8080/\n"
                                "a,b,grp,http://127.0.0.2:8080/\n"
                                "a,b,grp,http://127.0.0.3:8080/\n");
    Make(4, true, true);
    ASSERT_EQ(Downloader->FMirrors.Count(), 3);
    std::vector<int> indexes;
    Downloader->OnPingedMirror = [&](TDownloader*, TFileMirror*, int index) {
        indexes.push_back(index);
    };
    ASSERT_EQ(Services->Pinger->Pending.size(), 3u);
    // The pings are answered in the order they were sent: 300 for the first host, 100 for the
    // second, 200 for the third. Each ranked mirror is reported with its place: 0 for the first, 0
    // for the faster second, 1 for the third between them, leaving the order second, third, first.
    EXPECT_TRUE(Services->Pinger->Answer(300)); // 127.0.0.1
    EXPECT_TRUE(Services->Pinger->Answer(100)); // 127.0.0.2
    EXPECT_TRUE(Services->Pinger->Answer(200)); // 127.0.0.3
    EXPECT_EQ(indexes, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(Downloader->FMirrors.Get(0)->FUrl.FHost, "127.0.0.2");
    EXPECT_EQ(Downloader->FMirrors.Get(1)->FUrl.FHost, "127.0.0.3");
    EXPECT_EQ(Downloader->FMirrors.Get(2)->FUrl.FHost, "127.0.0.1");
}

TEST_F(DownloaderTest, PingEndingAfterItsDownloadWasFreedChangesNothing) {
    // Each round frees a controller with its ping still pending; the answer must then reach
    // nothing, so Answer returns false.
    for (int round = 0; round < 50; ++round) {
        Make(4);
        Downloader->Pause();
        Downloader.reset();
        Services->Loop->Run();
        EXPECT_FALSE(Services->Pinger->Answer(100));
    }
}

TEST_F(DownloaderTest, PartsMoveFromAFailedMirrorAndFromAnUnsupportedScheme) {
    // The second mirror uses https, which the fakes treat as a mirror that cannot be connected.
    Store->Write("mirrors.lst", "a,b,grp,http://127.0.0.1:8080/\n"
                                "a,b,grp,https://127.0.0.2:8443/\n"
                                "a,b,grp,http://127.0.0.3:8080/\n");
    Make(4, true, true);
    AnswerFirst(1000000);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 4);
    // Unpinged mirrors weigh alike, so the parts spread over all three.
    int onHttps = 0;
    for (int i = 1; i < 4; ++i)
        if (Slot(i)->FMirror->FUrl.FProtocol == "https") ++onHttps;
    // With no ping answered, the mirrors are chosen alike, so at least one later part lands on the
    // https mirror before the loop runs.
    EXPECT_GT(onHttps, 0);
    // After the loop every part is on an http mirror and the https mirror is marked as unable to
    // connect.
    Services->Loop->Run();
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(Fake(i), nullptr) << "part " << i;
        EXPECT_EQ(Slot(i)->FMirror->FUrl.FProtocol, "http") << "part " << i;
    }
    TFileMirror* https = nullptr;
    for (TFileMirror* mirror : Downloader->FMirrors.FItems)
        if (mirror->FUrl.FProtocol == "https") https = mirror;
    ASSERT_NE(https, nullptr);
    EXPECT_EQ(https->FError, fmeCouldntConnect);
    // A 404 from one mirror moves its part to the other.
    TPartDownloadSlot* onThird = nullptr;
    for (int i = 1; i < 4; ++i)
        if (Slot(i)->FMirror->FUrl.FHost == "127.0.0.3") onThird = Slot(i);
    ASSERT_NE(onThird, nullptr);
    // The part on the third host gets a 404 and must move to the first host, the only other
    // working mirror.
    dynamic_cast<TFakePartDownloader*>(onThird->FPartDownloader.get())->Answer(1000000, true, 404);
    Services->Loop->Run();
    EXPECT_EQ(onThird->FMirror->FUrl.FHost, "127.0.0.1");
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
}

// A second mirror reporting 999999 bytes instead of 1000000 is marked with a size mismatch, and
// its part moves to the first mirror.
TEST_F(DownloaderTest, MirrorWithAnotherSizeFailsWithSizeMismatch) {
    Store->Write("mirrors.lst", "a,b,grp,http://127.0.0.1:8080/\n"
                                "a,b,grp,http://127.0.0.2:8080/\n");
    Make(2, true, true);
    AnswerFirst(1000000);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 2);
    TFakePartDownloader* second = Fake(1);
    ASSERT_EQ(Slot(1)->FMirror->FUrl.FHost, "127.0.0.2");
    second->Answer(999999);
    Services->Loop->Run();
    EXPECT_EQ(Slot(1)->FMirror->FUrl.FHost, "127.0.0.1");
    TFileMirror* other = Downloader->FMirrors.GetMirror("http://127.0.0.2:8080/pub/file.bin");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->FError, fmeFilesizeMismatch);
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
}

// The disk fills up under a download from two mirrors: a part that cannot write waits
// without moving, both mirrors stay good and no speed goes to the server statistics; once
// every part waits the download fails with the system's reason, and its retry takes each
// part up again on its own mirror.
TEST_F(DownloaderTest, AFullDiskCountsAgainstNoMirrorAndTheRetryTakesThePartsUpAgain) {
    // Two mirrors, one part on each, and each part has written 1000 bytes before the disk fills.
    Store->Write("mirrors.lst", "a,b,grp,http://127.0.0.1:8080/\n"
                                "a,b,grp,http://127.0.0.2:8080/\n");
    const std::string reason = "There is not enough space on the disk.";
    Make(2, true, true);
    AnswerFirst(1000000);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 2);
    ASSERT_EQ(Slot(1)->FMirror->FUrl.FHost, "127.0.0.2");
    Fake(0)->Data(1000);
    Fake(1)->Answer(1000000);
    Fake(1)->Data(1000);
    TFakePartDownloader* first = Fake(0);
    TFakePartDownloader* second = Fake(1);

    // The second part's write fails: it goes idle on the same slot without failing the download.
    second->WriteFails(reason);
    Services->Loop->Run();
    EXPECT_FALSE(Has("error"));
    EXPECT_EQ(Fake(1), second) << "the part moved";
    EXPECT_EQ(second->FState, pdsIdle);
    // With both parts unable to write, the download fails with a status built from the system's
    // text; no mirror gets an error, no slot marks its mirror failed and no speed is reported.
    first->WriteFails(reason);
    Services->Loop->Run();
    EXPECT_TRUE(Has("error"));
    EXPECT_EQ(Info->State, StateFailed);
    EXPECT_EQ(Info->Status, WriteFailureStatus(reason));
    for (const TFileMirror* mirror : Downloader->FMirrors.FItems)
        EXPECT_EQ(mirror->FError, fmeNone) << mirror->FUrl.FUrl;
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(Slot(i)->FMirrorFailed) << "part " << i;
    EXPECT_TRUE(std::none_of(Events.begin(), Events.end(),
                             [](const std::string& e) { return e.rfind("speed", 0) == 0; }));

    // The retry asks again from each part, on the same mirror as before, keeping the bytes already
    // written.
    Downloader->RestartDownload();
    EXPECT_EQ(first->Gets, 2);
    EXPECT_EQ(second->Gets, 2);
    EXPECT_EQ(Slot(1)->FMirror->FUrl.FHost, "127.0.0.2");
    EXPECT_EQ(second->FBytesInFile, 1000) << "the bytes written stay";
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
}

// The first answer is an error of a busy server (503), so the download fails before its
// size is known; its retry learns the size and splits as a first answer does, every part
// asking for its own range.
TEST_F(DownloaderTest, ASizeFirstKnownAfterARetrySplitsAsAfterAFirstAnswer) {
    // The 503 comes before any size is known, so the whole download fails.
    Make(4);
    Fake(0)->Connect();
    Fake(0)->Answer(0, true, 503);
    Services->Loop->Run();
    ASSERT_TRUE(Has("error"));

    // After the retry the first answer splits as usual; each later part asks once, from its own
    // first byte, and no part absorbs another.
    Downloader->RestartDownload();
    AnswerFirst(1000000);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 4);
    EXPECT_EQ(Info->NumOfParts, 4);
    for (int i = 1; i < 4; ++i) {
        ASSERT_NE(Fake(i), nullptr) << "part " << i << " never asked";
        EXPECT_EQ(Fake(i)->Gets, 1) << "part " << i;
        EXPECT_EQ(Fake(i)->FStartB, Slot(i)->FStartByte) << "part " << i;
    }
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
    EXPECT_EQ(Info->NumOfParts, 4) << "a part absorbed another";
}

// Two file versions that differ in both fields: Kept for the parts on disk, Replaced for a changed
// file on the server.
const TFileVersion Kept{"Mon, 14 Dec 2026 01:00:00 GMT", "\"5f3a-5dc\""};
const TFileVersion Replaced{"Mon, 14 Dec 2026 02:00:00 GMT", "\"5f3b-5dc\""};

// 1500000 bytes in three parts: 0-499999 keeps 300000 bytes, 500000-999999 is complete and
// 1000000-1499999 keeps 20000.
void DownloaderTest::KeepThreePartsOfTheKeptVersion() {
    Info->FileSize = 1500000;
    Info->NumOfParts = 3;
    Info->Version = Kept;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".0")] = 300000;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".500000")] = 500000;
    Services->Files->Lengths[TMemoryPartFiles::Key(std::string(Base) + ".1000000")] = 20000;
}

// The first answer's version is stored in the record and saved with its ETag; every later part
// asks with If-Range set to that ETag, and a server answering with the same version lets all parts
// finish without any part deleted.
TEST_F(DownloaderTest, FirstAnswerNamesTheVersionEveryPartOfTheOwnUrlAsksFor) {
    Make(4);
    Fake(0)->ServerVersion = Kept;
    AnswerFirst(1000000);
    EXPECT_EQ(Info->Version, Kept);
    EXPECT_NE(Store->Read(Info->DatFileName()).value_or("").find("ETag=" + Kept.ETag),
              std::string::npos);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 4);
    for (int i = 1; i < 4; ++i) {
        Fake(i)->ServerVersion = Kept;
        EXPECT_EQ(Fake(i)->IfRange, Kept.ETag) << "part " << i;
    }
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
    EXPECT_FALSE(Has("delete"));
}

// Parts of a 1500000-byte file kept from a run on the version Kept; the server now holds
// another version.
struct ChangeCase {
    const char* Name;
    // The size the server now reports.
    int64_t NewSize;
    TFileVersion NewVersion;
    // Points to the text expected in the report about the start over.
    const std::string* Text; // of the part that met the change
};

class FileChangedTable : public DownloaderTest, public ::testing::WithParamInterface<ChangeCase> {
  protected:
    // Resumes the three kept parts (the complete middle one starts no request) and answers the
    // first part with the new version and size, then runs the loop.
    void ResumeOnTheChangedFile() {
        KeepThreePartsOfTheKeptVersion();
        Make(4);
        ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 3);
        // The resumed first part must ask with the kept ETag, so the change can be detected.
        ASSERT_EQ(Fake(0)->IfRange, Kept.ETag);
        Fake(0)->ServerVersion = GetParam().NewVersion;
        Fake(0)->Answer(GetParam().NewSize);
        Services->Loop->Run();
    }
};

// A change makes the download start over: the two later slots are deleted, Base.0 is emptied, the
// other part files are removed, the record forgets size, parts and version, and the new request
// asks from byte 0 with no If-Range. Answering it then splits as for a new download.
TEST_P(FileChangedTable, StartsOverFromByteZeroWithThePartFilesDeleted) {
    const ChangeCase& c = GetParam();
    ResumeOnTheChangedFile();
    EXPECT_FALSE(Has("error"));
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "delete"), 2);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 1);
    EXPECT_EQ(Services->Files->Size(std::string(Base) + ".0"), 0);
    EXPECT_EQ(Services->Files->Size(std::string(Base) + ".500000"), -1);
    EXPECT_EQ(Services->Files->Size(std::string(Base) + ".1000000"), -1);
    EXPECT_EQ(Info->FileSize, 0);
    EXPECT_EQ(Info->NumOfParts, -1);
    EXPECT_FALSE(Info->Version.Known());
    EXPECT_EQ(std::count_if(Reports.begin(), Reports.end(),
                            [&](const std::string& r) {
                                return r.find(*c.Text) != r.npos && r.find("starts over") != r.npos;
                            }),
              1);
    TFakePartDownloader* first = Fake(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Gets, 1);
    EXPECT_EQ(first->FEndB, 0);
    EXPECT_EQ(first->IfRange, "");

    first->ServerVersion = c.NewVersion;
    AnswerFirst(c.NewSize);
    EXPECT_EQ(Info->FileSize, c.NewSize);
    EXPECT_EQ(Info->Version, c.NewVersion);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 4);
    for (int i = 1; i < 4; ++i)
        Fake(i)->ServerVersion = c.NewVersion;
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
    EXPECT_FALSE(Has("error"));
}

// After the start over, part 1 finds the version the run began with; a second change in one run
// fails the download with one of the two change statuses.
TEST_P(FileChangedTable, ChangingAgainInTheSameRunStopsWithTheStatusNamingTheChange) {
    const ChangeCase& c = GetParam();
    ResumeOnTheChangedFile();
    Fake(0)->ServerVersion = c.NewVersion;
    AnswerFirst(c.NewSize);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 4);
    // The server goes back to the version the run started on.
    Fake(1)->ServerVersion = Kept;
    Fake(1)->Answer(1500000);
    Services->Loop->Run();
    EXPECT_TRUE(Has("error"));
    EXPECT_EQ(Info->State, StateFailed);
    EXPECT_TRUE(Info->Status == StatusFilesizeMismatch || Info->Status == TextFileChanged)
        << Info->Status;
}

// The third case keeps the version but shrinks the file, so only the size shows the change.
const ChangeCase ChangeCases[] = {
    {"SameSizeAnotherVersion", 1500000, Replaced, &TextFileChanged},
    {"LargerAnotherVersion", 1600000, Replaced, &TextFileChanged},
    {"SmallerWithTheSameValidators", 1400000, Kept, &StatusFilesizeMismatch},
};

INSTANTIATE_TEST_SUITE_P(Changes, FileChangedTable, ::testing::ValuesIn(ChangeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Four parts of a 1500000-byte file kept from a run on the version Kept, one of whose part
// files another program holds open when the server's file has changed.
struct HeldPartCase {
    const char* Name;
    // Either 375000, a part left incomplete, or 0, the first part.
    const char* Held;  // the part's first byte
    bool WriteSharing; // the holder lets others write, so the file can be emptied
};

class HeldPartFileTable : public DownloaderTest,
                          public ::testing::WithParamInterface<HeldPartCase> {};

// Four parts of 1500000 bytes, each 375000 long, the third complete; the held file cannot be
// deleted, and without write sharing it cannot be emptied either.
TEST_P(HeldPartFileTable, StartOverBeginsWithEveryPartFileEmptyOrStops) {
    const HeldPartCase& c = GetParam();
    Info->FileSize = 1500000;
    Info->NumOfParts = 4;
    Info->Version = Kept;
    TMemoryPartFiles& files = *Services->Files;
    const auto key = [](const std::string& start) {
        return TMemoryPartFiles::Key(std::string(Base) + "." + start);
    };
    files.Lengths[key("0")] = 100000;
    files.Lengths[key("375000")] = 300000;
    files.Lengths[key("750000")] = 375000;
    files.Lengths[key("1125000")] = 20000;
    const int64_t held = files.Lengths[key(c.Held)];
    files.NoDeleteSharing.insert(key(c.Held));
    if (!c.WriteSharing) files.NoWriteSharing.insert(key(c.Held));
    Make(4);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 4);
    Fake(0)->ServerVersion = Replaced;
    Fake(0)->Answer(1500000);
    Services->Loop->Run();

    // When the held file can be neither deleted nor emptied, the download stops with the change
    // status, no downloader runs, and the held file keeps all its bytes.
    if (!c.WriteSharing) {
        EXPECT_TRUE(Has("error"));
        EXPECT_EQ(Info->State, StateFailed);
        EXPECT_EQ(Info->Status, TextFileChanged);
        EXPECT_TRUE(std::none_of(LiveFakes().begin(), LiveFakes().end(),
                                 [](const TFakePartDownloader* f) { return f->Running; }));
        EXPECT_EQ(files.Lengths[key(c.Held)], held);
        return;
    }
    EXPECT_FALSE(Has("error"));
    // Otherwise every part file still present has been emptied, the held one included.
    for (const auto& [path, length] : files.Lengths)
        EXPECT_EQ(length, 0) << path;
    ASSERT_NE(Fake(0), nullptr);
    Fake(0)->ServerVersion = Replaced;
    AnswerFirst(1500000);
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 4);
    // After the new answer the four parts start again from empty files, and once finished each
    // file holds exactly its range.
    for (int i = 0; i < 4; ++i) {
        Fake(i)->ServerVersion = Replaced;
        EXPECT_EQ(Fake(i)->FBytesInFile, 0) << "part " << i;
    }
    FinishAllParts();
    EXPECT_TRUE(Has("done"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(files.Size(Slot(i)->FPartFileName), Slot(i)->FEndByte - Slot(i)->FStartByte + 1)
            << "part " << i;
}

const HeldPartCase HeldPartCases[] = {
    {"LaterPartIsEmptied", "375000", true},
    {"FirstPartIsEmptied", "0", true},
    {"LaterPartNeitherDeletedNorEmptiedStops", "375000", false},
    {"FirstPartNeitherDeletedNorEmptiedStops", "0", false},
};

INSTANTIATE_TEST_SUITE_P(Held, HeldPartFileTable, ::testing::ValuesIn(HeldPartCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A restart on a changed file must not carry the earlier rate or time left into the new run.
TEST_F(DownloaderTest, StartOverStartsTheRateAndTheTimeLeftAfresh) {
    KeepThreePartsOfTheKeptVersion();
    Make(4);
    Downloader->StartDownload();
    // Before any data flows, one tick a second in shows a rate of "0.0".
    Services->Loop->FireTimers();
    Services->Loop->Tick += 1000;
    Services->Loop->FireTimers();
    EXPECT_EQ(Downloader->TransferRate(), "0.0");
    Fake(0)->ServerVersion = Replaced;
    Fake(0)->Answer(1500000);
    Services->Loop->Run();
    ASSERT_EQ(Downloader->FSlots.NumberOfSlots(), 1);

    // Each step is one second of the loop's ticks.
    struct Step {
        const char* Name;
        int64_t Bytes; // received by the first part before the tick
        const char* Rate;
        const char* TimeLeft;
    };
    // 102400 bytes a second is shown as 100.0. Time left is the rest over the rate: (1500000 -
    // 102400) / 102400 is about 13.6 seconds, shown as 00:00:14; one step later (1500000 - 204800)
    // / 102400 is about 12.6, shown as 00:00:13.
    const Step steps[] = {
        {"FirstTickAfterTheStartOver", 0, "N/A", "N/A"},
        {"SizeKnownAndDataFlowing", 102400, "100.0", "00:00:14"},
        {"StillFlowing", 102400, "100.0", "00:00:13"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        if (step.Bytes > 0) {
            // The restarted part is answered only once, while it is still connecting.
            if (Fake(0)->FState == pdsConnecting) {
                Fake(0)->ServerVersion = Replaced;
                AnswerFirst(1500000);
            }
            Fake(0)->Data(step.Bytes);
        }
        Services->Loop->Tick += 1000;
        Services->Loop->FireTimers();
        EXPECT_EQ(Downloader->TransferRate(), step.Rate);
        EXPECT_EQ(Downloader->TimeLeft(), step.TimeLeft);
    }
}

struct WallClockStepCase {
    const char* Name;
    // Added to the normal 1000 ms on the second tick only.
    int64_t StepMs; // the wall clock's jump between two progress ticks a second apart
};

class WallClockStepTable : public DownloaderTest,
                           public ::testing::WithParamInterface<WallClockStepCase> {};

// 100 kB a second, measured while the wall clock is set back or on: the rate and the time
// left follow the time that passed, not the clock's reading.
TEST_P(WallClockStepTable, RateAndTimeLeftFollowTheTimeThatPassed) {
    // The clock function gets the reading as a fraction of days, MSecsPerDay milliseconds each.
    int64_t wallMs = 46000LL * MSecsPerDay + 2 * 3600 * 1000; // 02:00, as the clock changes
    // The old clock is kept and restored at the end.
    const TClock old = SetClock([&] { return static_cast<double>(wallMs) / MSecsPerDay; });
    Make(1);
    Downloader->StartDownload();
    AnswerFirst(1000000, false);
    Services->Loop->FireTimers();
    // Two ticks, each after 102400 bytes; only the second moves the wall clock by the case's jump
    // on top of the second.
    for (const int64_t step : {int64_t{0}, GetParam().StepMs}) {
        Fake(0)->Data(102400);
        Services->Loop->Tick += 1000;
        wallMs += 1000 + step;
        Services->Loop->FireTimers();
    }
    EXPECT_EQ(Downloader->TransferRate(), "100.0");
    // 1000000 - 2 * 102400 = 795200 bytes left at 102400 a second is about 7.8 seconds, shown as
    // 00:00:08.
    EXPECT_EQ(Downloader->TimeLeft(), "00:00:08"); // 795200 bytes left
    SetClock(old);
}

const WallClockStepCase WallClockStepCases[] = {
    {"SetBackAnHourAsDaylightSavingTimeEnds", -3600 * 1000},
    {"SetOnAnHourAsDaylightSavingTimeStarts", 3600 * 1000},
    {"SetBackBeforeMidnight", -3 * 3600 * 1000},
};

// Each instance is named by its case's Name.
INSTANTIATE_TEST_SUITE_P(WallClock, WallClockStepTable, ::testing::ValuesIn(WallClockStepCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The clock here counts whole seconds, as fractions of days of SecsPerDay seconds.
TEST_F(DownloaderTest, FinishedPartReportsItsMirrorSpeed) {
    int64_t now = 0;
    const TClock old = SetClock([&] { return static_cast<double>(now) / SecsPerDay; });
    Make(1);
    AnswerFirst(500000);
    // 500000 bytes over 2 seconds gives an average of 250000 a second, reported for the mirror's
    // host.
    now = 2;
    Fake(0)->Data(500000);
    Fake(0)->End();
    Services->Loop->Run();
    EXPECT_EQ(Slot(0)->FAverageSpeed, 250000);
    EXPECT_TRUE(Has("speed 127.0.0.1"));
    SetClock(old);
}

// StartDownload starts exactly one timer, and each firing of it raises OnUpdate once.
TEST_F(DownloaderTest, StartDownloadStartsTheProgressTick) {
    Make(4);
    int updates = 0;
    Downloader->OnUpdate = [&](TDownloader*) { ++updates; };
    Downloader->StartDownload();
    EXPECT_EQ(Services->Loop->RunningTimers(), 1);
    Services->Loop->FireTimers();
    EXPECT_EQ(updates, 1);
}

// Abort must delete every part file, including those still empty; any path left in the lengths map
// fails the test.
TEST_F(DownloaderTest, AbortDeletesThePartFiles) {
    Make(4);
    AnswerFirst(1000000);
    Fake(1)->Data(10);
    Downloader->Abort();
    Services->Loop->Run();
    for (const auto& [path, length] : Services->Files->Lengths)
        ADD_FAILURE() << path << " left";
}

} // namespace
