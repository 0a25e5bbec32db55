#pragma once
// How an HTTP part downloader judges an answer: at the end of its header (log in, fail,
// or take it, with the range support and the file size it announces) and at the end of its
// request (the state the part ends in). Kept apart from the socket code so every case can
// be tested natively. Portable.
#include "engine/FileVersion.h"
#include "engine/PartDownloader.h"

#include <cstdint>
#include <string>

// What the header of a final (not redirecting) answer said.
struct THttpAnswer {
    int Status = 0;
    std::string Reason;
    int64_t ContentLength = -1; // -1: no Content-Length
    int64_t RangeBegin = -1;    // of Content-Range; -1: none or unreadable
    int64_t RangeEnd = -1;      // of Content-Range; -1: none or unreadable
    int64_t RangeTotal = -1;    // of Content-Range; -1: none, "*" or unreadable
    std::string AcceptRanges;
    std::string FirstChallenge; // the first WWW-Authenticate value
    TFileVersion Version;
};

// Where the part stands when the answer comes.
struct THttpPartView {
    int64_t Pos = 0;        // the byte asked for: start + bytes already in the part file
    int64_t RemoteSize = 0; // from an earlier answer to this downloader
    int64_t KnownSize = 0;  // the download's size, 0 when not known
    // The part fetches from the download's own URL: an answer naming another version than
    // Version (another validator or size, or a whole file to an If-Range request) fails
    // with fmeFileChanged.
    bool OwnUrl = false;
    TFileVersion Version; // kept from the download's first answer; unknown before it
    bool IfRange = false; // the request asked with If-Range
    int64_t End = 0;      // the last byte asked for; 0 for the end of the file
};

struct THttpHeaderVerdict {
    enum TKind : uint8_t { Login, Fail, Take } Kind = Take;
    std::string Realm;                // Login
    TFileMirrorError Error = fmeNone; // Fail
    std::string ErrorText;            // Fail
    uint8_t Resume = ResumeUnknown;   // judged before a failure of ranges or size
    // The whole file's size by this answer; -1 unknown. A range that names no size but fits a
    // known one is taken as of that size.
    int64_t AnnouncedSize = -1;
    bool SizeFirstKnown = false; // RemoteSize was 0: report pdsSizeKnown
    // Take: the body is an error page, none of the file (the file ends where the part
    // stands).
    bool WithoutBody = false;
};

// The realm of a challenge: what follows the first "=" and its opening quote, up to the
// next '"'.
std::string ExtractRealm(const std::string& Text);

// The size of the whole file that an answer announces: the Content-Range total for 206,
// else the Content-Length; -1 when none.
int64_t AnnouncedFileSize(const THttpAnswer& Answer);

THttpHeaderVerdict JudgeHttpHeader(const THttpAnswer& Answer, const THttpPartView& Part);

// The end of a request.
struct THttpEndView {
    uint16_t ClientError = 0; // 0 done, 3 aborted on request, else failed
    bool AbortRequested = false;
    bool PauseRequested = false;
    TPartDownloaderState State = pdsConnecting;
    int64_t StartB = 0;
    int64_t PartLength = 0; // 0: open end
    int64_t BytesInFile = 0;
    int64_t RemoteSize = 0;
    bool CredentialsGiven = false;
    // Where the range answer this run took began; -1 when it took none.
    int64_t RangeFrom = -1;
    // The last byte that range answer named; -1 when it named none.
    int64_t RangeEnd = -1;
};

struct THttpEndVerdict {
    TPartDownloaderState State = pdsError;
    TFileMirrorError Error = fmeNone; // set only for a new failure
    std::string ErrorText;
    bool DeleteFile = false;
    // The run's range ended normally short of the end the part knows, or of a file of
    // unknown size: the part asks for the rest from where it stands (State stays
    // pdsDownloading, nothing to report).
    bool AskRest = false;
};

THttpEndVerdict JudgeHttpEnd(const THttpEndView& End);
