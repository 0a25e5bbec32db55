#pragma once
// The part downloader over FTP: one client per part, driven through login, binary type,
// change of folder, size, restart offset and retrieval from that offset; the client writes
// the data into the part file itself, up to the part's end and no further; this object
// watches the count, stops the transfer at the part's end and judges completeness by the
// part file's length. Owns its client, which it lets go through the client's deferred
// Release (it may be inside the client's event).
// Windows only; GUI thread only.
#include "engine/PartDownloader.h"
#include "transport/FtpClient.h"

#include <cstdint>
#include <memory>
#include <string>

class TFTPPartDownloader : public TPartDownloader {
  public:
    using TPartDownloader::TPartDownloader;
    ~TFTPPartDownloader() override;

    void Get() override;
    void Abort() override;
    void Pause() override;
    void Stop() override;
    void Detach() override;

    std::unique_ptr<TFtpClient> FFtpClient; // let go through ReleaseClient only
    int64_t FBytesAtStart = 0;              // length of the part file when Get started

  private:
    void CreateClient();
    void ReleaseClient();
    void OnFtpClientProgress(int64_t Count, bool& Abort);
    void FtpClientRequestDone(int RqType);
    void FtpClientSessionConnected();
    void FtpClientOnStateChange();
    // The transfer limit for the part's current end: the client takes no byte past it.
    void ApplyTransferLimit();
    // REST refused: from 0 the whole file is fetched anew, elsewhere the part fails.
    void ResumeRefused();
    void CompletenessTest();
    // Ends the run from the loop when it could not even begin.
    void FailLater(TFileMirrorError Error, const std::string& Text);
    // The failure without its report: the end of every request reports once.

    std::string FClientUrl; // the URL the client was set up for
    // The server answered SIZE: FRemoteSize is the file's size, 0 for an empty file.
    bool FSizeAnswered = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
