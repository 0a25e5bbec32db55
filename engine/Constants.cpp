/*
 * Holds the program's shown texts and folder paths as globals, and maps a status text in the
 * current language back to its English form, its state number and the English text a record saves.
 * TranslateConstants fills each text global from three tables that pair the global with its
 * English source. The lookups compare against those globals, so they find nothing until
 * TranslateConstants has run. SetProgramFolders derives every folder and file path from the
 * program's own path.
 */
#include "engine/Constants.h"

#include "engine/Registry.h"
#include "engine/Translator.h"
#include "runtime/Exception.h"

std::string StatusIdle;
std::string StatusDownloading;
std::string StatusDone;
std::string StatusCombiningFiles;
std::string StatusPaused;
std::string StatusScheduled;
std::string StatusQueued;
std::string StatusContactingHost;
std::string StatusGettingFileInfo;
std::string StatusTimeout;
std::string StatusFileNotFound;
std::string StatusResumeNotSupported;
std::string StatusFilesizeMismatch;
std::string StatusCouldntConnect;
std::string StatusLostConnection;
std::string StatusCouldntLogin;

std::string TextYes;
std::string TextNo;
std::string TextUnknown;
std::string TextFileChanged;
std::string TextCouldntWriteFile;
std::string ViewAll;
std::string ViewCategories;
std::string ViewStatus;
std::string ViewHistory;
std::string ViewToday;
std::string View24Hours;
std::string View7Days;
std::string View30Days;
std::string ThankYouText;
std::string ContactPageAddress;
std::string ContactPageAddress2;
std::string TellAFriendText;

std::string ProgramFolder;
std::string HelpFile;
std::string CategoriesFile;
std::string DefaultPartialDownloadsDirectory;
std::string TranslationsFolder;

namespace {

// One row per download status: the global holding its shown text, the English it is translated
// from, the state number a record takes with it, and the English a record file keeps. Several rows
// share the saved text "Paused" (Timeout, File not found and others), so a record loaded back
// cannot tell which of them stopped it.
struct StatusValue {
    std::string* global;
    const char* english;
    uint8_t state;
    const char* saved; // the English text a record file keeps
};

// In index order; StatusTextToEnglish relies on it.
const StatusValue statusValues[] = {
    {&StatusIdle, "Idle", StateFailed, "Idle"},
    {&StatusDownloading, "Downloading", StateDownloading, "Downloading"},
    {&StatusDone, "Done", StateDone, "Done"},
    {&StatusCombiningFiles, "Combining files", StateDone, "Combining files"},
    {&StatusPaused, "Paused", StateStopped, "Paused"},
    {&StatusScheduled, "Scheduled", StateStopped, "Scheduled"},
    {&StatusQueued, "Queued", StateStopped, "Queued"},
    {&StatusContactingHost, "Contacting host", StateDownloading, "Downloading"},
    {&StatusGettingFileInfo, "Getting file info", StateDownloading, "Downloading"},
    {&StatusTimeout, "Timeout", StateFailed, "Paused"},
    {&StatusFileNotFound, "File not found", StateFailed, "Paused"},
    {&StatusResumeNotSupported, "Resume is not supported", StateFailed, "Resume is not supported"},
    {&StatusFilesizeMismatch, "Filesize mismatch", StateFailed, "Paused"},
    {&StatusCouldntConnect, "Couldn't connect to host", StateFailed, "Paused"},
    {&StatusLostConnection, "Lost connection to server", StateFailed, "Paused"},
    {&StatusCouldntLogin, "Couldn't login", StateFailed, "Paused"},
};

// A shown text with no status meaning: the global and the English it is translated from.
struct ShownText {
    std::string* global;
    const char* english;
};

const ShownText answerTexts[] = {{&TextYes, "Yes"},
                                 {&TextNo, "No"},
                                 {&TextUnknown, "Unknown"},
                                 {&TextFileChanged, "File changed on server"},
                                 {&TextCouldntWriteFile, "Couldn't write file"}};

const ShownText viewTexts[] = {
    {&ViewAll, "All"},         {&ViewCategories, "Categories"}, {&ViewStatus, "Status"},
    {&ViewHistory, "History"}, {&ViewToday, "Today"},           {&View24Hours, "24 Hours"},
    {&View7Days, "7 Days"},    {&View30Days, "30 Days"},
};

} // namespace

// Runs inside Guarded under its procedure name. Each call overwrites every global from its English
// source, so it can run again after the language changes. The two web addresses come from the
// "Options" settings and fall back to the defaults when the setting is absent.
void TranslateConstants() {
    Guarded("procedure TranslateConstants", [] {
        ThankYouText = Translate("Thank you for using") + " " + ProductName + "!";
        for (const auto& value : statusValues)
            *value.global = Translate(value.english);
        for (const auto& text : answerTexts)
            *text.global = Translate(text.english);
        ContactPageAddress =
            ReadString("Options", ContactPageAddressKey, DefaultContactPageAddress);
        // ContactPageAddress2 always receives the same value as ContactPageAddress here.
        ContactPageAddress2 = ContactPageAddress;
        TellAFriendText =
            std::string("mailto:?subject=Brio Downloader&body=Brio Downloader, ") +
            Translate("a free download manager that's really good! You can find it at:") + " " +
            ReadString("Options", HomePageAddressKey, DefaultHomePageAddress);
        for (const auto& text : viewTexts)
            *text.global = Translate(text.english);
    });
}

// Cuts at the last backslash, slash or colon and keeps that separator. For example
// "D:\Tools\run.exe" gives "D:\Tools\" and HelpFile "D:\Tools\briodown.chm". A bare file name with
// no separator gives an empty folder, so every derived path is relative.
void SetProgramFolders(const std::string& ProgramFileName) {
    const size_t slash = ProgramFileName.find_last_of("\\/:");
    ProgramFolder = slash == std::string::npos ? "" : ProgramFileName.substr(0, slash + 1);
    HelpFile = ProgramFolder + "briodown.chm";
    CategoriesFile = ProgramFolder + "cat.dat";
    DefaultPartialDownloadsDirectory = ProgramFolder + "Partial Downloads";
    TranslationsFolder = ProgramFolder + "Translations";
}

// Scans every row without stopping, so the last matching row wins. Any text that matches no row
// returns "".
std::string StatusTextToEnglish(const std::string& Text) {
    std::string result;
    for (const auto& value : statusValues)
        if (Text == *value.global) result = value.english;
    return result;
}

// Returns the state of the first row whose current text matches. Any other text, such as a
// server's reason phrase, counts as StateFailed.
uint8_t StatusTextToState(const std::string& Text) {
    for (const auto& value : statusValues)
        if (Text == *value.global) return value.state;
    return StateFailed;
}

// For example, "Timeout" gives "Paused", "Contacting host" gives "Downloading", and a combining
// status such as "Combining files (40%)" gives "Combining files". The emptiness check keeps the
// prefix test from being only " (" before the texts are filled.
std::string StatusTextToSavedEnglish(const std::string& Text) {
    // A join stores its record while its percentage rides on the status.
    if (!StatusCombiningFiles.empty() && Text.rfind(StatusCombiningFiles + " (", 0) == 0)
        return "Combining files";
    // Any other text names what stopped the download (a server's reason phrase, a file that
    // would not take its bytes, a join cut short): a new start may mend it, as it may a lost
    // connection. Saved empty, it would read back as a failure that nothing offers to resume.
    std::string result = "Paused";
    // A matching row replaces the default, and the last matching row wins.
    for (const auto& value : statusValues)
        if (Text == *value.global) result = value.saved;
    return result;
}

// This is true for "Paused" itself, for the failures saved as "Paused", and for every unmatched
// text, write-failure statuses included.
bool StoredAsPaused(const std::string& Text) {
    return StatusTextToSavedEnglish(Text) == "Paused";
}

// For example, the reason "Disk full" gives "Couldn't write file: Disk full" in English. An empty
// reason gives the bare text.
std::string WriteFailureStatus(const std::string& Reason) {
    return Reason.empty() ? TextCouldntWriteFile : TextCouldntWriteFile + ": " + Reason;
}

// Accepts only the exact text or the text followed by ": ". For example, "Couldn't write file" and
// "Couldn't write file: x" pass, but "Couldn't write files" does not.
bool IsWriteFailureStatus(const std::string& Text) {
    // Before the texts are filled every text would start with the empty one.
    if (TextCouldntWriteFile.empty() ||
        Text.compare(0, TextCouldntWriteFile.size(), TextCouldntWriteFile) != 0)
        return false;
    // compare clamps its count to the characters that remain, so a single trailing character after
    // the text compares unequal to ": ".
    return Text.size() == TextCouldntWriteFile.size() ||
           Text.compare(TextCouldntWriteFile.size(), 2, ": ") == 0;
}
