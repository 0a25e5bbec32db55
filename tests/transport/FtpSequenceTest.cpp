// The order of the FTP client's steps: which run, which are skipped, and what a failure
// leaves to run.
#include "transport/FtpSequence.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives TFtpSequence through whole requests, checking which steps run in what order, which are
// skipped after given replies, and which error the request ends with. Begin takes a step set from
// FtpRequestSteps. Next is then called again and again with a TFtpStepContext until it returns
// stNone, and the test plays the server by filling in that context's error and reply code after
// each step. RequestError is read once the steps run out. The abort flag of Next ends the whole
// sequence with 426.
struct TOutcome {
    int Error;
    int Reply;
};

// An outcome's Error goes into StepError and its Reply into ReplyCode; a nonzero Error fails the
// step, and RequestError is expected to report it.
struct TSequenceCase {
    const char* Name;
    TFtpRequest Request;
    bool HostDirEmpty;
    std::map<TFtpStep, TOutcome> Outcomes; // unlisted steps succeed with reply 200
    std::vector<TFtpStep> Steps;
    int RequestError;
};

// A 230 to USER skips PASS and a 331 runs it. A failing transfer step still lets QUIT run in the
// full requests, while ftpConnectLogin and the resume-only requests end at the failing step. An
// empty host dir skips CWD. When QUIT itself fails, its 421, not the earlier 500 of SYST, becomes
// the request's error.
const TSequenceCase SequenceCases[] = {
    {"UserAnswered230SkipsPass",
     ftpConnectLogin,
     false,
     {{stUser, {0, 230}}},
     {stConnect, stUser},
     0},
    {"UserAnswered331RunsPass",
     ftpConnectLogin,
     false,
     {{stUser, {0, 331}}, {stPass, {0, 230}}},
     {stConnect, stUser, stPass},
     0},
    {"PassAnswered530EndsWith530",
     ftpConnectLogin,
     false,
     {{stUser, {0, 331}}, {stPass, {530, 530}}},
     {stConnect, stUser, stPass},
     530},
    {"FailingRetrStillSendsQuit",
     ftpFullRetrieve,
     false,
     {{stUser, {0, 331}}, {stRetr, {550, 550}}},
     {stConnect, stUser, stPass, stCwd, stType, stPasvPort, stRetr, stQuit},
     550},
    {"EmptyHostDirSkipsCwd",
     ftpFullSize,
     true,
     {{stUser, {0, 230}}},
     {stConnect, stUser, stSize, stQuit},
     0},
    {"RestAnswered502EndsBeforeRetr",
     ftpResumeRetrieve,
     false,
     {{stRest, {502, 502}}},
     {stPasvPort, stRest},
     502},
    {"RestThenRetrInFixedOrder",
     ftpResumeRetrieve,
     false,
     {{stRest, {0, 350}}},
     {stPasvPort, stRest, stRetr},
     0},
    {"FailedQuitEndsTheSequence",
     ftpFullSyst,
     false,
     {{stUser, {0, 230}}, {stSyst, {500, 500}}, {stQuit, {421, 421}}},
     {stConnect, stUser, stSyst, stQuit},
     421},
    {"ResumeStoreRestsBeforeStor",
     ftpResumeStore,
     false,
     {{stRest, {0, 350}}},
     {stPasvPort, stRest, stStor},
     0},
    {"FullStoreLogsInAndQuits",
     ftpFullStore,
     false,
     {{stUser, {0, 331}}},
     {stConnect, stUser, stPass, stCwd, stType, stPasvPort, stStor, stQuit},
     0},
    {"FullResumeStoreFailingStorStillQuits",
     ftpFullResumeStore,
     false,
     {{stUser, {0, 230}}, {stStor, {553, 553}}},
     {stConnect, stUser, stCwd, stType, stPasvPort, stRest, stStor, stQuit},
     553},
    {"StoreAppendSendsAppe", ftpStoreAppend, false, {}, {stPasvPort, stAppe}, 0},
    {"ConnectFailureWithoutQuitEndsAtOnce",
     ftpConnectLogin,
     false,
     {{stConnect, {10061, 500}}},
     {stConnect},
     10061},
};

class FtpSequenceTest : public testing::TestWithParam<TSequenceCase> {};

// ReplyCode is set to 331 once and StepError stays 0, so every step succeeds, USER is always
// followed by PASS, and the result is a step set's full list.
std::vector<TFtpStep> RunAllSucceeding(uint32_t steps) {
    TFtpSequence sequence;
    sequence.Begin(steps);
    std::vector<TFtpStep> ran;
    TFtpStepContext context;
    context.ReplyCode = 331;
    for (TFtpNextStep next; (next = sequence.Next(context, false)).Step != stNone;)
        ran.push_back(next.Step);
    return ran;
}

TEST_P(FtpSequenceTest, StepsInOrder) {
    const TSequenceCase& c = GetParam();
    TFtpSequence sequence;
    sequence.Begin(FtpRequestSteps(c.Request));
    std::vector<TFtpStep> ran;
    TFtpStepContext context;
    context.HostDirEmpty = c.HostDirEmpty;
    // Each step is recorded before its outcome is set, so the failing step appears in the list;
    // the assert caps the loop at 30 steps should stNone never come.
    for (TFtpNextStep next; (next = sequence.Next(context, false)).Step != stNone;) {
        ASSERT_LT(ran.size(), 30u);
        ran.push_back(next.Step);
        const auto found = c.Outcomes.find(next.Step);
        // Steps missing from Outcomes succeed with reply 200.
        const TOutcome outcome = found == c.Outcomes.end() ? TOutcome{0, 200} : found->second;
        context.StepError = outcome.Error;
        context.ReplyCode = outcome.Reply;
    }
    EXPECT_EQ(ran, c.Steps);
    EXPECT_EQ(sequence.RequestError(), c.RequestError);
}

INSTANTIATE_TEST_SUITE_P(Requests, FtpSequenceTest, testing::ValuesIn(SequenceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TRestartCase {
    const char* Name;
    TFtpRequest Request;
    int RestReply;
    int64_t Offset;
    bool Keep;
};
// KeepRestartOffset on the transfer step is true only when REST was answered 350 and the offset is
// not negative. Any other REST reply, or an offset of -1, clears it, for RETR and STOR alike.
const TRestartCase RestartCases[] = {
    {"Rest350KeepsTheOffset", ftpResumeRetrieve, 350, 5000, true},
    {"RestOtherReplyClearsIt", ftpResumeRetrieve, 200, 5000, false},
    {"NegativeOffsetClearsIt", ftpResumeRetrieve, 350, -1, false},
    {"StorAfterRest350KeepsTheOffset", ftpResumeStore, 350, 5000, true},
    {"StorAfterRestOtherReplyClearsIt", ftpResumeStore, 200, 5000, false},
};
class FtpRestartTest : public testing::TestWithParam<TRestartCase> {};
TEST_P(FtpRestartTest, TransferKeepsTheOffsetOnlyAfterRest350) {
    TFtpSequence sequence;
    sequence.Begin(FtpRequestSteps(GetParam().Request));
    TFtpStepContext context;
    context.RestartOffset = GetParam().Offset;
    // The resume requests start at PASV/PORT with no connect or login, so REST comes second.
    EXPECT_EQ(sequence.Next(context, false).Step, stPasvPort);
    EXPECT_EQ(sequence.Next(context, false).Step, stRest);
    // Only the REST reply changes before the transfer step is asked for, and StepError stays 0.
    context.ReplyCode = GetParam().RestReply;
    const TFtpNextStep transfer = sequence.Next(context, false);
    EXPECT_EQ(transfer.Step, GetParam().Request == ftpResumeStore ? stStor : stRetr);
    EXPECT_EQ(transfer.KeepRestartOffset, GetParam().Keep);
}
INSTANTIATE_TEST_SUITE_P(Restarts, FtpRestartTest, testing::ValuesIn(RestartCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The step set comes from FtpFullStoreAppendSteps rather than a request kind, and it must give the
// full store order with APPE in place of STOR.
TEST(FtpSequence, FullStoreAppendIsFullStoreWithAppe) {
    const std::vector<TFtpStep> expected = {stConnect, stUser,     stPass, stCwd,
                                            stType,    stPasvPort, stAppe, stQuit};
    EXPECT_EQ(RunAllSucceeding(FtpFullStoreAppendSteps()), expected);
}

// An empty context is enough: with the abort flag set, Next returns stNone right after the first
// step.
TEST(FtpSequence, AbortDropsEveryStepWith426) {
    TFtpSequence sequence;
    sequence.Begin(FtpRequestSteps(ftpFullRetrieve));
    EXPECT_EQ(sequence.Next({}, false).Step, stConnect);
    EXPECT_EQ(sequence.Next({}, true).Step, stNone);
    EXPECT_EQ(sequence.RequestError(), 426);
}

// Single-command requests give an empty step set, 0.
TEST(FtpSequence, SingleCommandsAreNoSequence) {
    EXPECT_EQ(FtpRequestSteps(ftpSize), 0u);
    EXPECT_EQ(FtpRequestSteps(ftpRest), 0u);
    EXPECT_EQ(FtpRequestSteps(ftpTypeSet), 0u);
}

} // namespace
