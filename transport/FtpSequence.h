#pragma once
// The FTP client's requests and the steps they run: which steps each request holds, the
// fixed order in which they run whatever order a request lists them, and the rules that
// skip or drop steps. Pure, so the order is tested natively. Portable.
#include <cstdint>

// The protocol steps, numbered as the client's step table.
enum TFtpStep : uint8_t {
    stNone = 0,
    stConnect = 1,
    stUser,
    stPass,
    stCwd,
    stSize,
    stMkd,
    stRmd,
    stRnfr,
    stRnto,
    stRetr,
    stList,
    stQuit,
    stSyst,
    stDele,
    stPwd,
    stQuote,
    stStor,
    stType,
    stRest,
    stCdup,
    stNlst,
    stAppe,
    stPasvPort,
};

// The values that reach OnRequestDone.
enum TFtpRequest : uint8_t {
    ftpNone = 0,
    ftpOpen = 1,
    ftpUser = 2,
    ftpPass = 3,
    ftpCwd = 4,
    ftpConnectLogin = 5,
    ftpFullRetrieve = 6,
    ftpListDir = 7,
    ftpListNames = 8,
    ftpOpenDataChannel = 9,
    ftpRetrieve = 10,
    ftpFullListDir = 11,
    ftpFullListNames = 12,
    ftpFullSyst = 13,
    ftpSyst = 14,
    ftpQuit = 15,
    ftpSize = 16,
    ftpStore = 17,
    ftpStoreAppend = 18,
    ftpFullSize = 19,
    ftpMkd = 21,
    ftpRmd = 22,
    ftpFullRename = 23,
    ftpDele = 24,
    ftpRename = 25,
    ftpRnto = 26,
    ftpRnfr = 27,
    ftpFullDele = 28,
    ftpFullMkd = 29,
    ftpFullRmd = 30,
    ftpPwd = 31,
    ftpQuote = 32,
    ftpCdup = 33,
    ftpFullQuote = 34,
    ftpFullStore = 35, // FullStoreAppend reports this value too
    ftpTypeSet = 36,
    ftpRest = 37,
    ftpResumeRetrieve = 38,
    ftpFullResumeRetrieve = 39,
    ftpResumeStore = 40,
    ftpFullResumeStore = 41,
};

constexpr uint32_t FtpStepBit(TFtpStep step) {
    return uint32_t(1) << step;
}

// The steps of a request that runs as a sequence; 0 for the single commands.
uint32_t FtpRequestSteps(TFtpRequest request);
// FullStoreAppend: the steps of FullStore with APPE in place of STOR, since both report
// the same request value.
uint32_t FtpFullStoreAppendSteps();

// What the sequence needs to know of the step that ran last.
struct TFtpStepContext {
    int StepError = 0; // 0: the step succeeded
    int ReplyCode = 0; // the last complete reply
    bool HostDirEmpty = false;
    int64_t RestartOffset = 0;
};

struct TFtpNextStep {
    TFtpStep Step = stNone; // stNone: the sequence is over
    // A transfer (RETR, STOR, APPE) keeps the restart offset only right after a REST
    // answered 350: only then does the server start at that offset.
    bool KeepRestartOffset = false;
};

class TFtpSequence {
  public:
    void Begin(uint32_t steps);
    // The next step to run. A failed step drops the rest, but QUIT still runs when the
    // request held it; Abort drops everything with 426.
    TFtpNextStep Next(const TFtpStepContext& context, bool aborting);
    int RequestError() const { return requestError_; }
    bool Holds(TFtpStep step) const { return (steps_ & FtpStepBit(step)) != 0; }

  private:
    uint32_t steps_ = 0;
    TFtpStep previous_ = stNone;
    int requestError_ = 0;
};
