#include "engine/HttpAnswer.h"
#include "engine/Constants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using K = THttpHeaderVerdict::TKind;

struct HeaderCase {
    const char* Name;
    THttpAnswer Answer;
    THttpPartView Part;
    K Kind;
    TFileMirrorError Error;
    std::string ErrorText;
    uint8_t Resume;
    int64_t Announced;
    bool FirstKnown;
};

THttpAnswer Ok(int64_t length, const char* acceptRanges = "") {
    THttpAnswer a;
    a.Status = 200;
    a.Reason = "OK";
    a.ContentLength = length;
    a.AcceptRanges = acceptRanges;
    return a;
}

THttpAnswer Partial(int64_t begin, int64_t length, int64_t total) {
    THttpAnswer a;
    a.Status = 206;
    a.Reason = "Partial Content";
    a.ContentLength = length;
    a.RangeBegin = begin;
    a.RangeTotal = total;
    return a;
}

THttpAnswer Status(int status, const char* reason, const char* challenge = "") {
    THttpAnswer a;
    a.Status = status;
    a.Reason = reason;
    a.FirstChallenge = challenge;
    return a;
}

const HeaderCase HeaderCases[] = {
    {"OkFromZeroWithBytesIsResumable",
     Ok(1000, "Bytes"),
     {0, 0, 0},
     K::Take,
     fmeNone,
     "",
     ResumeYes,
     1000,
     true},
    {"OkFromZeroWithoutBytesIsNotResumable",
     Ok(1000),
     {0, 0, 0},
     K::Take,
     fmeNone,
     "",
     ResumeNo,
     1000,
     true},
    {"OkFromALaterByteCannotResume",
     Ok(1000, "bytes"),
     {5000, 0, 0},
     K::Fail,
     fmeResumeNotSupported,
     "Resume is not supported",
     ResumeNo,
     -1,
     false},
    {"PartialAnnouncesTheRangeTotalNotItsLength",
     Partial(500, 500, 1000),
     {500, 0, 0},
     K::Take,
     fmeNone,
     "",
     ResumeYes,
     1000,
     true},
    {"PartialWithoutTotalAnnouncesBeginPlusLength",
     Partial(500, 500, -1),
     {500, 0, 0},
     K::Take,
     fmeNone,
     "",
     ResumeYes,
     1000,
     true},
    {"PartialFromALaterStartOfAHealthyMirrorIsTaken",
     Partial(700, 300, 1000),
     {700, 1000, 1000},
     K::Take,
     fmeNone,
     "",
     ResumeYes,
     1000,
     false},
    {"PartialFromAnotherByteThanAskedFails",
     Partial(0, 1000, 1000),
     {700, 0, 1000},
     K::Fail,
     fmeResumeNotSupported,
     "Resume is not supported",
     ResumeNo,
     -1,
     false},
    {"MirrorWithAnotherSizeFailsAgainstTheKnownSize",
     Partial(250, 750, 1001),
     {250, 0, 1000},
     K::Fail,
     fmeFilesizeMismatch,
     "Filesize mismatch",
     ResumeYes,
     1001,
     false},
    {"RestartWithAnotherSizeFailsAgainstTheFirstAnswer",
     Ok(999, "bytes"),
     {0, 1000, 0},
     K::Fail,
     fmeFilesizeMismatch,
     "Filesize mismatch",
     ResumeYes,
     999,
     false},
    {"AnswerWithoutLengthIsNotAMismatch",
     Ok(-1),
     {0, 1000, 1000},
     K::Take,
     fmeNone,
     "",
     ResumeNo,
     -1,
     false},
    {"FirstAnswerWithoutLengthAnnouncesMinusOne",
     Ok(-1),
     {0, 0, 0},
     K::Take,
     fmeNone,
     "",
     ResumeNo,
     -1,
     true},
    {"NotFoundIsFileNotFound",
     Status(404, "Not Found"),
     {0, 0, 0},
     K::Fail,
     fmeFileNotFound,
     "File not found",
     ResumeUnknown,
     -1,
     false},
    {"ForbiddenGivesTheReasonPhrase",
     Status(403, "Forbidden"),
     {0, 0, 0},
     K::Fail,
     fmeFileNotFound,
     "Forbidden",
     ResumeUnknown,
     -1,
     false},
    {"UnauthorizedAsksForALogin",
     Status(401, "Unauthorized", "Basic realm=\"Files\""),
     {0, 0, 0},
     K::Login,
     fmeNone,
     "",
     ResumeUnknown,
     -1,
     false},
};

class HeaderTable : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTable, Judges) {
    const HeaderCase& c = GetParam();
    const THttpHeaderVerdict v = JudgeHttpHeader(c.Answer, c.Part);
    EXPECT_EQ(v.Kind, c.Kind);
    EXPECT_EQ(v.Error, c.Error);
    EXPECT_EQ(v.ErrorText, c.ErrorText);
    EXPECT_EQ(v.Resume, c.Resume);
    if (c.Kind != K::Take && c.Error != fmeFilesizeMismatch) return;
    EXPECT_EQ(v.AnnouncedSize, c.Announced);
    EXPECT_EQ(v.SizeFirstKnown, c.FirstKnown);
}

INSTANTIATE_TEST_SUITE_P(Header, HeaderTable, ::testing::ValuesIn(HeaderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ExtractRealm, QuotedAndUnquoted) {
    EXPECT_EQ(ExtractRealm("Basic realm=\"Files\""), "Files");
    EXPECT_EQ(ExtractRealm("Basic realm=Files"), "iles");
    EXPECT_EQ(ExtractRealm("Basic"), "Basic");
    EXPECT_EQ(ExtractRealm("Basic realm="), "");
    EXPECT_EQ(ExtractRealm(""), "");
}

struct EndCase {
    const char* Name;
    THttpEndView End;
    TPartDownloaderState State;
    TFileMirrorError Error;
    bool Delete;
};

THttpEndView Ended(TPartDownloaderState state, int64_t partLength, int64_t bytes,
                   int64_t remoteSize = 1000, uint16_t error = 0) {
    THttpEndView e;
    e.ClientError = error;
    e.State = state;
    e.StartB = 0;
    e.PartLength = partLength;
    e.BytesInFile = bytes;
    e.RemoteSize = remoteSize;
    return e;
}

THttpEndView With(THttpEndView e, bool abort, bool pause, bool credentials) {
    e.AbortRequested = abort;
    e.PauseRequested = pause;
    e.CredentialsGiven = credentials;
    return e;
}

const EndCase EndCases[] = {
    {"FullPartIsComplete", Ended(pdsDownloading, 250, 250), pdsComplete, fmeNone, false},
    {"OverfullPartIsComplete", Ended(pdsDownloading, 250, 300, 1000, 3), pdsComplete, fmeNone,
     false},
    {"ShortPartLostItsConnection", Ended(pdsDownloading, 250, 100), pdsError, fmeLostConnection,
     false},
    {"BrokenTransferLostItsConnection", Ended(pdsDownloading, 250, 100, 1000, 6), pdsError,
     fmeLostConnection, false},
    {"OpenPartCutShortIsNotComplete", Ended(pdsDownloading, 0, 999, 1000), pdsError,
     fmeLostConnection, false},
    {"OpenPartAtTheAnnouncedEndIsComplete", Ended(pdsDownloading, 0, 1000, 1000), pdsComplete,
     fmeNone, false},
    {"OpenPartWithoutLengthEndsAtTheClose", Ended(pdsDownloading, 0, 77, -1), pdsComplete, fmeNone,
     false},
    {"OpenPartWithoutLengthBrokenIsNotComplete", Ended(pdsDownloading, 0, 77, -1, 6), pdsError,
     fmeLostConnection, false},
    {"ClosedBeforeAnyAnswerCouldNotConnect", Ended(pdsConnected, 0, 0, 0), pdsError,
     fmeCouldntConnect, false},
    {"RefusedConnectionCouldNotConnect", Ended(pdsConnecting, 250, 0, 0, 9), pdsError,
     fmeCouldntConnect, false},
    {"EarlierFailureKeepsItsCode", Ended(pdsError, 250, 0, 1000, 3), pdsError, fmeNone, false},
    {"LoginWaitsWithoutCredentials", Ended(pdsLoginRequired, 250, 0, 0, 3), pdsLoginRequired,
     fmeNone, false},
    {"SecondLoginRequestCouldNotLogin",
     With(Ended(pdsLoginRequired, 250, 0, 0, 3), false, false, true), pdsError, fmeCouldntLogin,
     false},
    {"AbortDeletesThePartFile", With(Ended(pdsDownloading, 250, 100, 1000, 3), true, false, false),
     pdsAborted, fmeNone, true},
    {"PauseKeepsThePartFile", With(Ended(pdsDownloading, 250, 100, 1000, 3), false, true, false),
     pdsPaused, fmeNone, false},
};

class EndTable : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndTable, Judges) {
    const EndCase& c = GetParam();
    const THttpEndVerdict v = JudgeHttpEnd(c.End);
    EXPECT_EQ(v.State, c.State);
    EXPECT_EQ(v.Error, c.Error);
    EXPECT_EQ(v.DeleteFile, c.Delete);
}

INSTANTIATE_TEST_SUITE_P(End, EndTable, ::testing::ValuesIn(EndCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
