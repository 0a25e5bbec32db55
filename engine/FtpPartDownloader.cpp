#include "engine/FtpPartDownloader.h"

#include "engine/Constants.h"
#include "engine/EngineLoop.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/ResumePlan.h"
#include "runtime/FileStream.h"
#include "runtime/Files.h"
#include "runtime/Strings.h"
#include "transport/FtpArguments.h"

#include <algorithm>

TFTPPartDownloader::~TFTPPartDownloader() {
    *FAlive = false;
    ReleaseClient();
}

void TFTPPartDownloader::ReleaseClient() {
    if (!FFtpClient) return;
    // Silences the client first: it may be the one whose event is running now.
    TCustomFtpCli::Release(std::move(FFtpClient));
}

void TFTPPartDownloader::FailLater(TFileMirrorError Error, const std::string& Text) {
    if (TEngineLoop* loop = EngineLoop())
        loop->Post([this, alive = FAlive, Error, Text] {
            if (*alive) Fail(Error, Text);
        });
}

void TFTPPartDownloader::CreateClient() {
    FFtpClient = std::make_unique<TFtpClient>();
    TFtpClient& client = *FFtpClient;
    const bool proxy = ReadBool(OptionsSection, "UseFTPProxy", UseProxySettings());
    if (proxy) {
        client.HostName = ReadString(OptionsSection, "FTPProxyAddress", "");
        client.Port = ReadString(OptionsSection, "FTPProxyPort", "");
        client.UserName =
            DecodedLogin(FUrl->FUser) + "@" + FUrl->FHost + ":" + IntToStr(FUrl->FPort);
    } else {
        client.HostName = FUrl->FHost;
        client.Port = IntToStr(FUrl->FPort);
        client.UserName = DecodedLogin(FUrl->FUser);
    }
    // The server names its files plainly; a URL escapes them.
    client.HostDirName = FtpPathFromUrl(FUrl->FPath.empty() ? "/" : FUrl->FPath);
    client.PassWord = DecodedLogin(FUrl->FPassword);
    client.HostFileName = FtpPathFromUrl(FUrl->FFileName);
    client.Options |= ftpNoAutoStartDownloadAt;
    client.SetPassive(proxy || ReadBool(OptionsSection, "PassiveMode", false));

    client.OnProgress = [this](TCustomFtpCli*, int64_t Count, bool& Abort) {
        Guarded("procedure TFTPPartDownloader.OnFtpClientProgress",
                [&] { OnFtpClientProgress(Count, Abort); });
    };
    client.OnRequestDone = [this](TCustomFtpCli*, TFtpRequest RqType, uint16_t) {
        Guarded("procedure TFTPPartDownloader.FtpClientRequestDone",
                [&] { FtpClientRequestDone(RqType); });
    };
    client.OnSessionConnected = [this](TCustomFtpCli*, uint16_t) {
        Guarded("procedure TFTPPartDownloader.FtpClientSessionConnected",
                [&] { FtpClientSessionConnected(); });
    };
    client.OnStateChange = [this](TCustomFtpCli*) {
        Guarded("procedure TFTPPartDownloader.FtpClientOnStateChange",
                [&] { FtpClientOnStateChange(); });
    };
    FClientUrl = FUrl->FUrl;
}

void TFTPPartDownloader::Get() {
    Guarded("procedure TFTPPartDownloader.Get", [&] {
        Touch();
        FAbortRequested = FPauseRequested = false;
        // A restart on another mirror needs a session with that server.
        if (FFtpClient && FClientUrl != FUrl->FUrl) ReleaseClient();
        if (!FFtpClient) CreateClient();
        TFtpClient& client = *FFtpClient;
        client.LocalFileName = FFileName;
        if (FileExists(FFileName)) {
            FBytesAtStart = FileSize(FFileName);
        } else {
            try {
                TFileStream(FFileName, fmCreate);
            } catch (const EStreamError&) {
                return FailLater(fmeCouldntConnect, StatusCouldntConnect);
            }
            FBytesAtStart = 0;
        }
        // Offsets past 2^63 - 1 cannot be asked for nor counted.
        if (!FitsAfterStart(FBytesAtStart))
            return FailLater(fmeFilesizeMismatch, StatusFilesizeMismatch);
        client.RestartOffset = FStartB + FBytesAtStart;
        client.LocalOffset = FBytesAtStart;
        ApplyTransferLimit();
        FBytesInFile = FBytesAtStart;

        if (client.Connected()) {
            if (client.State() == fsReady) client.ResumeRetrieve();
            return;
        }
        client.ConnectLogin();
        ChangeState(pdsConnecting);
    });
}

void TFTPPartDownloader::ApplyTransferLimit() {
    // The part's bytes and none past them: the server sends on to the end of the file, and
    // a byte past the part is no byte of the download. A limit of 0 would mean none.
    const int64_t left = PartLength() - FBytesAtStart;
    if (FFtpClient) FFtpClient->TransferLimit = FEndB > 0 ? std::max<int64_t>(left, 1) : 0;
}

void TFTPPartDownloader::FtpClientRequestDone(int RqType) {
    Touch();
    const std::shared_ptr<bool> alive = FAlive;
    TFtpClient& client = *FFtpClient;
    const int reply = client.ReplyCode();
    switch (RqType) {
    case ftpConnectLogin:
        if (reply == 230) {
            ChangeState(pdsConnected);
            if (*alive && FFtpClient) FFtpClient->SetTypeBinary();
            return;
        }
        if (reply == 530)
            MarkFailed(fmeCouldntLogin, StatusCouldntLogin);
        else
            MarkFailed(fmeCouldntConnect, StatusCouldntConnect);
        if (client.Connected()) client.Abort();
        break;
    case ftpTypeSet:
        client.Cwd();
        break;
    case ftpCwd:
        if (reply == 250)
            client.Size();
        else
            MarkFailed(fmeFileNotFound, StatusFileNotFound);
        break;
    case ftpSize:
        if (reply != 213) {
            MarkFailed(fmeFileNotFound, StatusFileNotFound);
            break;
        }
        // Bytes of another file must never be spliced into this download.
        if (FKnownSize > 0 && client.RemoteSize() != FKnownSize) {
            MarkFailed(fmeFilesizeMismatch, StatusFilesizeMismatch);
            break;
        }
        FRemoteSize = client.RemoteSize();
        FSizeAnswered = true;
        ChangeState(pdsSizeKnown);
        if (*alive && FFtpClient) FFtpClient->Rest();
        return;
    case ftpRest:
        FResume = reply == 350 ? ResumeYes : ResumeNo;
        FResumeText = FResume == ResumeYes ? TextYes : TextNo;
        ChangeState(pdsResumeKnown);
        if (!*alive || !FFtpClient) return;
        if (FResume == ResumeYes) return FFtpClient->ResumeRetrieve();
        return ResumeRefused();
    case ftpResumeRetrieve:
        if (reply == 502) {
            FResume = ResumeNo;
            FResumeText = TextNo;
            ChangeState(pdsResumeKnown);
            if (!*alive || !FFtpClient) return;
            return ResumeRefused();
        }
        CompletenessTest();
        break;
    case ftpRetrieve:
        CompletenessTest();
        break;
    default:
        return;
    }
    if (*alive) Report();
}

void TFTPPartDownloader::ResumeRefused() {
    if (FStartB > 0) {
        Fail(fmeResumeNotSupported, StatusResumeNotSupported);
        return;
    }
    // The whole file comes again from its first byte: whatever the part file held goes,
    // or the new bytes would land behind it.
    FBytesAtStart = 0;
    FBytesInFile = 0;
    FFtpClient->LocalOffset = 0;
    FFtpClient->RestartOffset = 0;
    ApplyTransferLimit();
    FFtpClient->Retrieve();
}

void TFTPPartDownloader::CompletenessTest() {
    // A part that failed during its transfer keeps that failure.
    if (FState == pdsError) return;
    // An open end (the whole file) is complete with all the bytes the server announced, an
    // empty file at once; with no size told, a byte at least.
    const int64_t needed = FEndB > 0 ? PartLength() : (FSizeAnswered ? FRemoteSize - FStartB : 1);
    const int64_t have = FileExists(FFileName) ? FileSize(FFileName) : 0;
    FBytesInFile = have;
    // The part file would not take the data (a full disk): a fault of this computer, not of
    // the server; what the file holds stays for a later run.
    if (FFtpClient && FFtpClient->LocalWriteFailed())
        MarkFailed(fmeLocalWrite, WriteFailureStatus(FFtpClient->LocalWriteFailure()));
    else if (have < needed)
        MarkFailed(fmeLostConnection, StatusLostConnection);
    else
        FState = pdsComplete;
}

void TFTPPartDownloader::OnFtpClientProgress(int64_t Count, bool& Abort) {
    Touch();
    const std::shared_ptr<bool> alive = FAlive;
    if (FAbortRequested || FPauseRequested) Abort = true;
    if (!FitsAfterStart(FBytesAtStart) || !PartFitsInRange(FStartB + FBytesAtStart, Count)) {
        // Bytes past offset 2^63 - 1 cannot be counted: the part fails when its transfer ends.
        MarkFailed(fmeFilesizeMismatch, StatusFilesizeMismatch);
        Abort = true;
        return;
    }
    FBytesInFile = FBytesAtStart + Count;
    if (FState != pdsDownloading) {
        ChangeState(pdsDownloading);
        if (!*alive) return;
    }
    if (FEndB > 0 && FBytesInFile >= PartLength()) {
        // The controller may lengthen the part to take in the next one.
        ChangeState(pdsPartFull);
        if (!*alive) return;
        if (FEndB > 0 && FBytesInFile >= PartLength()) Abort = true;
    }
    ApplyTransferLimit();
}

void TFTPPartDownloader::FtpClientSessionConnected() {
    Touch();
    ChangeState(pdsConnected);
}

void TFTPPartDownloader::FtpClientOnStateChange() {
    Touch();
    if (FFtpClient && FFtpClient->State() == fsAwaitReply) ChangeState(pdsConnected);
}

void TFTPPartDownloader::Abort() {
    Guarded("procedure TFTPPartDownloader.Abort", [&] {
        TPartDownloader::Abort();
        ReleaseClient();
        FState = pdsAborted;
        if (FileExists(FFileName)) DeleteFile(FFileName);
        Report();
    });
}

void TFTPPartDownloader::Pause() {
    Guarded("procedure TFTPPartDownloader.Pause", [&] {
        TPartDownloader::Pause();
        ReleaseClient();
        ChangeState(pdsPaused);
    });
}

void TFTPPartDownloader::Stop() {
    Guarded("procedure TFTPPartDownloader.Stop", [&] {
        ReleaseClient();
        Report();
    });
}

void TFTPPartDownloader::Detach() {
    Guarded("procedure TFTPPartDownloader.Detach", [&] {
        FOnChange = nullptr;
        *FAlive = false;
        FAlive = std::make_shared<bool>(true);
        ReleaseClient();
    });
}
