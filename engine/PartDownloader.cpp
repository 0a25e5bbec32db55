/*
 * Implements the shared bookkeeping of a part downloader and how one gets made. Fetchers report
 * through ChangeState or Report, which call the slot's FOnChange, while MarkFailed only records a
 * failure so the request's end reports it once. TakeHttpHeader and TakeHttpEnd hand their facts to
 * JudgeHttpHeader and JudgeHttpEnd and act on the verdicts. CreatePartDownloader asks the process
 * factory, the installed one or the Windows standard one, and falls back to
 * TUnsupportedPartDownloader, whose FAlive token keeps a queued failure from reaching a paused,
 * aborted, detached or freed object.
 */
#include "engine/PartDownloader.h"

#include "engine/Constants.h"
#include "engine/EngineLoop.h"
#include "engine/HttpAnswer.h"
#include "engine/PartFiles.h"
#include "engine/ResumePlan.h"
#include "engine/SiteManager.h"
#include "runtime/Strings.h"

#include <utility>

namespace {

// Constructed on the first call; SetPartDownloaderFactory swaps into it and PartDownloaderFactory
// looks here first.
std::unique_ptr<TPartDownloaderFactory>& Installed() {
    static std::unique_ptr<TPartDownloaderFactory> factory;
    return factory;
}

} // namespace

TPartDownloader::TPartDownloader(const std::string& Url, const std::string& FileName,
                                 int64_t StartB, int64_t EndB)
    : FStartB(StartB), FEndB(EndB), FUrl(std::make_unique<TUrl>(Url)), FResumeText(TextUnknown) {
    // Any dot keeps the name as given, even one in a folder name; e.g. "C:\dl\file" with StartB
    // 4096 becomes "C:\dl\file.4096".
    FFileName = FileName.find('.') != std::string::npos ? FileName
                                                        : FileName + "." + std::to_string(StartB);
}

TPartDownloader::~TPartDownloader() = default;

void TPartDownloader::Abort() {
    FAbortRequested = true;
}

void TPartDownloader::Pause() {
    FPauseRequested = true;
}

void TPartDownloader::Detach() {
    // Cleared before Stop, so whatever Stop would report goes nowhere.
    FOnChange = nullptr;
    Stop();
}

void TPartDownloader::TakeSiteLogin() {
    if (SiteManager) {
        SiteManager->SetUrlAuth(*FUrl, FMessage);
        // A login goes only to a host that asked for one: none before its first 401 made the
        // host's record, then the one kept there (what the user typed wins over the URL's).
        FUrl->FUser = SiteManager->GetUser(*FUrl, FMessage);
        FUrl->FPassword = SiteManager->GetPassword(*FUrl, FMessage);
        FUrl->FLoginDecoded = true;
    }
    // Follows the user name alone: with no site manager it reflects whatever FUrl already carried.
    FLoginSent = !FUrl->FUser.empty();
}

std::string TPartDownloader::IfRangeFor(int64_t Pos) const {
    // E.g. a request from 0, or any request to a mirror's URL, gets an empty value.
    return FOwnUrl && Pos > 0 ? IfRangeValue(FVersion) : std::string();
}

bool TPartDownloader::FitsAfterStart(int64_t Bytes) const {
    return PartFitsInRange(FStartB, Bytes);
}

void TPartDownloader::ChangeState(TPartDownloaderState State) {
    FState = State;
    Report();
}

void TPartDownloader::Report() {
    // A copy: the handler may hand this downloader to another slot, which sets FOnChange.
    const TPartDownloaderChangeEvent handler = FOnChange;
    if (handler) handler(this, FState);
}

void TPartDownloader::Touch() {
    FLastTick = EngineTickCount();
}

void TPartDownloader::Fail(TFileMirrorError Error, const std::string& Text) {
    MarkFailed(Error, Text);
    Report();
}

void TPartDownloader::MarkFailed(TFileMirrorError Error, const std::string& Text) {
    FError = Error;
    FErrorText = Text;
    FState = pdsError;
}

void TPartDownloader::BodyReceived(int64_t Len) {
    Touch();
    // Touch above still counts as a sign of life, but the bytes are not counted.
    if (FState == pdsError || FState == pdsLoginRequired) return;
    // Checks both the current offset and the offset after Len; an overflow is recorded without a
    // report and the part is stopped.
    if (!FitsAfterStart(FBytesInFile) || !PartFitsInRange(FStartB + FBytesInFile, Len)) {
        MarkFailed(fmeFilesizeMismatch, StatusFilesizeMismatch);
        return Stop();
    }
    FBytesInFile += Len;
    // With an open end PartLength is 0, so the part runs to the file's end. E.g. FStartB 1000,
    // FEndB 1999: PartLength 1000, so pdsPartFull comes at 1000 bytes.
    if (FEndB > 0 && FBytesInFile >= PartLength()) {
        ChangeState(pdsPartFull);
        // Detached by the report: nothing of this run matters any more.
        if (!FOnChange) return;
        // Checked again because the report may have moved FEndB further; a part still full is
        // stopped, a lengthened one goes on as pdsDownloading.
        if (FEndB > 0 && FBytesInFile >= PartLength()) return Stop();
    }
    // Reported on the first body bytes of a run, and again after a pdsPartFull whose part was
    // lengthened.
    if (FState != pdsDownloading) ChangeState(pdsDownloading);
}

bool TPartDownloader::TakeHttpHeader(const THttpAnswer& Answer, int64_t RequestPos,
                                     int64_t RequestEnd, bool IfRange,
                                     std::shared_ptr<bool> Alive) {
    const THttpHeaderVerdict verdict = JudgeHttpHeader(
        Answer, {RequestPos, FRemoteSize, FKnownSize, FOwnUrl, FVersion, IfRange, RequestEnd});
    // Reset for every answer, so a refused answer leaves no range for TakeHttpEnd.
    FRangeFrom = FRangeEnd = -1;
    // The range support is kept whatever the verdict's kind.
    if (verdict.Resume != ResumeUnknown) {
        FResume = verdict.Resume;
        FResumeText = FResume == ResumeYes ? TextYes : TextNo;
    }
    switch (verdict.Kind) {
    case THttpHeaderVerdict::Login:
        FMessage = verdict.Realm;
        // Set without a report; TakeHttpEnd reports it once the request ends.
        FState = pdsLoginRequired;
        break;
    case THttpHeaderVerdict::Fail:
        // The range support is known before the size is refused; the report may pause or
        // abort the part, which then ends the request itself.
        if (verdict.Error == fmeFilesizeMismatch) {
            ChangeState(pdsResumeKnown);
            // Returning false leaves FState as the report made it, so the pause or abort wins over
            // the size mismatch.
            if (!*Alive || FState == pdsPaused || FAbortRequested || FPauseRequested) return false;
        }
        MarkFailed(verdict.Error, verdict.ErrorText);
        break;
    case THttpHeaderVerdict::Take:
        FAnswerVersion = Answer.Version;
        // Only a 206 answer records where its range began and ended, for JudgeHttpEnd to check the
        // bytes against.
        if (Answer.Status == 206) {
            FRangeFrom = RequestPos;
            FRangeEnd = Answer.RangeEnd;
        }
        ChangeState(pdsResumeKnown);
        // False when a report detached this downloader; nothing more of this answer is taken.
        if (!*Alive) return false;
        if (verdict.SizeFirstKnown) {
            FRemoteSize = verdict.AnnouncedSize;
            ChangeState(pdsSizeKnown);
        }
        // Nothing of an empty file's error page may land in its part file.
        return verdict.WithoutBody && *Alive;
    }
    // Login and failure verdicts stop the request while the run is still live.
    return *Alive;
}

void TPartDownloader::TakeHttpEnd(uint16_t ClientError) {
    THttpEndView end;
    end.ClientError = ClientError;
    end.AbortRequested = FAbortRequested;
    end.PauseRequested = FPauseRequested;
    end.State = FState;
    end.StartB = FStartB;
    end.PartLength = PartLength();
    end.BytesInFile = FBytesInFile;
    end.RemoteSize = FRemoteSize;
    end.CredentialsGiven = FCredentialsGiven;
    // std::exchange hands this run's range to the verdict and resets it, so a following Get starts
    // without one.
    end.RangeFrom = std::exchange(FRangeFrom, -1);
    end.RangeEnd = std::exchange(FRangeEnd, -1);
    const THttpEndVerdict verdict = JudgeHttpEnd(end);
    // The rest is asked with Get, and no state is reported for this end.
    if (verdict.AskRest) return Get();
    if (verdict.DeleteFile)
        if (TPartFileSystem* files = PartFiles()) files->Remove(FFileName);
    // Only a verdict with an error overwrites FError, so one recorded by MarkFailed during the run
    // otherwise stays.
    if (verdict.Error != fmeNone) {
        FError = verdict.Error;
        FErrorText = verdict.ErrorText;
    }
    ChangeState(verdict.State);
}

void TSchemePartDownloaderFactory::Register(const std::string& Scheme, TCreator Creator) {
    // Keys are lower-cased, so "HTTP" and "http" share one creator, and a later Register for a
    // scheme replaces the earlier one.
    FCreators[LowerCase(Scheme)] = std::move(Creator);
}

std::unique_ptr<TPartDownloader> TSchemePartDownloaderFactory::Create(const std::string& Url,
                                                                      const std::string& FileName,
                                                                      int64_t StartB,
                                                                      int64_t EndB) {
    // The scheme comes from parsing Url; an unregistered one yields null.
    const auto found = FCreators.find(LowerCase(TUrl(Url).FProtocol));
    if (found == FCreators.end()) return nullptr;
    return found->second(Url, FileName, StartB, EndB);
}

TPartDownloaderFactory* PartDownloaderFactory() {
    if (Installed()) return Installed().get();
#ifdef _WIN32
    // Made once, on the first call that finds no factory installed, and kept for the process.
    static const std::unique_ptr<TPartDownloaderFactory> standard =
        CreateStandardPartDownloaderFactory();
    return standard.get();
#else
    return nullptr;
#endif
}

std::unique_ptr<TPartDownloaderFactory>
SetPartDownloaderFactory(std::unique_ptr<TPartDownloaderFactory> Factory) {
    return std::exchange(Installed(), std::move(Factory));
}

std::unique_ptr<TPartDownloader> CreatePartDownloader(const std::string& Url,
                                                      const std::string& FileName, int64_t StartB,
                                                      int64_t EndB) {
    TPartDownloaderFactory* factory = PartDownloaderFactory();
    std::unique_ptr<TPartDownloader> part =
        factory ? factory->Create(Url, FileName, StartB, EndB) : nullptr;
    // Never returns null: with no factory or no creator for the scheme, the part fails at Get like
    // an unreachable host.
    if (!part) part = std::make_unique<TUnsupportedPartDownloader>(Url, FileName, StartB, EndB);
    return part;
}

TUnsupportedPartDownloader::~TUnsupportedPartDownloader() {
    *FAlive = false;
}

void TUnsupportedPartDownloader::Get() {
    Touch();
    // Clears the request flags so a restart after Pause or Abort is not taken as paused or aborted
    // again.
    FAbortRequested = FPauseRequested = false;
    TEngineLoop* loop = EngineLoop();
    // Without an engine loop the failure is never reported and the part keeps its state.
    if (!loop) return;
    // Reported from the loop: the caller is still setting up its parts.
    loop->Post([this, alive = FAlive] {
        // The token is captured by value, so the check still works after this object is freed.
        if (*alive) Fail(fmeCouldntConnect, StatusCouldntConnect);
    });
}

void TUnsupportedPartDownloader::Abort() {
    TPartDownloader::Abort();
    *FAlive = false;
    // The old token, now false, cancels a failure already queued; the new one serves the next Get.
    FAlive = std::make_shared<bool>(true);
    // Deleted here, since no request end runs to do it.
    if (TPartFileSystem* files = PartFiles()) files->Remove(FFileName);
    ChangeState(pdsAborted);
}

void TUnsupportedPartDownloader::Pause() {
    TPartDownloader::Pause();
    *FAlive = false;
    FAlive = std::make_shared<bool>(true);
    ChangeState(pdsPaused);
}

void TUnsupportedPartDownloader::Detach() {
    *FAlive = false;
    TPartDownloader::Detach();
}
