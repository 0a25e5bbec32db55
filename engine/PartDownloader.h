#pragma once
// The fetch of one byte range of one file from one URL into one part file, appending to
// what the file already holds, and the states it reports to its part slot. TPartDownloader
// is the base of the HTTP and FTP fetchers; the slot owns it. The part downloaders are made
// by the factory of the process, by URL scheme, so a scheme nobody speaks fails at once.
// Portable; GUI thread only.
#include "engine/FileMirror.h"
#include "engine/FileVersion.h"
#include "engine/Url.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

enum TPartDownloaderState : uint8_t {
    pdsConnecting = 0,
    pdsConnected = 1,     // connected (HTTP) or logged in (FTP)
    pdsLoginRequired = 2, // HTTP 401; the realm is in FMessage
    pdsMirrorFailed = 3,  // reserved
    pdsSizeKnown = 4,
    pdsResumeKnown = 5,
    pdsDownloading = 6,
    pdsComplete = 7,
    pdsStopped = 8, // reserved
    pdsPartFull = 9,
    pdsError = 10, // FError and FErrorText say why
    pdsAborted = 11,
    pdsPaused = 12,
    pdsIdle = 15, // set by the controller: waits for a finished part's connection
};

// FResume: whether the server serves byte ranges.
enum : uint8_t { ResumeYes = 0, ResumeNo = 1, ResumeUnknown = 2 };

class TPartDownloader;
struct THttpAnswer;
using TPartDownloaderChangeEvent =
    std::function<void(TPartDownloader* Part, TPartDownloaderState State)>;

class TPartDownloader {
  public:
    // FileName without a "." gets "." and the decimal StartB appended.
    TPartDownloader(const std::string& Url, const std::string& FileName, int64_t StartB,
                    int64_t EndB);
    virtual ~TPartDownloader();
    TPartDownloader(const TPartDownloader&) = delete;
    TPartDownloader& operator=(const TPartDownloader&) = delete;

    // Starts, or restarts with the current FUrl, FFileName, FStartB and FEndB.
    virtual void Get() = 0;
    // Ends in pdsAborted with the part file deleted.
    virtual void Abort();
    // Ends in pdsPaused with the part file kept.
    virtual void Pause();
    // Ends the transfer without a request flag; the end reports the state reached.
    virtual void Stop() = 0;
    // Lets go at once, before the owner frees this object later: no more reports, the
    // transfer ended, the part file closed (so it can be deleted or cut). The owner may
    // call it inside this object's own event.
    virtual void Detach();

    // Bytes of the range [FStartB, FEndB]; 0 while the end is open.
    int64_t PartLength() const { return FEndB > 0 ? FEndB - FStartB + 1 : 0; }
    void SetUrl(const std::string& Url) { FUrl = std::make_unique<TUrl>(Url); }
    void SetUrl(const TUrl& Url) { FUrl = std::make_unique<TUrl>(Url); }

    int64_t FStartB = 0;
    int64_t FEndB = 0; // inclusive; 0 = to the end of the file
    std::string FFileName;
    std::unique_ptr<TUrl> FUrl;
    TPartDownloaderChangeEvent FOnChange;
    // Size announced by the first answer (0 until then, -1 when an answer had no length).
    int64_t FRemoteSize = 0;
    // The file size the download already knows (0 when none); an answer announcing
    // another size fails with fmeFilesizeMismatch, so no foreign bytes are spliced in.
    int64_t FKnownSize = 0;
    // The part fetches from the download's own URL, whose answers must be of FVersion (the
    // version the download started on; unknown before its first answer).
    bool FOwnUrl = false;
    TFileVersion FVersion;
    // The validators of the last answer taken.
    TFileVersion FAnswerVersion;
    int64_t FBytesInFile = 0;
    bool FAbortRequested = false;
    bool FPauseRequested = false;
    TFileMirrorError FError = fmeNone;
    std::string FErrorText;
    uint8_t FResume = ResumeUnknown;
    std::string FResumeText;
    uint32_t FLastTick = 0; // last sign of life, read by the time-out check
    std::string FMessage;   // realm of a 401 answer
    bool FCredentialsGiven = false;
    bool FLoginSent = false; // the last request carried a login for the server
    TPartDownloaderState FState = pdsConnecting;

  protected:
    // The login for FUrl's host and the realm FMessage, kept by the site manager, replaces
    // FUrl's own (a host gets none before its first 401 made its record); sets FLoginSent.
    void TakeSiteLogin();
    // The If-Range value of a request from Pos: the kept version's, for a part of the
    // download's own URL that continues its file; empty otherwise.
    std::string IfRangeFor(int64_t Pos) const;
    // Whether Bytes more from the part's start keep the next offset within 2^63 - 1.
    bool FitsAfterStart(int64_t Bytes) const;
    // Sets FState and reports it.
    void ChangeState(TPartDownloaderState State);
    // Reports FState through FOnChange.
    void Report();
    // Marks a sign of life for the time-out check.
    void Touch();
    // State pdsError with the code and text, reported.
    void Fail(TFileMirrorError Error, const std::string& Text);
    // The same, left for the end of the run to report (once).
    void MarkFailed(TFileMirrorError Error, const std::string& Text);
    // Len body bytes were appended to the part file: counts them, reports pdsPartFull when
    // the part's length is reached (and Stops when the controller did not lengthen it),
    // else pdsDownloading once. Ignored after a failure or a login request. Bytes that would
    // pass offset 2^63 - 1 are not counted: the part fails with fmeFilesizeMismatch, left
    // for the end of the request to report.
    void BodyReceived(int64_t Len);
    // Takes the header of an answer to a request from RequestPos to RequestEnd (0: the end of
    // the file; asked with If-Range when IfRange) as JudgeHttpHeader judges it: the range
    // support, then a login request or a failure (both left for the end of the request to
    // report), else its validators, pdsResumeKnown and, with the first size, pdsSizeKnown.
    // Alive is the caller's token for this run, a copy so that a Detach inside a report
    // is seen. True when the request must be stopped by the caller: the answer was refused,
    // or its body is none of the file.
    bool TakeHttpHeader(const THttpAnswer& Answer, int64_t RequestPos, int64_t RequestEnd,
                        bool IfRange, std::shared_ptr<bool> Alive);
    // Ends a request as JudgeHttpEnd judges it (the part file deleted through PartFiles
    // when the verdict says so) and reports the state it ends in, or asks for the rest with
    // Get when the verdict says so.
    void TakeHttpEnd(uint16_t ClientError);

  private:
    // Where the range answer of this run began; -1 when the run took none.
    int64_t FRangeFrom = -1;
    // The last byte that range answer named; -1 when it named none.
    int64_t FRangeEnd = -1;
};

// Stands in for a scheme no part downloader speaks: Get fails, from the loop, with
// "Couldn't connect to host", so the part moves on like any other failed part.
class TUnsupportedPartDownloader : public TPartDownloader {
  public:
    using TPartDownloader::TPartDownloader;
    ~TUnsupportedPartDownloader() override;
    void Get() override;
    void Abort() override;
    void Pause() override;
    void Stop() override {}
    void Detach() override;

  private:
    // Cleared when detached or freed, so a failure still queued changes nothing.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Makes a part downloader for a URL's scheme.
class TPartDownloaderFactory {
  public:
    virtual ~TPartDownloaderFactory() = default;
    // Null when no part downloader speaks the URL's scheme (see CreatePartDownloader).
    virtual std::unique_ptr<TPartDownloader>
    Create(const std::string& Url, const std::string& FileName, int64_t StartB, int64_t EndB) = 0;
};

// The factory by scheme name ("http", "ftp"; letter case ignored).
class TSchemePartDownloaderFactory : public TPartDownloaderFactory {
  public:
    using TCreator = std::function<std::unique_ptr<TPartDownloader>(
        const std::string& Url, const std::string& FileName, int64_t StartB, int64_t EndB)>;

    void Register(const std::string& Scheme, TCreator Creator);
    std::unique_ptr<TPartDownloader> Create(const std::string& Url, const std::string& FileName,
                                            int64_t StartB, int64_t EndB) override;

  private:
    std::map<std::string, TCreator> FCreators; // by lower-case scheme
};

// The factory of the process: the one installed last, else the standard one on Windows
// (CreateStandardPartDownloaderFactory); none on other systems until a test installs one.
TPartDownloaderFactory* PartDownloaderFactory();
std::unique_ptr<TPartDownloaderFactory>
SetPartDownloaderFactory(std::unique_ptr<TPartDownloaderFactory> Factory);
// The HTTP and FTP part downloaders; made by the Windows implementation.
std::unique_ptr<TPartDownloaderFactory> CreateStandardPartDownloaderFactory();
// A part downloader from the factory of the process, else a TUnsupportedPartDownloader.
std::unique_ptr<TPartDownloader> CreatePartDownloader(const std::string& Url,
                                                      const std::string& FileName, int64_t StartB,
                                                      int64_t EndB);
