#pragma once
// The check for a newer release: fetches the version file from the maker's site (the
// setting "UpdateSiteAddress") and either offers the new release, as a download of its setup
// program or as its page in the browser, or says that the program is current. One object
// for the program's run; each check has its own HTTP client. GUI thread only.
#include "runtime/Streams.h"
#include "transport/HttpProt.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The setting naming the maker's site, and its default.
constexpr const char* UpdateSiteKey = "UpdateSiteAddress";
// The address of the version file on the configured site.
std::string VersionFileAddress();

class TVersionChecker {
  public:
    TVersionChecker() = default;
    TVersionChecker(const TVersionChecker&) = delete;
    TVersionChecker& operator=(const TVersionChecker&) = delete;

    // Starts one check and returns at once; a failed request says nothing.
    void CheckNewVersions();
    // Whether a check is waiting for its reply.
    bool Busy() const;
    // The checks held: waiting, asking the user, or ended and not yet freed.
    size_t CheckCount() const;

    // The program is current: the text for the main window's status bar.
    std::function<void(const std::string& Text)> OnStatusText;
    // The user wants the setup program: add its URL as a download.
    std::function<void(const std::string& Url)> OnDownload;

  private:
    struct TCheck {
        std::unique_ptr<THttpCli> Client;
        TMemoryStream Body;
        bool Done = false;
        bool Answering = false; // inside its request-done handler (its question may be up)
    };
    void GetPageRequestDone(TCheck& Check);

    // Checks whose request ended are freed when the next one starts (never inside their
    // own client's event, so not while their question is up) or with the checker.
    std::vector<std::unique_ptr<TCheck>> FChecks;
};

// The check at start-up: when "CheckForUpdates" is on and more than six days have passed
// since the last one ("LastCheckedForUpdate", a whole-day number), starts a check and stamps
// today. True when one started.
bool CheckNewVersionsWhenDue(TVersionChecker& Checker);

// The program's checker; null before start-up makes it.
extern TVersionChecker* VersionChecker;
