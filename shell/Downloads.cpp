#include "shell/Downloads.h"

#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/EngineLoop.h"
#include "engine/FileStore.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/OptionsKeys.h"
#include "engine/PartFiles.h"
#include "engine/PartJoiner.h"
#include "engine/Registry.h"
#include "engine/SiteManager.h"
#include "engine/Translator.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"
#include "shell/PartListing.h"
#include "shell/StoredRecords.h"
#include "shell/TimeSlice.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>

TDownloadSystem* DownloadSystem = nullptr;
bool ShutdownAfterDownloads = false;

namespace {

constexpr uint32_t FreeInterval = 100;
// How long after a download's end the next queued one starts, and the next after it. Started
// at once, all in one go, a queue of failing downloads kept the loop from painting while it
// drained: each start opens a window, and its failure was posted before the loop went idle.
// A start holds the loop for about a tenth of a second: this leaves it free most of the time.
constexpr uint32_t QueueInterval = 400;

// The statuses the load turns into "Paused".
bool LoadsAsPaused(const std::string& Status) {
    return Status == StatusPaused || Status == StatusQueued;
}

// A URL naming no file (a folder, a site) is saved under the name a server gives its index.
constexpr const char* IndexFileName = "index.html";

// A limit below one would queue every download for ever.
constexpr int MinSimultaneousDownloads = 1;

std::string DefaultDownloadDirectory() {
    return ReadString(OptionsSection, "DefaultDownloadDirectory", "C:\\Download");
}

// A record set aside unreadable, as the user can tell it: the target's file name when its
// start still held it, else its base name; and where its file is kept.
std::string SetAsideLine(const TLocalDownloadinfo& Info) {
    const std::string name =
        ExtractFileName(Info.LocalFileName.empty() ? Info.TempFileName : Info.LocalFileName);
    return name + "\r" + Translate("Record kept as:") + " " + Info.AsideFileName;
}

// A message box once the loop runs again: at start-up, over the main window rather than
// before it shows.
void TellLater(const std::function<void(const std::string&)>& Show, const std::string& Text) {
    if (!Show) return;
    if (TEngineLoop* loop = EngineLoop())
        loop->Post([Show, Text] { Show(Text); });
    else
        Show(Text);
}

std::string TargetName(const TLocalDownloadinfo& Info) {
    const std::string name = Info.Url ? SafeFileNameFromUrl(*Info.Url) : "";
    return name.empty() ? IndexFileName : name;
}

} // namespace

TDownloadForms::TDownloadForms(TDownloadId Id, std::unique_ptr<TDownloader> Downloader)
    : Id(Id), Downloader(std::move(Downloader)) {}

TDownloadSystem::TDownloadSystem(TDownloadSystemLinks Links) : FLinks(std::move(Links)) {
    Guarded("constructor TDownloadSystem.Create(VirtualDrawTree: TVirtualDrawTree)", [&] {
        FileInUseCheck = [this](const std::string& Name) { return RecordUsesFile(Name); };
        if (TEngineLoop* loop = EngineLoop()) {
            FFreeTimer = loop->CreateTimer([this] { FreeReleasedForms(); });
            FFreeTimer->Start(FreeInterval);
            FSaveTimer = loop->CreateTimer([this] { SaveSome(); });
            FQueueTimer = loop->CreateTimer([this] { StartNextQueued(); });
        }
        UpdateGridInfo();
    });
}

TDownloadSystem::~TDownloadSystem() {
    FileInUseCheck = nullptr;
    FFreeTimer.reset();
    FSaveTimer.reset();
    FQueueTimer.reset();
    SaveAll();
    // A running join would report into the records and handlers about to go; it keeps
    // every part file, so the next start joins again.
    if (FLinks.Combiner)
        for (const auto& forms : DownloadForms)
            if (forms->Combining) FLinks.Combiner->Stop(forms->Downloader.get());
    // Downloaders first: they refer to the records.
    DownloadForms.clear();
}

TLocalDownloadinfo* TDownloadSystem::Own(std::unique_ptr<TLocalDownloadinfo> Info) {
    FRecords.push_back(std::move(Info));
    return FRecords.back().get();
}

std::string TDownloadSystem::PartialDownloadsFolder() {
    return IncludeTrailingBackslash(
        ReadString(OptionsSection, "PartialDownloadsDirectory", DefaultPartialDownloadsDirectory));
}

void TDownloadSystem::UpdateGridInfo() {
    Guarded("procedure TDownloadSystem.UpdateGridInfo", [&] {
        const bool removeMissing = ReadBool(OptionsSection, "RemoveUnexistingFilesFromList", true);
        TPartFileSystem* parts = PartFiles();
        const std::string folder = PartialDownloadsFolder();
        // Read ahead only for this load: later the folder may change.
        std::optional<TStoredRecords> read;
        if (TRecordPrefetch* prefetch = std::exchange(FLinks.Prefetch, nullptr))
            read = prefetch->Take(folder);
        // One listing of the folder serves every record.
        TStoredRecords stored = read ? std::move(*read) : ReadStoredRecords(folder, removeMissing);
        const TPartListing& listing = stored.Parts;
        // Records the user deleted whose files a crash kept: their deletion is finished.
        const std::set<std::string> deleted = FRemoval.Noted(folder);
        std::vector<TRecordRemoval::TRecordFiles> unfinished;
        std::string setAside;
        for (const TStoredRecord& record : stored.Records) {
            const std::string& dat = record.DatFile;
            const std::string base = dat.substr(0, dat.size() - 4);
            if (deleted.count(LowerCase(dat))) {
                unfinished.push_back(TRecordRemoval::FilesOf(base, listing.NamesOf(base)));
                continue;
            }
            auto info =
                std::make_unique<TLocalDownloadinfo>(base, record.Text ? &*record.Text : nullptr,
                                                     record.Fields ? &*record.Fields : nullptr);
            // Kept aside and reported; its part files stay for whoever mends it.
            if (info->Unreadable) {
                setAside += "\r\r" + SetAsideLine(*info);
                continue;
            }
            const std::vector<std::string> files =
                listing.NamesOf(info->TempFileName).value_or(std::vector<std::string>());
            // A download whose save-as dialog was still open keeps the bytes it has: it
            // asks for its target again when it starts.
            const bool unnamed =
                info->LocalFileName.empty() &&
                !(info->Url && std::any_of(files.begin(), files.end(), [&](const auto& name) {
                      return info->IsPartFileName(name);
                  }));
            const bool gone = unnamed ||
                              (removeMissing && info->Status == StatusDone &&
                               !(record.TargetFound ? *record.TargetFound
                                                    : Files().Exists(info->LocalFileName))) ||
                              (info->Status == StatusDownloading && parts &&
                               parts->Size(info->TempFileName + ".0") < 0);
            if (gone) {
                // Its part files go with it: nothing would ever find them again.
                info->DeleteDatFile();
                info->DeletePartFiles(files);
                continue;
            }
            // A join cut off by the program's end is joined again when the download resumes; an
            // empty status was written for a failure the record could not name (older files):
            // it waits to be resumed as any stopped download.
            if (info->Status == StatusDownloading || info->Status == StatusQueued ||
                info->Status == StatusCombiningFiles || info->Status.empty()) {
                info->SetStatus(StatusPaused);
                info->State = StateStopped;
                info->SaveToDatFile();
            }
            Downloads.Add(Own(std::move(info)));
        }
        FRemoval.Add(std::move(unfinished), true);
        FLoadListing = std::move(stored.Parts);
        if (!setAside.empty())
            TellLater(FLinks.ShowMessage,
                      Translate("Downloads not listed because their records could not be read:") +
                          setAside);
    });
}

void TDownloadSystem::AddDownload(std::unique_ptr<TLocalDownloadinfo> Info) {
    if (Info) AddDownload(*Own(std::move(Info)));
}

void TDownloadSystem::AddDownload(TLocalDownloadinfo& Info) {
    Guarded("procedure TDownloadSystem.AddDownload(LocalDownloadInfo: TLocalDownloadInfo)", [&] {
        // One downloader per record: two would write the same part files. A save-as dialog
        // still waiting for its answer comes to the front instead; a running download goes
        // on; a paused one is picked up by a new downloader, as a queued one is.
        if (TDownloadForms* forms = WorkingForms(Info)) {
            if (forms->FileInfoForm && !forms->FileInfoAnswered) {
                forms->FileInfoForm->BringToFront();
                return;
            }
            if (AssociatedDownloader(Info)) return;
            AllowFree(*forms);
        }
        // A countdown of an earlier downloader would take this one's failures for its own.
        Info.RetryTimer.reset();
        // A retry that waited for its turn counts on; any other start counts afresh.
        const int retries = Info.Status == StatusQueued ? Info.QueuedRetryCount : 0;
        Info.QueuedRetryCount = 0;
        // A record with its target that would only wait for its turn gets no downloader: one
        // made to be paused at once would ask its server, open its part files and start its
        // pings for nothing (a ping thread each: a batch of links held a stack for every one).
        // The queue starts it with a new one when its turn comes. A new record takes its target
        // first, unless the save-as dialog asks for it.
        if (Info.LocalFileName.empty()) ChooseTarget(Info);
        const bool full = NumberOfDownloading() >= MaxSimultaneousDownloads();
        if (!Info.LocalFileName.empty() && (full || QueuedBefore(Info))) {
            Info.QueuedRetryCount = retries;
            Enqueue(Info);
            if (!full) DownloadNextInQueueSoon();
            return;
        }
        FLoadListing.reset();
        Info.SaveToDatFile();
        const int splitParts = ReadInteger(OptionsSection, "SplitParts", 4);
        const bool tryLocalMirrorlist = ReadBool(OptionsSection, "TryLocalMirrorlist", true);
        const bool searchMirrors = ReadBool(OptionsSection, "SearchMirrors", true);
        const bool startAllowed = !full && !QueuedBefore(Info);
        auto downloader = std::make_unique<TDownloader>(&Info, splitParts, tryLocalMirrorlist,
                                                        searchMirrors, startAllowed, true);
        downloader->FRetryCount = retries;
        TDownloader* dl = downloader.get();
        Downloaders.push_back(dl);
        ConnectEvents(*dl);
        DownloadForms.push_back(std::make_unique<TDownloadForms>(FNextId++, std::move(downloader)));
        TDownloadForms& forms = *DownloadForms.back();

        if (!Info.LocalFileName.empty()) {
            TryToStartDownload(dl);
            return;
        }
        if (!FLinks.Windows) return;
        forms.FileInfoAnswered = false;
        forms.FileInfoForm = FLinks.Windows->CreateFileInfoWindow(forms.Id, *dl);
        forms.FileInfoForm->SetSizeText(StatusContactingHost);
        forms.FileInfoForm->Show();
        forms.FileInfoForm->BringToFront();
    });
}

void TDownloadSystem::ChooseTarget(TLocalDownloadinfo& Info) {
    const std::string name = TargetName(Info);
    std::string target;
    if (ReadBool(OptionsSection, "DateFolders", false)) {
        std::string folder = DefaultDownloadDirectory();
        if (!folder.empty() && folder.back() == '\\') folder.pop_back();
        folder += "\\" + GetDateFolderName() + "\\";
        Files().MakeFolder(folder);
        target = MakeUniqueFileName(folder + name);
    }
    Info.Category = CategoryList ? CategoryList->GetByFileName(name) : nullptr;
    // A category without a folder has nowhere to put it.
    if (Info.Category && Info.Category->AutoSave && !Info.Category->SaveFolder.empty())
        target = MakeUniqueFileName(Info.Category->SaveFolder + name);
    // Without a save-as window nothing could ask: the default folder takes it.
    if (target.empty() && (!FLinks.Windows || !ReadBool(OptionsSection, "ShowSaveDialog", true)))
        target = MakeUniqueFileName(IncludeTrailingBackslash(DefaultDownloadDirectory()) + name);
    Info.LocalFileName = target;
}

void TDownloadSystem::ConnectEvents(TDownloader& Downloader) {
    Downloader.OnFileSizeRequestDone = [this](TDownloader* d) { OnFileSizeRequestDone(d); };
    Downloader.OnAuthenticationRequired = [this](TDownloader* d, TPartDownloadSlot* s) {
        OnAuthenticationRequired(d, s);
    };
    Downloader.OnStartDownload = [this](TDownloader* d) { OnStartDownload(d); };
    Downloader.OnDownloadError = [this](TDownloader* d) { OnDownloadError(d); };
    Downloader.OnUpdate = [this](TDownloader* d) { OnUpdate(d); };
    Downloader.OnAllPartsDone = [this](TDownloader* d) { OnAllPartsDone(d); };
    Downloader.OnPingedMirror = [this](TDownloader* d, TFileMirror* m, int i) {
        OnPingedMirror(d, m, i);
    };
    Downloader.OnMirrorSpeed = [this](const std::string& h, int64_t s) { OnMirrorSpeed(h, s); };
    Downloader.OnAbort = [this](TDownloader* d) { OnAbort(d); };
    Downloader.OnPause = [this](TDownloader* d) { OnPause(d); };
    Downloader.OnResume = [this](TDownloader* d) { OnResume(d); };
    Downloader.OnSlotChange = [this](TDownloader* d, TPartDownloadSlot* s) { OnSlotChange(d, s); };
    Downloader.OnSlotDelete = [this](TDownloader* d, TPartDownloadSlot* s) { OnSlotDelete(d, s); };
}

bool TDownloadSystem::TryToStartDownload(TDownloader* Downloader) {
    bool started = false;
    Guarded("function TDownloadSystem.TryToStartDownload(Downloader: TDownloader): Boolean", [&] {
        TLocalDownloadinfo& info = *Downloader->FInfo;
        info.SaveToDatFile();
        List(info);
        const bool full = NumberOfDownloading(Downloader) >= MaxSimultaneousDownloads();
        if (full || QueuedBefore(info)) {
            RemoveFromDownloaders(Downloader);
            Downloader->OnPause = nullptr;
            Downloader->Pause();
            // It waits for its turn, not for a retry of this downloader.
            info.RetryTimer.reset();
            info.QueuedRetryCount = Downloader->FRetryCount;
            Enqueue(info);
            // The record starts again with a new downloader; this one is done.
            if (TDownloadForms* forms = LiveForms(Downloader)) AllowFree(*forms);
            if (!full) DownloadNextInQueueSoon();
            return;
        }
        Downloader->StartDownload();
        started = true;
    });
    return started;
}

void TDownloadSystem::List(TLocalDownloadinfo& Info) {
    const auto& listed = Downloads.FItems;
    if (std::find(listed.begin(), listed.end(), &Info) == listed.end()) Downloads.Add(&Info);
}

void TDownloadSystem::Enqueue(TLocalDownloadinfo& Info) {
    List(Info);
    const std::string before = Info.Status;
    Info.SetStatus(StatusQueued);
    Info.State = StateQueuedByLimit;
    SaveRecord(Info, before);
    UpdateRow(Info);
}

void TDownloadSystem::SaveRecord(TLocalDownloadinfo& Info, const std::string& Before) {
    // Resume All and Pause All turn a thousand records from one to the other, and a save
    // each held the loop for seconds; until the save the file tells the same.
    if (!FSaveTimer || !LoadsAsPaused(Before) || !LoadsAsPaused(Info.Status)) {
        Info.SaveToDatFile();
        return;
    }
    if (std::find(FUnsaved.begin(), FUnsaved.end(), &Info) != FUnsaved.end()) return;
    FUnsaved.push_back(&Info);
    if (!FSaveTimer->Running()) FSaveTimer->Start(SliceInterval);
}

void TDownloadSystem::SaveSome() {
    Guarded("procedure TDownloadSystem.SaveSome", [&] {
        WorkOneSlice(FUnsaved, [](TLocalDownloadinfo* Info) { Info->SaveToDatFile(); });
        if (FUnsaved.empty()) FSaveTimer->Stop();
    });
}

void TDownloadSystem::SaveAll() {
    for (TLocalDownloadinfo* info : std::exchange(FUnsaved, {}))
        info->SaveToDatFile();
}

void TDownloadSystem::DownloadNextInQueue() {
    Guarded("procedure TDownloadSystem.DownloadNextInQueue", [&] {
        // The walk ends when the limit is reached: a long queue held the loop at each
        // download's end.
        const TOneLimit once(*this);
        const std::vector<TLocalDownloadinfo*> records = Downloads.FItems;
        for (TLocalDownloadinfo* info : records) {
            if (NumberOfDownloading() >= MaxSimultaneousDownloads()) return;
            if (info->Status == StatusQueued) AddDownload(*info);
        }
    });
}

void TDownloadSystem::DownloadNextInQueueSoon() {
    if (!FQueueTimer) return DownloadNextInQueue();
    if (!FQueueTimer->Running()) FQueueTimer->Start(QueueInterval);
}

void TDownloadSystem::StartNextQueued() {
    Guarded("procedure TDownloadSystem.StartNextQueued", [&] {
        const auto& records = Downloads.FItems;
        const auto next = std::find_if(records.begin(), records.end(), [](const auto* Info) {
            return Info->Status == StatusQueued;
        });
        if (next == records.end() || NumberOfDownloading() >= MaxSimultaneousDownloads()) {
            FQueueTimer->Stop();
            return;
        }
        TLocalDownloadinfo& info = **next;
        AddDownload(info);
        // Still waiting, it would be tried again at every tick.
        if (info.Status == StatusQueued) FQueueTimer->Stop();
    });
}

bool TDownloadSystem::NothingToDownload() const {
    return Downloaders.empty() &&
           std::none_of(Downloads.FItems.begin(), Downloads.FItems.end(),
                        [](const TLocalDownloadinfo* info) { return info->Status == StatusQueued; });
}

int TDownloadSystem::MaxSimultaneousDownloads() const {
    return FLimit ? *FLimit
                  : std::max(MinSimultaneousDownloads,
                             ReadInteger(OptionsSection, "MaxSimultaneousDownloads", 3));
}

TDownloadSystem::TOneLimit::TOneLimit(TDownloadSystem& System)
    : FSystem(System), FEarlier(System.FLimit) {
    FSystem.FLimit = FSystem.MaxSimultaneousDownloads();
}

TDownloadSystem::TOneLimit::~TOneLimit() {
    FSystem.FLimit = FEarlier;
}

bool TDownloadSystem::CountsAgainstLimit(const TDownloader& Downloader) {
    const TLocalDownloadinfo* info = Downloader.FInfo;
    return info && !info->RetryTimer &&
           info->Status.find(StatusCombiningFiles) == std::string::npos;
}

bool TDownloadSystem::CountsDown(const TDownloader& Downloader) {
    return Downloader.FInfo && Downloader.FInfo->RetryTimer;
}

int TDownloadSystem::NumberOfDownloading(const TDownloader* Without) const {
    int running = 0;
    int countingDown = 0;
    for (const TDownloader* downloader : Downloaders) {
        if (downloader == Without) continue;
        if (CountsAgainstLimit(*downloader))
            ++running;
        else if (CountsDown(*downloader))
            ++countingDown;
    }
    // A download counting down to a retry lends its place to the queue meanwhile, but no more
    // of them than the limit: when every server refuses, each borrower failed and lent its
    // place in turn, and the whole queue started, each download with its window.
    return running + std::max(0, countingDown - MaxSimultaneousDownloads());
}

bool TDownloadSystem::QueuedBefore(const TLocalDownloadinfo& Info) const {
    for (const TLocalDownloadinfo* info : Downloads.FItems) {
        if (info == &Info) return false;
        if (info->Status == StatusQueued) return true;
    }
    return false;
}

TDownloader* TDownloadSystem::AssociatedDownloader(const TLocalDownloadinfo& Info) const {
    for (TDownloader* downloader : Downloaders)
        if (downloader->FInfo == &Info) return downloader;
    return nullptr;
}

bool TDownloadSystem::FileNameInUse(const std::string& strFileName) const {
    return std::any_of(FRecords.begin(), FRecords.end(), [&](const auto& info) {
        return info->Status != StatusDone && SameText(info->LocalFileName, strFileName);
    });
}

bool TDownloadSystem::RecordUsesFile(const std::string& FileName) const {
    return std::any_of(FRecords.begin(), FRecords.end(),
                       [&](const auto& info) { return SameText(info->LocalFileName, FileName); });
}

int64_t TDownloadSystem::BytesDownloaded(const std::string& TempFileName) {
    return TPartListing(ExtractFilePath(TempFileName)).BytesOf(TempFileName).value_or(0);
}

TDownloadForms* TDownloadSystem::GetDownloadForms(const TDownloader* Downloader) const {
    for (const auto& forms : DownloadForms)
        if (forms->Downloader.get() == Downloader) return forms.get();
    return nullptr;
}

TDownloadForms* TDownloadSystem::FindDownloadForms(TDownloadId Id) const {
    for (const auto& forms : DownloadForms)
        if (forms->Id == Id && !forms->Released) return forms.get();
    return nullptr;
}

TDownloadForms* TDownloadSystem::LiveForms(const TDownloader* Downloader) const {
    TDownloadForms* forms = GetDownloadForms(Downloader);
    return forms && !forms->Released ? forms : nullptr;
}

TDownloadForms* TDownloadSystem::WorkingForms(const TLocalDownloadinfo& Info) const {
    for (const auto& forms : DownloadForms)
        if (!forms->Released && !forms->Combined && forms->Downloader->FInfo == &Info)
            return forms.get();
    return nullptr;
}

bool TDownloadSystem::IsCombining(const TLocalDownloadinfo& Info) const {
    return std::any_of(DownloadForms.begin(), DownloadForms.end(), [&](const auto& forms) {
        return forms->Combining && forms->Downloader->FInfo == &Info;
    });
}

void TDownloadSystem::RemoveFromDownloaders(const TDownloader* Downloader) {
    std::erase(Downloaders, Downloader);
}

void TDownloadSystem::AllowFree(TDownloadForms& Forms) {
    if (Forms.Released) return;
    Forms.Released = true;
    TDownloader& downloader = *Forms.Downloader;
    RemoveFromDownloaders(&downloader);
    // A new downloader may take the record at once: no part of this one may run on and write
    // into the same part files (a part still fetching when another failed the download).
    if (!downloader.FPaused && !downloader.FAborted) downloader.Pause();
    if (downloader.FUpdateTimer) downloader.FUpdateTimer->Stop();
    // Slots waiting for a login must not be handed one after they are gone.
    if (SiteManager)
        for (const auto& slot : downloader.FSlots.FActive)
            SiteManager->RemoveWaiting(slot.get());
    if (FLinks.Logins) FLinks.Logins->CloseLogins(Forms.Id);
}

void TDownloadSystem::CloseDownloadForm(TDownloadForms& Forms) {
    if (Forms.DownloadForm) Forms.DownloadForm->Close();
}

void TDownloadSystem::UpdateRow(TLocalDownloadinfo& Info) {
    if (FLinks.Rows) FLinks.Rows->UpdateRow(Info);
}

void TDownloadSystem::FreeRecord(TLocalDownloadinfo* Info) {
    const auto owned = std::find_if(FRecords.begin(), FRecords.end(),
                                    [&](const auto& record) { return record.get() == Info; });
    if (owned == FRecords.end()) return;
    std::erase(FUnsaved, Info);
    // A download that paused itself while its save-as dialog waits goes with its record;
    // the record waits for every downloader that still refers to it.
    for (const auto& forms : DownloadForms)
        if (forms->Downloader->FInfo == Info && !forms->Released && !forms->FileInfoAnswered) {
            CloseDownloadForm(*forms);
            AllowFree(*forms);
        }
    FDeleted.push_back(std::move(*owned));
    FRecords.erase(owned);
}

void TDownloadSystem::FreeReleasedForms() {
    Guarded("procedure TDownloadSystem.FreeReleasedForms(Sender: TObject)", [&] {
        // The timer also ticks in a loop nested in a handler (a question the user answers),
        // whose window or download may be among these: the loop frees them once no handler
        // runs, the entries before the records they refer to.
        struct TFreed {
            std::vector<std::unique_ptr<TLocalDownloadinfo>> Records;
            std::vector<std::unique_ptr<TDownloadForms>> Entries;
        };
        auto freed = std::make_unique<TFreed>();
        for (auto& forms : DownloadForms)
            if (forms->Released) freed->Entries.push_back(std::move(forms));
        std::erase(DownloadForms, nullptr);
        for (auto& record : FDeleted)
            if (std::none_of(DownloadForms.begin(), DownloadForms.end(), [&](const auto& forms) {
                    return forms->Downloader->FInfo == record.get();
                }))
                freed->Records.push_back(std::move(record));
        std::erase(FDeleted, nullptr);
        if (!freed->Entries.empty() || !freed->Records.empty()) ReleaseLater(std::move(freed));
    });
}

bool TDownloadSystem::PauseDownload(TLocalDownloadinfo& Info, const std::string& Status,
                                    uint8_t State) {
    if (IsCombining(Info)) return false;
    Guarded("procedure TDownloadSystem.PauseDownload", [&] {
        if (TDownloader* downloader = AssociatedDownloader(Info)) downloader->Pause();
        if (Info.Status == StatusDone) return;
        const std::string before = Info.Status;
        Info.SetStatus(Status);
        Info.State = State;
        SaveRecord(Info, before);
        UpdateRow(Info);
    });
    return true;
}

void TDownloadSystem::DeleteItems(std::vector<TLocalDownloadinfo*> Records) {
    DeleteRecords(std::move(Records), true);
}

void TDownloadSystem::DeleteRecords(std::vector<TLocalDownloadinfo*> Records, bool FilesSoon) {
    Guarded("procedure TForm_Main.DeleteItems", [&] {
        FLoadListing.reset();
        std::erase_if(Records, [&](const TLocalDownloadinfo* Info) { return IsCombining(*Info); });
        // Out of the list in one pass: taken out one by one, each moved the rest of a long list.
        const std::set<const TLocalDownloadinfo*> deleted(Records.begin(), Records.end());
        std::erase_if(Downloads.FItems,
                      [&](const TLocalDownloadinfo* Info) { return deleted.count(Info) > 0; });
        // One listing of the folder names the part files of them all.
        std::optional<TPartListing> listing;
        std::vector<TDownloader*> running;
        std::vector<TRecordRemoval::TRecordFiles> doomed;
        for (TLocalDownloadinfo* info : Records) {
            if (FLinks.Rows) FLinks.Rows->RemoveRow(*info);
            if (TDownloader* downloader = AssociatedDownloader(*info)) {
                // Its abort comes back here once the downloader has stopped.
                running.push_back(downloader);
                continue;
            }
            if (!listing) listing.emplace(PartialDownloadsFolder());
            doomed.push_back(
                TRecordRemoval::FilesOf(info->TempFileName, listing->NamesOf(info->TempFileName)));
            FreeRecord(info);
        }
        FRemoval.Add(std::move(doomed), FilesSoon);
        for (TDownloader* downloader : running)
            downloader->Abort();
    });
}

void TDownloadSystem::RefileCategories(const std::vector<TCategory*>& From, TCategory* To) {
    Guarded("procedure TDownloadSystem.RefileCategories", [&] {
        const auto refile = [&](TLocalDownloadinfo& Info) {
            if (!Info.Category || std::find(From.begin(), From.end(), Info.Category) == From.end())
                return false;
            Info.Category = To;
            Info.SaveToDatFile();
            return true;
        };
        for (TLocalDownloadinfo* info : Downloads.FItems)
            if (refile(*info)) UpdateRow(*info);
        // A new record is listed only once its save-as window is answered, and Schedule
        // keeps the category it was filed under when the window opened.
        for (const auto& forms : DownloadForms)
            if (!forms->Released && !forms->FileInfoAnswered) refile(*forms->Downloader->FInfo);
    });
}

void TDownloadSystem::CategoriesChanged() {
    for (const auto& forms : DownloadForms)
        if (forms->FileInfoForm && !forms->Released && !forms->FileInfoAnswered)
            forms->FileInfoForm->CategoriesChanged();
}

void TDownloadSystem::RemoveFromStringGrid(TLocalDownloadinfo& Info) {
    DeleteRecords({&Info}, false);
}

void TDownloadSystem::FileInfoStart(TDownloadId Id) {
    Guarded("procedure TForm_DownloadFileInfo.Button_StartClick(Sender: TObject)", [&] {
        TDownloadForms* forms = FindDownloadForms(Id);
        if (!forms) return;
        forms->FileInfoAnswered = true;
        TDownloader* downloader = forms->Downloader.get();
        if (!downloader->FPaused) {
            TryToStartDownload(downloader);
            return;
        }
        // It paused itself at the limit while the dialog waited: a new downloader picks the
        // record up, started or queued.
        TLocalDownloadinfo& info = *downloader->FInfo;
        AllowFree(*forms);
        AddDownload(info);
    });
}

void TDownloadSystem::FileInfoSchedule(TDownloadId Id) {
    Guarded("procedure TForm_DownloadFileInfo.Button_ScheduleClick(Sender: TObject)", [&] {
        TDownloadForms* forms = FindDownloadForms(Id);
        if (!forms) return;
        forms->FileInfoAnswered = true;
        TDownloader* downloader = forms->Downloader.get();
        TLocalDownloadinfo& info = *downloader->FInfo;
        info.SetStatus(StatusScheduled);
        info.State = StateScheduled;
        // The pause keeps a scheduled status and releases the entry; one that paused itself
        // at the limit is released here.
        if (downloader->FPaused)
            AllowFree(*forms);
        else
            downloader->Pause();
        info.SaveToDatFile();
        List(info);
        UpdateRow(info);
    });
}

void TDownloadSystem::FileInfoAbort(TDownloadId Id) {
    Guarded("procedure TForm_DownloadFileInfo.Button_AbortClick(Sender: TObject)", [&] {
        TDownloadForms* forms = FindDownloadForms(Id);
        if (!forms) return;
        forms->FileInfoAnswered = true;
        forms->Downloader->Abort();
    });
}

void TDownloadSystem::SlotAuthenticated(TDownloadId Id, TPartDownloadSlot* Slot) {
    Guarded("procedure TDownloadSystem.SlotAuthenticated", [&] {
        TDownloadForms* forms = FindDownloadForms(Id);
        if (!forms || forms->Downloader->FSlots.IndexOf(Slot) < 0) return;
        Slot->FCredentialsGiven = true;
        Slot->Start();
    });
}

void TDownloadSystem::AbortSlotAuthenticated(TDownloadId Id, TPartDownloadSlot* Slot) {
    Guarded("procedure TDownloadSystem.AbortSlotAuthenticated", [&] {
        TDownloadForms* forms = FindDownloadForms(Id);
        if (!forms || forms->Downloader->FSlots.IndexOf(Slot) < 0) return;
        Slot->FCredentialsGiven = true;
        Slot->SetErrorState(fmeCouldntLogin);
    });
}

void TDownloadSystem::CompleteWindowClosed(TDownloadId Id) {
    if (TDownloadForms* forms = FindDownloadForms(Id)) AllowFree(*forms);
}

void TDownloadSystem::ShowDownloadForm(TDownloader* Downloader, bool Activate) {
    Guarded("procedure TDownloadSystem.ShowDownloadForm(Downloader: TDownloader)", [&] {
        TDownloadForms* forms = GetDownloadForms(Downloader);
        if (!forms || !FLinks.Windows) return;
        if (!forms->DownloadForm)
            forms->DownloadForm = FLinks.Windows->CreateDownloadWindow(forms->Id, *Downloader);
        if (forms->DownloadForm) forms->DownloadForm->Show(Activate);
    });
}

void TDownloadSystem::HideDownloadForm(TDownloader* Downloader) {
    TDownloadForms* forms = GetDownloadForms(Downloader);
    if (forms && forms->DownloadForm) forms->DownloadForm->Hide();
}

void TDownloadSystem::CheckTimeOuts() {
    Guarded("procedure TDownloadSystem.CheckTimeOuts", [&] {
        const uint32_t tick = EngineTickCount();
        // A time-out may end a download and take it out of the list.
        const std::vector<TDownloader*> running = Downloaders;
        for (TDownloader* downloader : running)
            if (LiveForms(downloader) && downloader->FInfo->State != StateFailed)
                downloader->CheckSlotsForTimeOut(tick);
    });
}
