#include "engine/HTTPPartDownloader.h"

#include "engine/Constants.h"
#include "engine/EngineLoop.h"
#include "engine/HttpAnswer.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/FileStream.h"
#include "runtime/Files.h"
#include "runtime/Strings.h"
#include "transport/HttpProt.h"

#include <vector>

THTTPPartDownloader::THTTPPartDownloader(const std::string& Url, const std::string& FileName,
                                         int64_t StartB, int64_t EndB)
    : TPartDownloader(Url, FileName, StartB, EndB) {}

THTTPPartDownloader::~THTTPPartDownloader() {
    *FAlive = false;
    if (FHttpCli) FHttpCli->BodyStream = nullptr;
    FHttpCli.reset();
}

bool THTTPPartDownloader::Busy() const {
    return FHttpCli && FHttpCli->State() != hsIdle;
}

void THTTPPartDownloader::OpenPartFile() {
    if (!FileExists(FFileName)) TFileStream(FFileName, fmCreate | fmShareDenyWrite);
    FStream = std::make_unique<TFileStream>(FFileName, fmOpenReadWrite | fmShareDenyWrite);
    FStream->Seek(0, TSeekOrigin::soEnd);
}

void THTTPPartDownloader::ClosePartFile() {
    if (FHttpCli) FHttpCli->BodyStream = nullptr;
    FStream.reset();
}

void THTTPPartDownloader::FailLater(TFileMirrorError Error, const std::string& Text) {
    if (TEngineLoop* loop = EngineLoop())
        loop->Post([this, alive = FAlive, Error, Text] {
            if (*alive) Fail(Error, Text);
        });
}

void THTTPPartDownloader::EndLater() {
    if (TEngineLoop* loop = EngineLoop())
        loop->Post([this, alive = FAlive] {
            if (*alive) RequestDone(0);
        });
}

void THTTPPartDownloader::Get() {
    Guarded("procedure THTTPPartDownloader.Get", [&] {
        FAbortRequested = FPauseRequested = false;
        Touch();
        if (!FHttpCli) {
            FHttpCli = std::make_unique<THttpCli>();
            FHttpCli->OnSessionConnected = [this](THttpCli*) {
                Touch();
                ChangeState(pdsConnected);
            };
            FHttpCli->OnHeaderData = [this](THttpCli*) { Touch(); };
            FHttpCli->OnHeaderEnd = [this](THttpCli*) {
                Guarded("procedure THTTPPartDownloader.HeaderEnd", [&] { HeaderEnd(); });
            };
            FHttpCli->OnDocData = [this](THttpCli*, const void*, int Len) {
                Guarded("procedure THTTPPartDownloader.DocData", [&] { DocData(Len); });
            };
            FHttpCli->OnRequestDone = [this](THttpCli*, THttpRequest, uint16_t Error) {
                Guarded("procedure THTTPPartDownloader.RequestDone", [&] { RequestDone(Error); });
            };
            // The client has no property for If-Range; it goes right after the Range line
            // it qualifies (RFC 7233 section 3.2), on every request of a redirect chain.
            FHttpCli->OnCommand = [this](THttpCli*, std::string& Line) {
                if (!FIfRange.empty() && StartsText("Range:", Line))
                    Line += "\r\nIf-Range: " + FIfRange;
            };
        }
        // A run still going (a restart on another mirror) ends quietly first.
        if (Busy()) {
            ClosePartFile();
            FHttpCli->Abort();
        }
        THttpCli& client = *FHttpCli;
        // The client would prefer a login inside the URL text to the one set below.
        client.URL = UrlWithoutLogin(FUrl->FUrl);

        TakeSiteLogin();
        client.Username = FUrl->FUser;
        client.Password = FUrl->FPassword;

        if (ReadBool(OptionsSection, "UseHTTPProxy", UseProxySettings())) {
            client.Proxy = ReadString(OptionsSection, "HTTPProxyAddress", "");
            client.ProxyPort = ReadString(OptionsSection, "HTTPProxyPort", "");
            client.ProxyUsername = ReadString(OptionsSection, "HTTPProxyUser", "");
            client.ProxyPassword = ReadProtectedString(OptionsSection, "HTTPProxyPass", "");
        } else {
            client.Proxy.clear();
        }
        client.Accept = "*/*";
        client.Agent = "Brio Downloader";

        try {
            OpenPartFile();
        } catch (const EStreamError&) {
            return FailLater(fmeCouldntConnect, StatusCouldntConnect);
        }
        FBytesInFile = FStream->Size();
        if (!FitsAfterStart(FBytesInFile)) {
            ClosePartFile();
            return FailLater(fmeFilesizeMismatch, StatusFilesizeMismatch);
        }
        FRequestPos = FStartB + FBytesInFile;
        // Nothing is asked past a known end: what a server sends beyond it is wasted, and
        // a stopped run cannot take back what already left the server.
        FRequestEnd = FEndB;
        if (FRequestEnd > 0 && FRequestPos > FRequestEnd) {
            ClosePartFile();
            return EndLater();
        }
        FIfRange = IfRangeFor(FRequestPos);
        client.SetContentRangeBegin(IntToStr(FRequestPos));
        client.SetContentRangeEnd(FRequestEnd > 0 ? IntToStr(FRequestEnd) : "");
        client.BodyStream = FStream.get();
        Touch();
        client.BeginGet();
    });
}

void THTTPPartDownloader::HeaderEnd() {
    Touch();
    // A run already failed (a time-out) or stopped ends with its own verdict: the header
    // the client closes on an abort is not the server's.
    if (FState == pdsError || FAbortRequested || FPauseRequested) return;
    THttpCli& client = *FHttpCli;
    // The client follows a redirect (or fails) on its own: this header is not the file's.
    if (client.RedirectSeen()) return;
    // The file came from where the client was sent: later runs go there at once.
    if (client.EffectiveUrl() != client.URL) SetUrl(client.EffectiveUrl());

    THttpAnswer answer;
    answer.Status = client.ReplyStatus();
    answer.Reason = client.ReplyReason();
    answer.ContentLength = client.ReplyLength();
    answer.RangeBegin = StrToIntDef(client.ContentRangeBegin(), -1);
    answer.RangeEnd = StrToIntDef(client.ContentRangeEnd(), -1);
    answer.RangeTotal = client.ContentRangeTotal();
    answer.AcceptRanges = client.AcceptRanges();
    if (client.AuthChallenges().Count() > 0) answer.FirstChallenge = client.AuthChallenges()[0];
    const TStringList& lines = client.ReplyHeaderLines();
    std::vector<std::string> header;
    for (int i = 0; i < lines.Count(); ++i)
        header.push_back(lines[i]);
    answer.Version = VersionOfHeader(header);
    // Nothing of an error page or a refused answer is wanted.
    if (TakeHttpHeader(answer, FRequestPos, FRequestEnd, !FIfRange.empty(), FAlive) && FHttpCli)
        FHttpCli->Abort();
}

void THTTPPartDownloader::DocData(int Len) {
    // Detached: the client may still hand over what it had read.
    if (FStream) BodyReceived(Len);
}

void THTTPPartDownloader::RequestDone(uint16_t Error) {
    Touch();
    // The part was lengthened (it took in the next one) while its bounded request ran:
    // the rest is asked for by a new request.
    if (Error == 0 && !FAbortRequested && !FPauseRequested && FState == pdsDownloading &&
        FRequestEnd > 0 && FEndB > FRequestEnd && FBytesInFile > FRequestEnd - FStartB) {
        ClosePartFile();
        return Get();
    }
    const std::string writeFailure = FStream ? FStream->WriteFailure() : "";
    if (FStream) {
        // The body of an error page or a refused answer never stays in the part file.
        if (FState == pdsError || FState == pdsLoginRequired || FAbortRequested)
            FStream->SetSize(FBytesInFile);
        ClosePartFile();
    }
    // The part file would not take the body (a full disk): a fault of this computer, not of
    // the server; what the file holds stays for a later run.
    if (Error == httperrBodyWrite && FState != pdsError)
        MarkFailed(fmeLocalWrite, WriteFailureStatus(writeFailure));
    TakeHttpEnd(Error);
}

void THTTPPartDownloader::Abort() {
    Guarded("procedure THTTPPartDownloader.Abort", [&] {
        TPartDownloader::Abort();
        const bool running = Busy() && FStream;
        // Closed at once, not when the request's end comes from the loop: a download
        // started again at once opens (or deletes) the same part file.
        ClosePartFile();
        if (running)
            FHttpCli->Abort();
        else
            RequestDone(0);
    });
}

void THTTPPartDownloader::Pause() {
    Guarded("procedure THTTPPartDownloader.Pause", [&] {
        TPartDownloader::Pause();
        ClosePartFile();
        if (Busy())
            FHttpCli->Abort();
        else
            ChangeState(pdsPaused);
    });
}

void THTTPPartDownloader::Stop() {
    Guarded("procedure THTTPPartDownloader.Stop", [&] {
        if (FHttpCli) FHttpCli->Abort();
    });
}

void THTTPPartDownloader::Detach() {
    Guarded("procedure THTTPPartDownloader.Detach", [&] {
        FOnChange = nullptr;
        *FAlive = false;
        FAlive = std::make_shared<bool>(true);
        ClosePartFile();
        if (FHttpCli) FHttpCli->Abort();
    });
}
