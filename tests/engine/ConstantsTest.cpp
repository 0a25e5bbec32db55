/*
 * Checks the status texts and other constants that TranslateConstants fills, and the functions
 * that map a status text to its English form, its list state and the text a stored record keeps.
 * Each fixture test swaps in an in-memory registry and file store and clears Translator before
 * calling TranslateConstants, so the globals start from English and from whatever settings the
 * test writes. TearDown puts the previous backends back and translates again, so later tests see
 * English. A test that changes settings or the translator must call TranslateConstants again
 * before checking, because the globals hold the values of its last run.
 */
#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/Registry.h"
#include "engine/RegistryBackend.h"
#include "engine/Translator.h"

#include <gtest/gtest.h>

namespace {

// One row per status value: the English text, the state number StatusTextToState gives it, and the
// English text StatusTextToSavedEnglish stores for it; for example "Timeout" gives state 10 and is
// saved as "Paused".
struct StatusCase {
    const char* english;
    uint8_t state;
    const char* saved;
};

// The sixteen status values in their fixed order.
const StatusCase statusCases[] = {
    {"Idle", 10, "Idle"},
    {"Downloading", 6, "Downloading"},
    {"Done", 8, "Done"},
    {"Combining files", 8, "Combining files"},
    {"Paused", 12, "Paused"},
    {"Scheduled", 12, "Scheduled"},
    {"Queued", 12, "Queued"},
    {"Contacting host", 6, "Downloading"},
    {"Getting file info", 6, "Downloading"},
    {"Timeout", 10, "Paused"},
    {"File not found", 10, "Paused"},
    {"Resume is not supported", 10, "Resume is not supported"},
    {"Filesize mismatch", 10, "Paused"},
    {"Couldn't connect to host", 10, "Paused"},
    {"Lost connection to server", 10, "Paused"},
    {"Couldn't login", 10, "Paused"},
};

// Pointers to the status globals in the same order as statusCases, so index i pairs each global
// with its expected English text.
const std::string* const statusGlobals[] = {
    &StatusIdle,
    &StatusDownloading,
    &StatusDone,
    &StatusCombiningFiles,
    &StatusPaused,
    &StatusScheduled,
    &StatusQueued,
    &StatusContactingHost,
    &StatusGettingFileInfo,
    &StatusTimeout,
    &StatusFileNotFound,
    &StatusResumeNotSupported,
    &StatusFilesizeMismatch,
    &StatusCouldntConnect,
    &StatusLostConnection,
    &StatusCouldntLogin,
};

class ConstantsTest : public testing::Test {
  protected:
    // SetRegistryBackend and SetFileStore return what they replaced; those are kept so TearDown
    // can restore them.
    void SetUp() override {
        FPrevious = SetRegistryBackend(std::make_unique<TMemoryRegistry>());
        FPreviousFiles = SetFileStore(std::make_unique<TMemoryFileStore>());
        // Translator is cleared before TranslateConstants so the globals take their English values
        // whatever translator was set before.
        Translator = nullptr;
        TranslateConstants();
    }
    void TearDown() override {
        SetRegistryBackend(std::move(FPrevious));
        SetFileStore(std::move(FPreviousFiles));
        // Translating again after the backends are restored recomputes the globals from the
        // restored settings and without a translator.
        Translator = nullptr;
        TranslateConstants();
    }
    std::unique_ptr<TRegistryBackend> FPrevious;
    std::unique_ptr<TFileStore> FPreviousFiles;
};

TEST_F(ConstantsTest, EnglishWithoutTranslation) {
    for (size_t i = 0; i < std::size(statusCases); ++i)
        EXPECT_EQ(*statusGlobals[i], statusCases[i].english);
    EXPECT_EQ(ThankYouText, "Thank you for using Brio Downloader!");
    EXPECT_EQ(TextYes, "Yes");
    EXPECT_EQ(TextNo, "No");
    EXPECT_EQ(TextUnknown, "Unknown");
    EXPECT_EQ(ViewAll, "All");
    EXPECT_EQ(View24Hours, "24 Hours");
    EXPECT_EQ(View30Days, "30 Days");
    // With no address in the settings the contact page address takes its default, and the second
    // contact address equals the first.
    EXPECT_EQ(ContactPageAddress, DefaultContactPageAddress);
    EXPECT_EQ(ContactPageAddress2, ContactPageAddress);
    EXPECT_EQ(TellAFriendText,
              std::string("mailto:?subject=Brio Downloader&body=Brio Downloader, a free download "
                          "manager that's really good! You can find it at: ") +
                  DefaultHomePageAddress);
}

TEST_F(ConstantsTest, WebAddressesComeFromSettings) {
    WriteString("Options", ContactPageAddressKey, "http://127.0.0.1:1/contact");
    WriteString("Options", HomePageAddressKey, "http://127.0.0.1:1/");
    // The globals change only when TranslateConstants runs, so the settings written above take
    // effect only after this call.
    TranslateConstants();
    EXPECT_EQ(ContactPageAddress, "http://127.0.0.1:1/contact");
    const std::string ending = "at: http://127.0.0.1:1/";
    // Only the end of the text is compared: the home page address from the settings is appended
    // after "at: ".
    EXPECT_EQ(TellAFriendText.substr(TellAFriendText.size() - ending.size()), ending);
}

TEST_F(ConstantsTest, StatusTable) {
    for (const auto& c : statusCases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(StatusTextToEnglish(c.english), c.english);
        EXPECT_EQ(StatusTextToState(c.english), c.state);
        EXPECT_EQ(StatusTextToSavedEnglish(c.english), c.saved);
    }
}

// A text that is none of the sixteen (a server's reason phrase) is a failed state in the list,
// stored so that the record loads paused and can be resumed.
TEST_F(ConstantsTest, OtherTextsFailAndSaveAsPaused) {
    // The empty string and lowercase "paused" are included because matching is exact: neither
    // counts as one of the sixteen statuses.
    for (const char* text : {"Forbidden", "Service Unavailable", "", "paused"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StatusTextToEnglish(text), "");
        EXPECT_EQ(StatusTextToState(text), 10);
        EXPECT_EQ(StatusTextToSavedEnglish(text), "Paused");
        EXPECT_TRUE(StoredAsPaused(text));
    }
}

// A join stores its record while its status shows the percentage: the record keeps the join,
// which the next start lists as "Paused", never an empty status.
TEST_F(ConstantsTest, AJoinsProgressIsSavedAsTheJoin) {
    EXPECT_EQ(StatusTextToSavedEnglish("Combining files (42%)"), "Combining files");
    EXPECT_EQ(StatusTextToSavedEnglish("Combining files (100%)"), "Combining files");
}

TEST_F(ConstantsTest, AFailedWriteNamesTheSystemsReasonAndIsSavedPaused) {
    struct Row {
        const char* Name;
        const char* Reason;
        const char* Status;
    };
    // Each row pairs a system reason with the status WriteFailureStatus builds: the reason follows
    // "Couldn't write file: ", and an empty reason leaves only "Couldn't write file".
    const Row rows[] = {
        {"with the system's reason", "There is not enough space on the disk.",
         "Couldn't write file: There is not enough space on the disk."},
        {"without one", "", "Couldn't write file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WriteFailureStatus(row.Reason), row.Status);
        EXPECT_TRUE(IsWriteFailureStatus(row.Status));
        EXPECT_EQ(StatusTextToState(row.Status), StateFailed);
        EXPECT_EQ(StatusTextToSavedEnglish(row.Status), "Paused");
    }
    // A longer word, a shorter prefix and another verb are each rejected, so the check is not a
    // loose prefix match.
    for (const char* other : {"Couldn't write filez", "Couldn't write", "Couldn't open file"})
        EXPECT_FALSE(IsWriteFailureStatus(other)) << other;
}

TEST_F(ConstantsTest, TranslatedStatusMapsBackToEnglish) {
    TTranslator translator("C:\\Brio\\Translations");
    // The list alternates an English text and its translation.
    translator.Translation = std::make_unique<TTranslation>(
        "de.bdt", std::vector<std::string>{"Paused", "Angehalten", "Couldn't login",
                                           "Anmeldung fehlgeschlagen", "Queued", "Wartend"});
    Translator = &translator;
    TranslateConstants();
    EXPECT_EQ(StatusPaused, "Angehalten");
    EXPECT_EQ(StatusTextToEnglish("Angehalten"), "Paused");
    // Once translated, the English text itself no longer maps back: StatusTextToEnglish matches
    // only the current translated texts.
    EXPECT_EQ(StatusTextToEnglish("Paused"), "");
    EXPECT_EQ(StatusTextToState("Wartend"), 12);
    // A translated status that is not stored as itself is still saved as the English "Paused", not
    // as a translated word.
    EXPECT_EQ(StatusTextToSavedEnglish("Anmeldung fehlgeschlagen"), "Paused");
    EXPECT_EQ(StatusTextToSavedEnglish("Wartend"), "Queued");
    // The translator is a local that ends with this test, so the global pointer is cleared before
    // it goes out of scope.
    Translator = nullptr;
}

TEST(ProgramFoldersTest, FromTheProgramFile) {
    // Every path is derived from the folder of the given program file; ProgramFolder keeps its
    // trailing backslash and the others are built on it.
    SetProgramFolders("C:\\Program Files\\Brio\\bd.exe");
    EXPECT_EQ(ProgramFolder, "C:\\Program Files\\Brio\\");
    EXPECT_EQ(HelpFile, "C:\\Program Files\\Brio\\briodown.chm");
    EXPECT_EQ(CategoriesFile, "C:\\Program Files\\Brio\\cat.dat");
    EXPECT_EQ(DefaultPartialDownloadsDirectory, "C:\\Program Files\\Brio\\Partial Downloads");
    EXPECT_EQ(TranslationsFolder, "C:\\Program Files\\Brio\\Translations");
}

} // namespace
