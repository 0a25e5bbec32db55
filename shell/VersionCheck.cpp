/*
 * Checks the maker's site for a newer release without blocking. Each CheckNewVersions call builds
 * a TCheck holding its own HTTP client, reply buffer and two flags, then starts a GET. The data
 * handler caps the reply size. The done handler marks the check done and runs GetPageRequestDone,
 * which parses the reply and then either reports that the program is current or asks the user; on
 * Yes it raises OnDownload or opens the browser. Finished checks stay in FChecks until the next
 * call frees them. CheckNewVersionsWhenDue gates a call by the settings and stamps the day it ran.
 */
#include "shell/VersionCheck.h"

#include "engine/Constants.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "engine/Translator.h"
#include "gui/Prompt.h"
#include "runtime/DateTime.h"
#include "runtime/Exception.h"
#include "shell/VersionFile.h"

#include <algorithm>

TVersionChecker* VersionChecker = nullptr;

namespace {

// Only the version file's first line is read; a reply longer than this is no version file.
constexpr int64_t MaxVersionReply = 64 * 1024;

} // namespace

std::string VersionFileAddress() {
    std::string site = ReadString(OptionsSection, UpdateSiteKey, DefaultHomePageAddress);
    if (site.empty() || site.back() != '/') site += '/';
    return site + VersionFileName;
}

void TVersionChecker::CheckNewVersions() {
    Guarded("procedure TVersionChecker.CheckNewVersions", [&] {
        // A check whose question is up is still inside its client's request-done handler.
        std::erase_if(FChecks, [](const std::unique_ptr<TCheck>& Check) {
            return Check->Done && !Check->Answering;
        });
        auto check = std::make_unique<TCheck>();
        check->Client = std::make_unique<THttpCli>();
        THttpCli& client = *check->Client;
        // Proxy settings are used only when "UseHTTPProxy" is on; its default comes from
        // UseProxySettings().
        if (ReadBool(OptionsSection, "UseHTTPProxy", UseProxySettings())) {
            client.Proxy = ReadString(OptionsSection, "HTTPProxyAddress", "");
            client.ProxyPort = ReadString(OptionsSection, "HTTPProxyPort", "");
            client.ProxyUsername = ReadString(OptionsSection, "HTTPProxyUser", "");
            client.ProxyPassword = ReadProtectedString(OptionsSection, "HTTPProxyPass", "");
        }
        client.URL = VersionFileAddress();
        // The TCheck lives on the heap, so moving its unique_ptr into FChecks leaves this pointer,
        // and the raw pointers captured below, valid.
        client.BodyStream = &check->Body;
        client.OnDocData = [raw = check.get()](THttpCli* Client, const void*, int) {
            // Aborted, the reply reads as a failed request.
            if (raw->Body.Size() > MaxVersionReply) Client->Abort();
        };
        client.OnRequestDone = [this, raw = check.get()](THttpCli*, THttpRequest, uint16_t) {
            // Answering stays true while the handler runs. A check started meanwhile, for example
            // while the question box is up, therefore does not free this one.
            raw->Answering = true;
            GetPageRequestDone(*raw);
            raw->Answering = false;
        };
        // The reference is taken before the move, because check is null afterwards.
        TCheck& started = *check;
        FChecks.push_back(std::move(check));
        started.Client->BeginGet();
    });
}

bool CheckNewVersionsWhenDue(TVersionChecker& Checker) {
    bool started = false;
    Guarded("procedure TForm_Main.FormCreate", [&] {
        if (!ReadBool(OptionsSection, "CheckForUpdates", true)) return;
        // Days are whole numbers: with the last check on day 100, day 106 gives 6 and no check,
        // while day 107 starts one. The default of 0 makes the first run check.
        const int today = static_cast<int>(Date());
        const int64_t last = ReadInteger(OptionsSection, "LastCheckedForUpdate", 0);
        if (today - last <= 6) return;
        Checker.CheckNewVersions();
        // Today is stamped once the request is started, whether or not it later succeeds.
        WriteInteger(OptionsSection, "LastCheckedForUpdate", today);
        started = true;
    });
    return started;
}

bool TVersionChecker::Busy() const {
    return std::any_of(FChecks.begin(), FChecks.end(),
                       [](const std::unique_ptr<TCheck>& Check) { return !Check->Done; });
}

size_t TVersionChecker::CheckCount() const {
    return FChecks.size();
}

void TVersionChecker::GetPageRequestDone(TCheck& Check) {
    // Done is set outside Guarded, so even a parse that throws leaves the check no longer busy and
    // free to be released.
    Check.Done = true;
    Guarded("procedure TVersionChecker.GetPageRequestDone", [&] {
        const THttpCli& client = *Check.Client;
        const std::optional<TVersionFile> file =
            ParseVersionFile(client.ReplyStatus(), Check.Body.DataString());
        // The reply is not needed after parsing, so the buffer is emptied.
        Check.Body.Clear();
        const TVersionAction action = DecideVersionAction(file);
        if (action == TVersionAction::None) return;
        if (action == TVersionAction::Current) {
            if (OnStatusText)
                OnStatusText(Translate("You are using the latest version of") + " " + ProductName);
            return;
        }
        // Here the action is Download or Browse, which only a parsed file yields, so file holds a
        // value.
        const std::string question =
            Translate("Version") + " " + file->Version + " " + Translate("of") + " " + ProductName +
            " " + Translate("has been released.") + "\r" + Translate("New in this version:") +
            "\r" + file->WhatsNew + "\r" + Translate("Download it now?");
        // The box is system-modal; any answer other than Yes ends the check.
        if (Prompt().MessageBox(question, ProductName,
                                MB_YESNO | MB_ICONINFORMATION | MB_SYSTEMMODAL) != IDYES)
            return;
        if (action == TVersionAction::Download) {
            if (OnDownload) OnDownload(file->URL);
        } else {
            Callbrowser(file->URL);
        }
    });
}
