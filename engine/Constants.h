#pragma once
// The download status texts, state numbers, shown constants and program folders that every
// subsystem reads. The texts hold the current language once TranslateConstants has run;
// records are saved with their English forms. GUI thread only.
#include <cstdint>
#include <string>

extern std::string StatusIdle;
extern std::string StatusDownloading;
extern std::string StatusDone;
extern std::string StatusCombiningFiles;
extern std::string StatusPaused;
extern std::string StatusScheduled;
extern std::string StatusQueued;
extern std::string StatusContactingHost;
extern std::string StatusGettingFileInfo;
extern std::string StatusTimeout;
extern std::string StatusFileNotFound;
extern std::string StatusResumeNotSupported;
extern std::string StatusFilesizeMismatch;
extern std::string StatusCouldntConnect;
extern std::string StatusLostConnection;
extern std::string StatusCouldntLogin;

extern std::string TextYes;
extern std::string TextNo;
extern std::string TextUnknown;
// The status of a part whose server now holds another version of the file.
extern std::string TextFileChanged;
// "Couldn't write file": the start of the status of a download whose file would not take
// its bytes (see WriteFailureStatus).
extern std::string TextCouldntWriteFile;
extern std::string ViewAll;
extern std::string ViewCategories;
extern std::string ViewStatus;
extern std::string ViewHistory;
extern std::string ViewToday;
extern std::string View24Hours;
extern std::string View7Days;
extern std::string View30Days;
extern std::string ThankYouText;
extern std::string ContactPageAddress;
extern std::string ContactPageAddress2;
extern std::string TellAFriendText;

extern std::string ProgramFolder;
extern std::string HelpFile;
extern std::string CategoriesFile;
extern std::string DefaultPartialDownloadsDirectory;
extern std::string TranslationsFolder;

constexpr const char* ProductName = "Brio Downloader";

// State numbers a record carries beside its status text.
enum TDownloadState : uint8_t {
    StateNew = 0,
    StateDownloading = 6,
    StateDone = 8,
    StateFailed = 10,
    StateStopped = 12,
    StateScheduled = 13,
    StateQueuedByLimit = 14,
};

// Settings of "Options" holding the maker's web addresses, so tests can point them
// elsewhere; read by TranslateConstants.
constexpr const char* ContactPageAddressKey = "ContactPageAddress";
constexpr const char* HomePageAddressKey = "HomePageAddress";
constexpr const char* DefaultContactPageAddress = "http://www.brio-downloader.example/contact.html";
constexpr const char* DefaultHomePageAddress = "http://www.brio-downloader.example/";

// Fills every text above from the translator (English while none is loaded).
void TranslateConstants();
// Sets the program folders from the full path of the running program file; start-up calls
// it before anything reads them.
void SetProgramFolders(const std::string& ProgramFileName);

// English form of one of the sixteen status texts; "" for any other text.
std::string StatusTextToEnglish(const std::string& Text);
uint8_t StatusTextToState(const std::string& Text);
// The English text a record saves for its status (busy texts as "Downloading", transient
// failures and every text that is none of the sixteen as "Paused"); never empty.
std::string StatusTextToSavedEnglish(const std::string& Text);
// Whether a record with this status is stored as "Paused", so that it loads paused: paused
// itself, or stopped by a failure a new start may mend.
bool StoredAsPaused(const std::string& Text);

// The status of a download whose file would not take its bytes (a full disk): "Couldn't
// write file", then ": " and the system's reason when it gave one. A fault of this computer,
// not of the server: the part files keep what was written, so it is saved as "Paused".
std::string WriteFailureStatus(const std::string& Reason);
bool IsWriteFailureStatus(const std::string& Text);
