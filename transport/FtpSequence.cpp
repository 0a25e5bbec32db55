/*
 * Turns each request into a bit mask of protocol steps and hands the steps out one per call in a
 * fixed order. Begin loads a mask. After every step the client calls Next with that step's
 * outcome; Next takes the first remaining bit in Order, clears it and remembers it as the previous
 * step for the skip rules. A failed step leaves only QUIT, when the request held it, and an abort
 * leaves nothing.
 */
#include "transport/FtpSequence.h"

namespace {

constexpr uint32_t Login = FtpStepBit(stConnect) | FtpStepBit(stUser) | FtpStepBit(stPass);
constexpr uint32_t LoginCwd = Login | FtpStepBit(stCwd);
constexpr uint32_t Quit = FtpStepBit(stQuit);
constexpr uint32_t Type = FtpStepBit(stType);
constexpr uint32_t Data = FtpStepBit(stPasvPort);
constexpr uint32_t Rest = FtpStepBit(stRest);
constexpr uint32_t Retr = FtpStepBit(stRetr);
constexpr uint32_t Stor = FtpStepBit(stStor);
constexpr uint32_t Appe = FtpStepBit(stAppe);

// The run order, whatever order a mask was built in. FullResumeRetrieve, for one, runs CONNECT,
// USER, PASS, CWD, TYPE, the data channel, REST, RETR, QUIT.
constexpr TFtpStep Order[] = {stConnect,  stUser, stPass, stCwd,   stCdup, stType,
                              stPasvPort, stRest, stRetr, stStor,  stAppe, stList,
                              stNlst,     stSyst, stMkd,  stRmd,   stRnfr, stRnto,
                              stSize,     stDele, stPwd,  stQuote, stQuit};

} // namespace

uint32_t FtpRequestSteps(TFtpRequest request) {
    switch (request) {
    case ftpConnectLogin:
        return Login;
    case ftpFullRetrieve:
        return LoginCwd | Type | Data | Retr | Quit;
    case ftpRetrieve:
        return Data | Retr;
    case ftpResumeRetrieve:
        return Data | Rest | Retr;
    case ftpFullResumeRetrieve:
        return LoginCwd | Type | Data | Rest | Retr | Quit;
    case ftpStore:
        return Data | Stor;
    case ftpResumeStore:
        return Data | Rest | Stor;
    case ftpFullResumeStore:
        return LoginCwd | Type | Data | Rest | Stor | Quit;
    case ftpFullStore:
        return LoginCwd | Type | Data | Stor | Quit;
    case ftpStoreAppend:
        return Data | Appe;
    case ftpListDir:
        return Data | FtpStepBit(stList);
    case ftpFullListDir:
        return LoginCwd | Data | FtpStepBit(stList) | Quit;
    case ftpListNames:
        return Data | FtpStepBit(stNlst);
    case ftpFullListNames:
        return LoginCwd | Data | FtpStepBit(stNlst) | Quit;
    case ftpFullSyst:
        return Login | FtpStepBit(stSyst) | Quit;
    case ftpFullMkd:
        return LoginCwd | FtpStepBit(stMkd) | Quit;
    case ftpFullRmd:
        return LoginCwd | FtpStepBit(stRmd) | Quit;
    case ftpFullDele:
        return LoginCwd | FtpStepBit(stDele) | Quit;
    case ftpFullQuote:
        return LoginCwd | FtpStepBit(stQuote) | Quit;
    case ftpFullRename:
        return LoginCwd | FtpStepBit(stRnfr) | FtpStepBit(stRnto) | Quit;
    case ftpRename:
        return FtpStepBit(stRnfr) | FtpStepBit(stRnto);
    case ftpFullSize:
        return LoginCwd | FtpStepBit(stSize) | Quit;
    // Single commands, and any value without a case, get an empty mask.
    default:
        return 0;
    }
}

uint32_t FtpFullStoreAppendSteps() {
    return (FtpRequestSteps(ftpFullStore) & ~Stor) | Appe;
}

void TFtpSequence::Begin(uint32_t steps) {
    steps_ = steps;
    previous_ = stNone;
    requestError_ = 0;
}

TFtpNextStep TFtpSequence::Next(const TFtpStepContext& context, bool aborting) {
    if (aborting) {
        steps_ = 0;
        requestError_ = 426;
    }
    if (context.StepError != 0) {
        requestError_ = context.StepError;
        // A QUIT that itself failed is not run again. For example, a FullRetrieve whose RETR fails
        // with 550 keeps only QUIT, and the request's error stays 550 unless QUIT fails too. When
        // aborting is set and a step error comes in as well, that error replaces 426.
        steps_ = (previous_ == stQuit || !(steps_ & Quit)) ? 0 : Quit;
    }
    for (TFtpStep step : Order) {
        if (!(steps_ & FtpStepBit(step))) continue;
        steps_ &= ~FtpStepBit(step);
        const TFtpStep previous = previous_;
        // A step skipped below still becomes the previous one.
        previous_ = step;
        // USER answered 230 needs no password.
        if (step == stPass && previous == stUser && context.ReplyCode != 331) continue;
        if (step == stCwd && context.HostDirEmpty) continue;
        const bool transfer = step == stRetr || step == stStor || step == stAppe;
        // A RestartOffset below 0 means no REST was sent, so the transfer starts from 0.
        const bool keep = transfer && previous == stRest && context.RestartOffset >= 0 &&
                          context.ReplyCode == 350;
        return {step, keep};
    }
    // With no bit left, stNone ends the sequence.
    return {};
}
