#include "tests/shell/ShellFakes.h"

#include "engine/Constants.h"
#include "engine/LocalDownloadInfo.h"
#include "runtime/FileNames.h"

#include <algorithm>

namespace {

// A row is named by its target file name, or by its temporary file name while no target is set.
std::string RowName(const TLocalDownloadinfo& Info) {
    return Info.LocalFileName.empty() ? Info.TempFileName : ExtractFileName(Info.LocalFileName);
}

// A window of one download that logs what it is asked and when it goes.
class TLoggedWindow {
  public:
    // The window is known in Log and OpenWindows by its name, such as "window 3".
    TLoggedWindow(TRecordingLinks& Links, const std::string& Name) : FLinks(Links), FName(Name) {
        FLinks.OpenWindows.push_back(FName);
    }
    ~TLoggedWindow() {
        // std::erase removes every OpenWindows entry equal to this name.
        std::erase(FLinks.OpenWindows, FName);
        Say("freed");
    }
    void Say(const std::string& Text) const { FLinks.Log.push_back(FName + " " + Text); }

    // Show sets this and Hide or Close clears it; a file-info window has no Hide, so once shown it
    // stays visible.
    bool FVisible = false;

  private:
    TRecordingLinks& FLinks;
    std::string FName;
};

// TLoggedWindow is a private base here (the class default); its constructor is inherited, so each
// fake takes the links and a name.
class TFakeFileInfoWindow : public TFileInfoWindow, TLoggedWindow {
  public:
    using TLoggedWindow::TLoggedWindow;
    void Show() override {
        FVisible = true;
        Say("show");
    }
    void BringToFront() override { Say("front"); }
    bool Visible() const override { return FVisible; }
    void SetSizeText(const std::string& Text) override { Say("size " + Text); }
    void ShowError(const std::string& Text, uint32_t) override { Say("error " + Text); }
    void CategoriesChanged() override { Say("categories"); }
};

class TFakeDownloadWindow : public TDownloadWindow, TLoggedWindow {
  public:
    using TLoggedWindow::TLoggedWindow;
    // When Activate is set, a separate "front" line follows "show".
    void Show(bool Activate) override {
        FVisible = true;
        Say("show");
        if (Activate) Say("front");
    }
    void Hide() override {
        FVisible = false;
        Say("hide");
    }
    void Close() override {
        FVisible = false;
        Say("close");
    }
    bool Visible() const override { return FVisible; }
    void Refresh() override {}
    void SetCaption(const std::string& Text) override { Say("caption " + Text); }
    void SetStatusText(const std::string& Text, uint32_t) override { Say("status " + Text); }
    void RefreshSlot(TPartDownloadSlot&) override {}
    void RemoveSlot(TPartDownloadSlot&) override { Say("remove slot"); }
};

// The completion window logs only that it is shown; it keeps no visibility.
class TFakeCompleteWindow : public TCompleteWindow, TLoggedWindow {
  public:
    using TLoggedWindow::TLoggedWindow;
    void Show() override { Say("show"); }
};

// WindowName("window", 3) gives "window 3".
std::string WindowName(const char* Kind, TDownloadId Id) {
    return std::string(Kind) + " " + std::to_string(Id);
}

} // namespace

void TRecordingLinks::UpdateRow(TLocalDownloadinfo& Info) {
    Log.push_back("row " + RowName(Info) + " " + Info.Status);
}

void TRecordingLinks::RemoveRow(TLocalDownloadinfo& Info) {
    Log.push_back("remove " + RowName(Info));
}

std::unique_ptr<TFileInfoWindow> TRecordingLinks::CreateFileInfoWindow(TDownloadId Id,
                                                                       TDownloader&) {
    return std::make_unique<TFakeFileInfoWindow>(*this, WindowName("fileinfo", Id));
}

std::unique_ptr<TDownloadWindow> TRecordingLinks::CreateDownloadWindow(TDownloadId Id,
                                                                       TDownloader&) {
    return std::make_unique<TFakeDownloadWindow>(*this, WindowName("window", Id));
}

std::unique_ptr<TCompleteWindow> TRecordingLinks::CreateCompleteWindow(TDownloadId Id,
                                                                       TDownloader&) {
    return std::make_unique<TFakeCompleteWindow>(*this, WindowName("complete", Id));
}

// The slot is kept with the id so that a test can answer the login later.
void TRecordingLinks::AskLogin(TDownloadId Id, TDownloader&, TPartDownloadSlot& Slot) {
    Log.push_back(WindowName("login", Id));
    LoginsAsked.emplace_back(Id, &Slot);
}

void TRecordingLinks::CloseLogins(TDownloadId Id) {
    Log.push_back(WindowName("close logins", Id));
}

// Nothing is combined here: the request waits in Combining until EndCombining or Stop.
void TRecordingLinks::Combine(TDownloader* Downloader, TLocalDownloadinfo& Info,
                              TCombineEvents Events) {
    Log.push_back("combine " + RowName(Info));
    Combining.push_back({Downloader, &Info, std::move(Events)});
}

// Each join dropped for this downloader is logged; joins of other downloaders stay queued.
void TRecordingLinks::Stop(const TDownloader* Downloader) {
    std::erase_if(Combining, [&](const TCombining& join) {
        if (join.Downloader != Downloader) return false;
        Log.push_back("stop join " + RowName(*join.Info));
        return true;
    });
}

// A null Combiner leaves this recording object as the combiner, so joins wait for EndCombining.
TDownloadSystemLinks TRecordingLinks::Links(TPartsCombiner* Combiner) {
    TDownloadSystemLinks links;
    links.Rows = this;
    links.Windows = this;
    links.Logins = this;
    links.Combiner = Combiner ? Combiner : this;
    links.HangUp = [this] { Log.push_back("hangup"); };
    links.CloseMainWindow = [this] { Log.push_back("close"); };
    links.ShowMessage = [this](const std::string& Text) { Log.push_back("message " + Text); };
    return links;
}

// Settles the oldest join first and does nothing when none waits. On failure the record gets
// Failure as its status, or "Couldn't open " and its file name when Failure is empty, and the
// failed state. Either way OnFilesCombined then hears the result. The join leaves the queue before
// that call, so the call may add joins or stop others.
void TRecordingLinks::EndCombining(bool Combined, const std::string& Failure) {
    if (Combining.empty()) return;
    TCombining join = std::move(Combining.front());
    Combining.pop_front();
    if (!Combined) {
        join.Info->SetStatus(Failure.empty() ? "Couldn't open " + join.Info->LocalFileName
                                             : Failure);
        join.Info->State = StateFailed;
    }
    join.Events.OnFilesCombined(join.Downloader, Combined);
}

// rfind(Prefix, 0) == 0 holds only when the line begins with Prefix; the lines keep their order in
// Log.
std::vector<std::string> TRecordingLinks::LinesStarting(const std::string& Prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : Log)
        if (line.rfind(Prefix, 0) == 0) lines.push_back(line);
    return lines;
}

// Only lines equal to Line in full are counted.
int TRecordingLinks::Count(const std::string& Line) const {
    return static_cast<int>(std::count(Log.begin(), Log.end(), Line));
}
