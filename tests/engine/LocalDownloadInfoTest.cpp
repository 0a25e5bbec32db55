/*
 * Exercises TLocalDownloadinfo, the record of one download kept in an [Options] file named with a
 * .dat suffix beside its part files, and TLDIList, which filters a set of such records. Tests run
 * against the RecordsFixture store and its reports, with a clock the fixture replaces so times are
 * fixed. A null URL with an empty name creates a fresh record with a new base name and file, while
 * a given base name loads the existing file. SaveToDatFile writes fields back, and loading the
 * saved file into a second record is how most round trips are checked.
 */
#include "RecordsFixture.h"

#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/IniDocument.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/Registry.h"
#include "engine/Translator.h"
#include "runtime/FileNames.h"
#include "tests/engine/DownloadFakes.h"

#include <set>

namespace {

// Folder set as PartialDownloadsDirectory in SetUp; new records get their base names inside it.
const std::string Partial = "C:\\Prog\\Partial Downloads";

class LocalDownloadInfoTest : public RecordsFixture {
  protected:
    // Constants are translated before any status is compared. The clock is swapped for one that
    // reads the Clock member so tests can move time, and TearDown puts the old clock back.
    void SetUp() override {
        RecordsFixture::SetUp();
        TranslateConstants();
        WriteString("Options", "PartialDownloadsDirectory", Partial);
        OldClock = SetClock([this] { return Clock; });
    }
    void TearDown() override {
        SetClock(OldClock);
        RecordsFixture::TearDown();
    }
    std::string DatValue(const TLocalDownloadinfo& r, const char* key) {
        return TIniDocument(Store->Read(r.DatFileName()).value_or(""))
            .ReadString("Options", key, "<none>");
    }

    TDateTime Clock = 46000.5; // 2025-12-09 12:00:00
    TClock OldClock;
};

// The characters these tests allow in a drawn base name: digits and the capitals A to Y.
bool IsBaseNameCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Y');
}

TEST_F(LocalDownloadInfoTest, NewRecordGetsABaseNameAndAFileHoldingOnlyCreated) {
    TLocalDownloadinfo record(std::make_unique<TUrl>("http://h.example/f.zip"), "");
    // The base name is a backslash plus eight characters, so the full name is 9 longer than the
    // folder path.
    ASSERT_EQ(record.TempFileName.size(), Partial.size() + 9);
    EXPECT_EQ(record.TempFileName.substr(0, Partial.size() + 1), Partial + "\\");
    for (const char c : record.TempFileName.substr(Partial.size() + 1))
        EXPECT_TRUE(IsBaseNameCharacter(c)) << c;
    // A new record's file is written at once and holds only the creation time, taken from the
    // fixture clock.
    EXPECT_EQ(Store->Read(record.DatFileName()), "[Options]\r\nCreated=12/9/2025 12:00:00 PM\r\n");
    EXPECT_EQ(record.Status, "");
    EXPECT_EQ(record.State, 10);
    EXPECT_EQ(record.FileSize, 0);
    EXPECT_EQ(record.NumOfParts, -1);
    EXPECT_EQ(record.Category, nullptr);
    EXPECT_EQ(record.Created, Clock);
    EXPECT_EQ(record.Url->FHost, "h.example");
}

TEST_F(LocalDownloadInfoTest, LoadingACompleteRecordLeavesItsFileAlone) {
    Store->MakeFolder(Partial);
    const std::string dat = Partial + "\\LOADONLY.dat";
    // Lines ended by LF alone: any rewrite would show.
    const std::string text = "[Options]\nURL=http://h.example/f.zip\nStatus=Paused\n"
                             "Created=12/1/2025 8:00:00 AM\n";
    Store->Write(dat, text);
    // A non-empty base name with a null URL loads the existing file instead of creating one.
    TLocalDownloadinfo record(nullptr, Partial + "\\LOADONLY");
    EXPECT_EQ(record.Status, StatusPaused);
    EXPECT_EQ(Store->Read(dat), text);
}

TEST_F(LocalDownloadInfoTest, UnreadableRecordFileIsKeptAsideAndReported) {
    Store->MakeFolder(Partial);
    const std::string dat = Partial + "\\ZEROED01.dat";
    // 64 zero bytes after valid lines make the file unreadable. The constructor marks the record
    // and moves the file to the same name plus .bad. It also sends exactly one report, naming the
    // new path.
    const std::string text = "[Options]\r\nURL=http://h.example/f.zip\r\n" + std::string(64, '\0');
    Store->Write(dat, text);
    TLocalDownloadinfo record(nullptr, Partial + "\\ZEROED01");
    EXPECT_TRUE(record.Unreadable);
    EXPECT_FALSE(Store->Exists(dat));
    EXPECT_EQ(Store->Read(dat + ".bad"), text);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_NE(Reports[0].find(dat + ".bad"), std::string::npos) << Reports[0];
}

// What a record file must hold to be read as a record; one that is not is set aside and
// reported, never taken for a record without a target.
TEST_F(LocalDownloadInfoTest, RecordTextsAreReadAsRecordsOrSetAside) {
    // UTF-8 byte-order mark; the rows show it is skipped before the section header.
    const std::string bom = "\xEF\xBB\xBF";
    const std::string paused =
        "[Options]\r\nURL=http://h.example/f.zip\r\nLocalFileName=C:\\D\\f.zip"
        "\r\nStatus=Paused\r\n";
    // A text counts as a record only when at least one key line sits under [Options]; blanks, a
    // bare section header or a lone mark do not.
    const struct {
        const char* Name;
        std::string Text;
        bool Record;
    } rows[] = {
        {"a record", paused, true},
        {"a record begun with a byte-order mark", bom + paused, true},
        {"the creation time alone", "[Options]\r\nCreated=12/1/2025 8:00:00 AM\r\n", true},
        {"nothing", "", false},
        {"blanks and line ends", "  \r\n\t\r\n", false},
        {"the section alone", "[Options]\r\n", false},
        {"the section alone with blank lines", "\r\n[Options]\r\n\r\n", false},
        {"the section alone begun with a byte-order mark", bom + "[Options]", false},
        {"a byte-order mark alone", bom, false},
    };
    Store->MakeFolder(Partial);
    const std::string dat = Partial + "\\RECORD01.dat";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // IsRecordText must agree with the constructor's decision on the same text.
        EXPECT_EQ(IsRecordText(row.Text), row.Record);
        // Reports and any .bad copy from the previous row are cleared, so the counts and Exists
        // checks see only this row's outcome. The same .dat name is rewritten for every row.
        Reports.clear();
        Store->Remove(dat + ".bad");
        Store->Write(dat, row.Text);
        const TLocalDownloadinfo record(nullptr, Partial + "\\RECORD01");
        EXPECT_EQ(record.Unreadable, !row.Record);
        EXPECT_EQ(Reports.size(), row.Record ? 0u : 1u);
        EXPECT_EQ(Store->Exists(dat + ".bad"), !row.Record);
        // Only the rows holding the full paused record have fields to compare.
        if (row.Text.find("Paused") != std::string::npos) {
            EXPECT_EQ(record.Status, StatusPaused);
            EXPECT_EQ(record.LocalFileName, "C:\\D\\f.zip");
            ASSERT_TRUE(record.Url);
            EXPECT_EQ(record.Url->FHost, "h.example");
        }
    }
}

TEST_F(LocalDownloadInfoTest, RecordWrittenAndReadBackIdentically) {
    Store->MakeFolder("C:\\Prog");
    // Category file with one tab-separated entry, so Get(0) exists to be saved and found again by
    // the loaded record.
    Store->Write("C:\\Prog\\cat.dat", "Archives\tzip\tNo\tC:\\A\\\tYes\r\n");
    TCategoryList categories("C:\\Prog\\cat.dat");
    // The global CategoryList points at this local list while the record is saved and loaded, and
    // is restored at the end.
    TCategoryList* oldList = std::exchange(CategoryList, &categories);

    // A URL of over 4000 characters checks that the record file keeps it whole.
    const std::string longUrl = "http://h.example/dir/" + std::string(4000, 'a') + ".zip?x=1";
    TLocalDownloadinfo record(std::make_unique<TUrl>(longUrl), "");
    record.LocalFileName = "C:\\Download\\big file.zip";
    record.SetStatus(StatusPaused);
    record.State = 12;
    record.FileSize = 5'000'000'000; // beyond 32 bits
    record.NumOfParts = 4;
    record.Category = categories.Get(0);
    record.LastActivity = 45000.25;
    record.Description = "a = b; [not a section]";
    // Every field set above is saved, then read back by loading TempFileName into a second record.
    record.SaveToDatFile();

    TLocalDownloadinfo loaded(nullptr, record.TempFileName);
    ASSERT_TRUE(loaded.Url);
    EXPECT_EQ(loaded.Url->FUrl, longUrl);
    EXPECT_EQ(loaded.LocalFileName, record.LocalFileName);
    EXPECT_EQ(loaded.Status, StatusPaused);
    EXPECT_EQ(loaded.State, 12);
    EXPECT_EQ(loaded.FileSize, 5'000'000'000);
    EXPECT_EQ(loaded.NumOfParts, 4);
    EXPECT_EQ(loaded.Category, categories.Get(0));
    EXPECT_EQ(loaded.LastActivity, 45000.25);
    EXPECT_EQ(loaded.Created, record.Created);
    EXPECT_EQ(loaded.Description, record.Description);
    CategoryList = oldList;
}

TEST_F(LocalDownloadInfoTest, ConsentToReplaceTheTargetIsKeptOnlyWhileGiven) {
    TLocalDownloadinfo record(std::make_unique<TUrl>("http://h.example/f.zip"), "");
    record.LocalFileName = "C:\\Download\\f.zip";
    record.SaveToDatFile();
    EXPECT_EQ(DatValue(record, DatOverwriteKey), "<none>") << "records without it stay as before";
    // Setting the flag writes the key as 1 and a loaded record sees it. Clearing it removes the
    // key rather than writing 0.
    record.OverwriteTarget = true;
    record.SaveToDatFile();
    EXPECT_EQ(DatValue(record, DatOverwriteKey), "1");
    EXPECT_TRUE(TLocalDownloadinfo(nullptr, record.TempFileName).OverwriteTarget);
    record.OverwriteTarget = false;
    record.SaveToDatFile();
    EXPECT_EQ(DatValue(record, DatOverwriteKey), "<none>");
    EXPECT_FALSE(TLocalDownloadinfo(nullptr, record.TempFileName).OverwriteTarget);
}

TEST_F(LocalDownloadInfoTest, FileVersionIsKeptUnderKeysOfItsOwnOnlyWhileKnown) {
    TLocalDownloadinfo record(std::make_unique<TUrl>("http://h.example/f.zip"), "");
    record.SaveToDatFile();
    EXPECT_EQ(DatValue(record, DatLastModifiedKey), "<none>")
        << "records without it stay as before";
    EXPECT_EQ(DatValue(record, DatETagKey), "<none>");
    EXPECT_FALSE(TLocalDownloadinfo(nullptr, record.TempFileName).Version.Known());
    // The ETag holds quotes and a W/ prefix; both values must come back from the file exactly as
    // given.
    const TFileVersion version{"Mon, 14 Dec 2026 01:00:00 GMT", "W/\"5f3a-14\""};
    record.Version = version;
    record.SaveToDatFile();
    EXPECT_EQ(DatValue(record, DatLastModifiedKey), version.LastModified);
    EXPECT_EQ(DatValue(record, DatETagKey), version.ETag);
    EXPECT_EQ(DatValue(record, "URL"), "http://h.example/f.zip") << "the other keys stay";
    EXPECT_EQ(TLocalDownloadinfo(nullptr, record.TempFileName).Version, version);
    // An empty version removes both keys, as in the fresh record above.
    record.Version = {};
    record.SaveToDatFile();
    EXPECT_EQ(DatValue(record, DatLastModifiedKey), "<none>");
    EXPECT_EQ(DatValue(record, DatETagKey), "<none>");
}

// One row: the status given to SetStatus, the English text expected in the file, and the State a
// fresh load derives from it.
struct SavedStatusCase {
    const char* name;
    std::string status;
    const char* saved;
    uint8_t state;
};

TEST_F(LocalDownloadInfoTest, StatusIsSavedInEnglishAndReadBackWithItsState) {
    // Transient or failure statuses are saved as settled ones: a login failure or a reason phrase
    // as Paused, and contacting the host as Downloading. Queued is saved as is, yet loads with the
    // same state as Paused.
    const SavedStatusCase cases[] = {
        {"failed login is saved as paused", StatusCouldntLogin, "Paused", 12},
        {"reason phrase is saved as paused", "Service Unavailable", "Paused", 12},
        {"contacting host is saved as downloading", StatusContactingHost, "Downloading", 6},
        {"queued stays queued and reads as paused", StatusQueued, "Queued", 12},
        {"done", StatusDone, "Done", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record per row keeps the rows' files apart.
        TLocalDownloadinfo record(nullptr, "");
        record.SetStatus(c.status);
        record.SaveToDatFile();
        EXPECT_EQ(DatValue(record, "Status"), c.saved);
        TLocalDownloadinfo loaded(nullptr, record.TempFileName);
        EXPECT_EQ(loaded.State, c.state);
    }
}

TEST_F(LocalDownloadInfoTest, StatusIsReadThroughTheTranslatorButAnEmptyOneStaysEmpty) {
    TTranslator translator("C:\\Prog\\Translations");
    // Lines are looked up as an English text followed by its translation. An empty status looked
    // up here would therefore turn into Fertig.
    translator.Translation = std::make_unique<TTranslation>(
        "de.bdt", std::vector<std::string>{"Paused", "Angehalten", "", "Fertig"});
    TTranslator* old = std::exchange(Translator, &translator);
    // Constants are retranslated after the translator swap, and again after it is undone, so the
    // status constants follow the active translation.
    TranslateConstants();
    TLocalDownloadinfo fresh(nullptr, "");
    EXPECT_EQ(fresh.Status, "") << "not the line after a blank line of the translation";
    fresh.SetStatus(StatusPaused);
    fresh.SaveToDatFile();
    // The file still holds English. Only the loaded record's Status is translated, and its state
    // comes out as for Paused above.
    EXPECT_EQ(DatValue(fresh, "Status"), "Paused");
    TLocalDownloadinfo loaded(nullptr, fresh.TempFileName);
    EXPECT_EQ(loaded.Status, "Angehalten");
    EXPECT_EQ(loaded.State, 12);
    Translator = old;
    TranslateConstants();
}

TEST_F(LocalDownloadInfoTest, BusyStatusMarksTheLastActivityOnce) {
    TLocalDownloadinfo record(nullptr, "");
    record.LastActivity = 1;
    // Trace: Paused leaves LastActivity at 1, and the first Downloading sets it to Clock. A second
    // Downloading one unit later keeps the earlier time. Switching to GettingFileInfo, another
    // busy status, takes the new Clock.
    record.SetStatus(StatusPaused);
    EXPECT_EQ(record.LastActivity, 1);
    record.SetStatus(StatusDownloading);
    EXPECT_EQ(record.LastActivity, Clock);
    Clock += 1;
    record.SetStatus(StatusDownloading);
    EXPECT_EQ(record.LastActivity, Clock - 1);
    record.SetStatus(StatusGettingFileInfo);
    EXPECT_EQ(record.LastActivity, Clock);
}

TEST_F(LocalDownloadInfoTest, PasswordInTheUrlIsNeverWrittenInClear) {
    // The password itself holds a colon: the user ends at the first colon and the password runs to
    // the @.
    TLocalDownloadinfo record(std::make_unique<TUrl>("ftp://joe:pa:ss@ftp.example/f.bin"), "");
    record.SaveToDatFile();
    const std::string file = Store->Read(record.DatFileName()).value_or("");
    EXPECT_EQ(file.find("pa:ss"), std::string::npos);
    // The saved URL drops the password. That goes under URLPassword in a form whose text does not
    // contain it, and loading puts it back into FUrl.
    EXPECT_EQ(DatValue(record, "URL"), "ftp://joe@ftp.example/f.bin");
    EXPECT_NE(DatValue(record, "URLPassword"), "<none>");
    TLocalDownloadinfo loaded(nullptr, record.TempFileName);
    EXPECT_EQ(loaded.Url->FUrl, "ftp://joe:pa:ss@ftp.example/f.bin");
    EXPECT_EQ(loaded.Url->FPassword, "pa:ss");

    // A later URL without a password leaves no stale key behind.
    loaded.Url = std::make_unique<TUrl>("http://h.example/x");
    loaded.SaveToDatFile();
    EXPECT_EQ(DatValue(loaded, "URLPassword"), "<none>");
}

TEST_F(LocalDownloadInfoTest, OldRecordWithThePasswordInItsUrlStillLoads) {
    Store->MakeFolder(Partial);
    Store->Write(Partial + "\\OLD00001.dat",
                 "[Options]\r\nURL=http://u:pw@h.example/f.zip\r\nLocalFileName=C:\\f.zip\r\n"
                 "Status=Done\r\nFileSize=10\r\nNumOfParts=1\r\nCategory=\r\n");
    // A URL carrying user and password inline still parses into both parts; saving such a record
    // rewrites the URL without the password.
    TLocalDownloadinfo loaded(nullptr, Partial + "\\OLD00001");
    EXPECT_EQ(loaded.Url->FUser, "u");
    EXPECT_EQ(loaded.Url->FPassword, "pw");
    EXPECT_EQ(loaded.Status, StatusDone);
    loaded.SaveToDatFile();
    EXPECT_EQ(Store->Read(loaded.DatFileName())->find(":pw@"), std::string::npos);
}

TEST_F(LocalDownloadInfoTest, DamagedFieldsGiveTheirDefaults) {
    Store->MakeFolder(Partial);
    Store->Write(Partial + "\\BAD00001.dat", "[Options]\nFileSize=lots\nNumOfParts=\n"
                                             "LastActivity=yesterday\nCategory=Gone\n");
    // Each bad value falls back on its own. A non-numeric size gives 0, an empty part count gives
    // -1, and an unparseable activity time gives the current clock. An unknown category gives
    // none, and the missing URL key leaves Url null.
    TLocalDownloadinfo loaded(nullptr, Partial + "\\BAD00001");
    EXPECT_EQ(loaded.FileSize, 0);
    EXPECT_EQ(loaded.NumOfParts, -1);
    EXPECT_EQ(loaded.LastActivity, Clock);
    EXPECT_EQ(loaded.Category, nullptr);
    EXPECT_FALSE(loaded.Url);
}

TEST_F(LocalDownloadInfoTest, TheJoinsNamesAreKeptOnlyWhileSet) {
    TLocalDownloadinfo record(std::make_unique<TUrl>("http://h.example/f.zip"), "");
    record.LocalFileName = "C:\\Download\\f.zip";
    record.SaveToDatFile();
    EXPECT_EQ(DatValue(record, DatJoinCopyKey), "<none>") << "records without it stay as before";
    // Both the join's copy and the joined file names are saved while set; clearing the copy name
    // drops its key from the file.
    record.JoinCopyFileName = "D:\\Download\\ABCD.part";
    record.JoinedFileName = "D:\\Download\\f(1).zip";
    record.SaveToDatFile();
    const TLocalDownloadinfo loaded(nullptr, record.TempFileName);
    EXPECT_EQ(loaded.JoinCopyFileName, record.JoinCopyFileName);
    EXPECT_EQ(loaded.JoinedFileName, record.JoinedFileName);
    record.JoinCopyFileName.clear();
    record.SaveToDatFile();
    EXPECT_EQ(DatValue(record, DatJoinCopyKey), "<none>");
}

TEST_F(LocalDownloadInfoTest, DeletingRemovesPartFilesOnly) {
    // The raw pointer stays usable for setup and checks while SetPartFiles owns the object. The
    // previous part file system is handed back at the end.
    auto* parts = new TMemoryPartFiles;
    std::unique_ptr<TPartFileSystem> oldParts =
        SetPartFiles(std::unique_ptr<TPartFileSystem>(parts));
    TLocalDownloadinfo record(nullptr, "");
    const std::string base = record.TempFileName;
    // Only names of the form base.digits count as parts: .0 and .1048576 go, while .txt, .0.bak
    // and a bare dot stay, as do files of another base.
    for (const std::string ext : {".0", ".1048576", ".txt", ".0.bak", "."})
        parts->Append(base + ext, 1);
    parts->Append(Partial + "\\other.0", 1);
    // Its join's copy beside the target, cut off or standing for the first part.
    record.JoinCopyFileName = "D:\\Download\\" + ExtractFileName(base) + ".part";
    parts->Append(record.JoinCopyFileName, 1);
    parts->Append("D:\\Download\\f.zip", 1);
    // The join's copy is removed along with the parts, but the target and the .dat file are not;
    // DeleteDatFile removes the .dat file separately.
    record.DeletePartFiles();
    EXPECT_EQ(parts->Size(record.JoinCopyFileName), -1);
    EXPECT_EQ(parts->Size("D:\\Download\\f.zip"), 1);
    EXPECT_EQ(parts->Size(base + ".0"), -1);
    EXPECT_EQ(parts->Size(base + ".1048576"), -1);
    for (const std::string kept : {".txt", ".0.bak", "."})
        EXPECT_EQ(parts->Size(base + kept), 1) << kept;
    EXPECT_EQ(parts->Size(Partial + "\\other.0"), 1);
    EXPECT_TRUE(Store->Exists(base + ".dat"));
    record.DeleteDatFile();
    EXPECT_FALSE(Store->Exists(base + ".dat"));
    SetPartFiles(std::move(oldParts));
}

TEST_F(LocalDownloadInfoTest, NamesDrawnInOneTickDifferAndAvoidExistingStems) {
    std::set<std::string> names;
    // All 1000 draws fall within one clock tick, so reseeding from the clock at each draw would
    // repeat names; more than 990 distinct names is the margin allowed.
    for (int i = 0; i < 1000; ++i)
        names.insert(TLocalDownloadinfo::GenerateRandomAlphaNums(8));
    EXPECT_GT(names.size(), 990u) << "seeded once, not again from the clock at every draw";
    for (const std::string& name : names) {
        for (const char c : name)
            ASSERT_TRUE(IsBaseNameCharacter(c));
    }

    Store->MakeFolder(Partial);
    std::set<std::string> stems;
    for (int i = 0; i < 300; ++i) {
        const std::string stem = TLocalDownloadinfo::GenerateRandomAlphaNums(8);
        stems.insert(stem);
        // Half the stems get .dat and half another suffix, so GetTempBaseName must avoid a stem in
        // use with any extension, not only .dat.
        Store->Write(Partial + "\\" + stem + (i % 2 ? ".dat" : ".123"), "");
    }
    for (int i = 0; i < 300; ++i) {
        const std::string base = TLocalDownloadinfo::GetTempBaseName(Partial);
        // The stem is what follows the folder and its backslash.
        EXPECT_EQ(stems.count(base.substr(Partial.size() + 1)), 0u);
    }
}

TEST_F(LocalDownloadInfoTest, ListFilters) {
    Store->MakeFolder(Partial);
    TCategory video;
    // a is done, last active at Clock - 1, in the video category and with a target file. b is
    // paused, and c is done, last active at Clock - 1.5.
    TLocalDownloadinfo a(nullptr, ""), b(nullptr, ""), c(nullptr, "");
    a.SetStatus(StatusDone);
    a.LastActivity = Clock - 1;
    a.LocalFileName = "C:\\Download\\Movie.AVI";
    a.Category = &video;
    b.SetStatus(StatusPaused);
    c.SetStatus(StatusDone);
    c.LastActivity = Clock - 1.5;
    TLDIList list;
    for (TLocalDownloadinfo* r : {&a, &b, &c})
        list.Add(r);

    // GetDoneSince includes a record active exactly at the bound (a at Clock - 1) and leaves out
    // older ones (c at Clock - 1.5).
    EXPECT_EQ(list.GetDoneSince(Clock - 1).FItems, std::vector<TLocalDownloadinfo*>{&a});
    EXPECT_EQ(list.GetNotDone().FItems, std::vector<TLocalDownloadinfo*>{&b});
    // Filters keep the order in which records were added.
    EXPECT_EQ(list.GetByStatus(StatusDone).FItems, (std::vector<TLocalDownloadinfo*>{&a, &c}));
    EXPECT_EQ(list.GetByCategory(&video).FItems, std::vector<TLocalDownloadinfo*>{&a});
    EXPECT_EQ(list.GetCategorized().Count(), 1);
    // FileInUse matches the target name without regard to case.
    EXPECT_TRUE(list.FileInUse("c:\\download\\movie.avi"));
    EXPECT_FALSE(list.FileInUse("c:\\download\\movie.mpg"));
    // Get past the last index gives nullptr.
    EXPECT_EQ(list.Get(list.Count()), nullptr);
    // Timer stub that does nothing; it serves only as a distinct address to look records up by.
    struct TIdleTimer : TEngineTimer {
        void Start(uint32_t) override {}
        void Stop() override {}
        bool Running() const override { return false; }
    } other;
    b.RetryTimer = std::make_unique<TIdleTimer>();
    EXPECT_EQ(list.GetByRetryTimer(b.RetryTimer.get()), &b);
    EXPECT_EQ(list.GetByRetryTimer(&other), nullptr);
    EXPECT_EQ(list.GetByRetryTimer(nullptr), nullptr) << "records without a timer are no match";
    // Removing the first record shifts the rest down, so b moves to index 0.
    list.Remove(&a);
    EXPECT_EQ(list.Get(0), &b);
}

} // namespace
