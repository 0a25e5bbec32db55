/*
 * Table tests for the HTTP answer rules. JudgeHttpHeader looks at one answer's status, lengths,
 * Content-Range and validators, weighed against what the part asked for and what is known of the
 * file. From these it decides whether to take the answer, fail with an error or ask for a login.
 * JudgeHttpEnd decides how a finished run of a part ends. Builders assemble the inputs, and Ranged
 * goes through the real reply parser so that odd Content-Range spellings are judged as the part
 * downloader sees them; a further table checks that validators stored in a record and read back
 * still match the same answer.
 */
#include "engine/HttpAnswer.h"
#include "engine/Constants.h"
#include "engine/IniDocument.h"
#include "runtime/Strings.h"
#include "transport/HttpReplyParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using K = THttpHeaderVerdict::TKind;

// One header case: the answer and the part's view go in, and the remaining fields are the verdict
// expected.
struct HeaderCase {
    const char* Name;
    THttpAnswer Answer;
    THttpPartView Part;
    K Kind;
    TFileMirrorError Error;
    std::string ErrorText;
    // One of ResumeYes, ResumeNo or ResumeUnknown, and it is compared for every case.
    uint8_t Resume;
    // The expected AnnouncedSize, -1 when no size is told; like FirstKnown, it is compared only
    // when the case is taken or is a size mismatch.
    int64_t Announced;
    // The expected SizeFirstKnown; in the table it is true only for taken answers to a part whose
    // RemoteSize is 0.
    bool FirstKnown;
};

// A 200 answer whose acceptRanges is the Accept-Ranges value; the table gives ResumeYes for both
// "Bytes" and "bytes".
THttpAnswer Ok(int64_t length, const char* acceptRanges = "") {
    THttpAnswer a;
    a.Status = 200;
    a.Reason = "OK";
    a.ContentLength = length;
    a.AcceptRanges = acceptRanges;
    return a;
}

// A 206 answer; -1 for begin or total means the header did not give it.
THttpAnswer Partial(int64_t begin, int64_t length, int64_t total) {
    THttpAnswer a;
    a.Status = 206;
    a.Reason = "Partial Content";
    a.ContentLength = length;
    a.RangeBegin = begin;
    a.RangeTotal = total;
    return a;
}

// A 206 of the length whose Content-Range is written as given, read as the HTTP part
// downloader reads it from the client.
THttpAnswer Ranged(const std::string& contentRange, int64_t length) {
    // Only the header is fed, and Next is pulled until it stops returning Line, by which point
    // every header line has been read.
    THttpReplyParser parser;
    parser.Append("HTTP/1.1 206 Partial Content\r\nContent-Range: " + contentRange + "\r\n\r\n");
    while (parser.Next() == THttpParseEvent::Line) {
    }
    const THttpReplyFields& fields = parser.Fields();
    // Begin and end arrive as text and go through StrToIntDef, so an empty or unreadable number
    // becomes -1; for example, "bytes 0-/1000" gives begin 0 and RangeEnd -1.
    THttpAnswer a = Partial(StrToIntDef(fields.RangeBegin, -1), length, fields.RangeTotal);
    a.RangeEnd = StrToIntDef(fields.RangeEnd, -1);
    return a;
}

// Pos is where the part resumes and KnownSize is the file size known beforehand (0 when unknown).
// RemoteSize is the size an earlier answer told; the table uses 0 when none has and -1 after a
// range that told none.
THttpPartView View(int64_t pos, int64_t remoteSize, int64_t knownSize) {
    THttpPartView v;
    v.Pos = pos;
    v.RemoteSize = remoteSize;
    v.KnownSize = knownSize;
    return v;
}

// A part that asked for the bytes from pos to end (0: to the end of the file) of a file of
// the known size (0: not known).
THttpPartView Asked(int64_t pos, int64_t end, int64_t knownSize) {
    // End is the last byte asked for, inclusive: Asked(1500, 2249, 3000) is 750 bytes of a
    // 3000-byte file.
    THttpPartView v = View(pos, 0, knownSize);
    v.End = end;
    return v;
}

// A 416 whose Content-Range is "bytes */length".
THttpAnswer Unsatisfied(int64_t length) {
    // RangeTotal holds the length, and Unsatisfied(-1) is used for a refusal that names none.
    THttpAnswer a;
    a.Status = 416;
    a.Reason = "Requested Range Not Satisfiable";
    a.RangeTotal = length;
    return a;
}

// Kept and Replaced differ in both validators. KeptWeak carries a weak ETag, and ReplacedWeakAlike
// pairs that same weak ETag with Replaced's date, so the cases show that a weak ETag alone does
// not prove the kept version.
const TFileVersion Kept{"Mon, 14 Dec 2026 01:00:00 GMT", "\"5f3a-1400000\""};
const TFileVersion Replaced{"Mon, 14 Dec 2026 02:00:00 GMT", "\"5f3b-1400000\""};
const TFileVersion KeptWeak{Kept.LastModified, "W/\"5f3a\""};
const TFileVersion ReplacedWeakAlike{Replaced.LastModified, KeptWeak.ETag};

// A part on the download's own URL that kept the version of its first answer.
THttpPartView OwnUrl(int64_t pos, int64_t knownSize, bool ifRange = true,
                     const TFileVersion& kept = Kept) {
    // ifRange says whether the request carried If-Range. A 200 to such a request is judged a
    // change when it is of another version or has no validators, while a 200 of the kept version
    // only means resume is unsupported.
    THttpPartView v = View(pos, 0, knownSize);
    v.OwnUrl = true;
    v.Version = kept;
    v.IfRange = ifRange;
    return v;
}

THttpAnswer Of(THttpAnswer a, const TFileVersion& version) {
    a.Version = version;
    return a;
}

// FirstChallenge is the first authentication challenge, and a 401 carrying one is judged Login.
THttpAnswer Status(int status, const char* reason, const char* challenge = "") {
    THttpAnswer a;
    a.Status = status;
    a.Reason = reason;
    a.FirstChallenge = challenge;
    return a;
}

// Worked cases: Partial(500, 500, 1000) announces its total of 1000, not the 500-byte body;
// Ok(1000) at byte 5000 cannot resume; and a total of 1001 against a known 1000 is a size
// mismatch. INT64_MAX - 7 plus 8 bytes passes the largest offset and fails, while plus 7 ends on
// it and is taken. A 416 naming 20971520 to a part standing at byte 20971520 ends the part at that
// size, while one naming 5000 there fails. For an own-URL part, a matching ETag decides over a
// different date.
const HeaderCase HeaderCases[] = {
    {"OkFromZeroWithBytesIsResumable", Ok(1000, "Bytes"), View(0, 0, 0), K::Take, fmeNone, "",
     ResumeYes, 1000, true},
    {"OkFromZeroWithoutBytesIsNotResumable", Ok(1000), View(0, 0, 0), K::Take, fmeNone, "",
     ResumeNo, 1000, true},
    {"OkFromALaterByteCannotResume", Ok(1000, "bytes"), View(5000, 0, 0), K::Fail,
     fmeResumeNotSupported, "Resume is not supported", ResumeNo, -1, false},
    {"PartialAnnouncesTheRangeTotalNotItsLength", Partial(500, 500, 1000), View(500, 0, 0), K::Take,
     fmeNone, "", ResumeYes, 1000, true},
    {"PartialWithoutTotalTellsNoSize", Partial(500, 500, -1), View(500, 0, 0), K::Take, fmeNone, "",
     ResumeYes, -1, true},
    {"PartialFromALaterStartOfAHealthyMirrorIsTaken", Partial(700, 300, 1000),
     View(700, 1000, 1000), K::Take, fmeNone, "", ResumeYes, 1000, false},
    {"PartialFromAnotherByteThanAskedFails", Partial(0, 1000, 1000), View(700, 0, 1000), K::Fail,
     fmeResumeNotSupported, "Resume is not supported", ResumeNo, -1, false},
    {"PartialWithoutAReadStartFails", Partial(-1, 300, -1), View(700, 0, 1000), K::Fail,
     fmeResumeNotSupported, "Resume is not supported", ResumeNo, -1, false},
    {"PartialFromZeroWithoutAReadStartFails", Partial(-1, 1000, -1), View(0, 0, 0), K::Fail,
     fmeResumeNotSupported, "Resume is not supported", ResumeNo, -1, false},
    {"OwnUrlPartialWithoutAReadStartFails", Of(Partial(-1, 500, -1), Kept), OwnUrl(500, 1000),
     K::Fail, fmeResumeNotSupported, "Resume is not supported", ResumeNo, -1, false},
    {"FirstPartWithTheEndLeftOutIsTaken", Ranged("bytes 0-/1000", 1000), View(0, 0, 0), K::Take,
     fmeNone, "", ResumeYes, 1000, true},
    {"FirstPartEndingAtItsTotalIsTaken", Ranged("bytes 0-1000/1000", 1000), View(0, 0, 0), K::Take,
     fmeNone, "", ResumeYes, 1000, true},
    {"FirstPartWithEqualsAfterTheUnitIsTaken", Ranged("bytes=0-999/1000", 1000), View(0, 0, 0),
     K::Take, fmeNone, "", ResumeYes, 1000, true},
    {"LaterPartWithBlanksAroundItsNumbersIsTaken", Ranged("bytes 500 - 999 / 1000", 500),
     View(500, 0, 1000), K::Take, fmeNone, "", ResumeYes, 1000, true},
    {"UnreadableTotalFittingTheKnownSizeIsTakenAsOfIt", Ranged("bytes 500-999/1O", 500),
     View(500, 0, 1000), K::Take, fmeNone, "", ResumeYes, 1000, true},
    {"UnreadableTotalOfARangeShortOfTheEndIsTaken", Ranged("bytes 500-899/1O", 400),
     View(500, 0, 1000), K::Take, fmeNone, "", ResumeYes, 1000, true},
    {"RangeTellingNoSizeWithinAKnownSizeIsTaken", Ranged("bytes 500-999/*", -1), View(500, 0, 1000),
     K::Take, fmeNone, "", ResumeYes, 1000, true},
    {"OwnUrlRangeTellingNoSizeIsTakenNotAChange", Of(Ranged("bytes=500-", -1), Kept),
     OwnUrl(500, 1000), K::Take, fmeNone, "", ResumeYes, 1000, true},
    // A file of 3000 bytes in four parts; the server names no size in any form.
    {"MiddlePartRangeWithAStarTotalIsTaken", Ranged("bytes 1500-2249/*", 750),
     Asked(1500, 2249, 3000), K::Take, fmeNone, "", ResumeYes, 3000, true},
    {"MiddlePartRangeWithoutATotalIsTaken", Ranged("bytes 1500-2249", 750), Asked(1500, 2249, 3000),
     K::Take, fmeNone, "", ResumeYes, 3000, true},
    {"MiddlePartRangeWithAnUnreadableTotalIsTaken", Ranged("bytes 1500-2249/abc", 750),
     Asked(1500, 2249, 3000), K::Take, fmeNone, "", ResumeYes, 3000, true},
    {"LastPartRangeWithAStarTotalIsTaken", Ranged("bytes 2250-2999/*", 750),
     Asked(2250, 2999, 3000), K::Take, fmeNone, "", ResumeYes, 3000, true},
    {"LastPartRangeWithoutATotalIsTaken", Ranged("bytes 2250-2999", 750), Asked(2250, 2999, 3000),
     K::Take, fmeNone, "", ResumeYes, 3000, true},
    {"LastPartRangeWithAnUnreadableTotalIsTaken", Ranged("bytes 2250-2999/abc", 750),
     Asked(2250, 2999, 3000), K::Take, fmeNone, "", ResumeYes, 3000, true},
    {"FirstRequestRangeWithAStarTotalTellsNoSize", Ranged("bytes 0-999/*", 1000), Asked(0, 0, 0),
     K::Take, fmeNone, "", ResumeYes, -1, true},
    {"FirstRequestRangeWithoutATotalTellsNoSize", Ranged("bytes 0-999", 1000), Asked(0, 0, 0),
     K::Take, fmeNone, "", ResumeYes, -1, true},
    {"FirstRequestRangeWithAnUnreadableTotalTellsNoSize", Ranged("bytes 0-999/abc", 1000),
     Asked(0, 0, 0), K::Take, fmeNone, "", ResumeYes, -1, true},
    {"RangeTellingNoSizeLongerThanAskedIsAMismatch", Ranged("bytes 1500-2999/*", 1500),
     Asked(1500, 2249, 3000), K::Fail, fmeFilesizeMismatch, "Filesize mismatch", ResumeYes, -1,
     false},
    {"RangeTellingNoSizeEndingPastTheKnownSizeIsAMismatch", Ranged("bytes 2250-3249/*", -1),
     Asked(2250, 0, 3000), K::Fail, fmeFilesizeMismatch, "Filesize mismatch", ResumeYes, -1, false},
    {"OwnUrlLengthPastTheKnownSizeIsAMismatchNotAChange", Of(Ranged("bytes 2250-", 1000), Kept),
     OwnUrl(2250, 3000), K::Fail, fmeFilesizeMismatch, "Filesize mismatch", ResumeYes, -1, false},
    {"RangeTellingNoSizeOfAFileOfUnknownSizeIsTaken", Ranged("bytes 0-/*", -1), View(0, 0, 0),
     K::Take, fmeNone, "", ResumeYes, -1, true},
    {"TotalNotPastItsStartPlacesNothing", Ranged("bytes 500-999/500", 500), View(500, 0, 1000),
     K::Fail, fmeResumeNotSupported, "Resume is not supported", ResumeNo, -1, false},
    {"MirrorWithAnotherSizeFailsAgainstTheKnownSize", Partial(250, 750, 1001), View(250, 0, 1000),
     K::Fail, fmeFilesizeMismatch, "Filesize mismatch", ResumeYes, 1001, false},
    {"RestartWithAnotherSizeFailsAgainstTheFirstAnswer", Ok(999, "bytes"), View(0, 1000, 0),
     K::Fail, fmeFilesizeMismatch, "Filesize mismatch", ResumeYes, 999, false},
    {"AnswerWithoutLengthIsNotAMismatch", Ok(-1), View(0, 1000, 1000), K::Take, fmeNone, "",
     ResumeNo, -1, false},
    {"FirstAnswerWithoutLengthAnnouncesMinusOne", Ok(-1), View(0, 0, 0), K::Take, fmeNone, "",
     ResumeNo, -1, true},
    {"NotFoundIsFileNotFound", Status(404, "Not Found"), View(0, 0, 0), K::Fail, fmeFileNotFound,
     "File not found", ResumeUnknown, -1, false},
    {"ForbiddenGivesTheReasonPhrase", Status(403, "Forbidden"), View(0, 0, 0), K::Fail,
     fmeFileNotFound, "Forbidden", ResumeUnknown, -1, false},
    {"OwnUrlAnsweringTheKeptVersionIsTaken", Of(Partial(500, 500, 1000), Kept), OwnUrl(500, 1000),
     K::Take, fmeNone, "", ResumeYes, 1000, true},
    {"OwnUrlWholeFileOfAnotherVersionToIfRangeIsAChange", Of(Ok(1000, "bytes"), Replaced),
     OwnUrl(500, 1000), K::Fail, fmeFileChanged, "File changed on server", ResumeUnknown, -1,
     false},
    {"OwnUrlWholeFileWithoutValidatorsToIfRangeIsAChange", Ok(1000, "bytes"), OwnUrl(500, 1000),
     K::Fail, fmeFileChanged, "File changed on server", ResumeUnknown, -1, false},
    {"OwnUrlWholeFileOfTheKeptVersionCannotResume", Of(Ok(1000), Kept), OwnUrl(500, 1000), K::Fail,
     fmeResumeNotSupported, "Resume is not supported", ResumeNo, -1, false},
    {"OwnUrlPartialWithAnotherETagIsAChange", Of(Partial(500, 500, 1000), Replaced),
     OwnUrl(500, 1000, false), K::Fail, fmeFileChanged, "File changed on server", ResumeUnknown, -1,
     false},
    {"OwnUrlETagDecidesOverTheDate",
     Of(Partial(500, 500, 1000), {Replaced.LastModified, Kept.ETag}), OwnUrl(500, 1000), K::Take,
     fmeNone, "", ResumeYes, 1000, true},
    {"OwnUrlEqualWeakETagOfAnotherDateIsAChange", Of(Partial(500, 500, 1000), ReplacedWeakAlike),
     OwnUrl(500, 1000, false, KeptWeak), K::Fail, fmeFileChanged, "File changed on server",
     ResumeUnknown, -1, false},
    {"OwnUrlWholeFileWithEqualWeakETagOfAnotherDateToIfRangeIsAChange",
     Of(Ok(1000, "bytes"), ReplacedWeakAlike), OwnUrl(500, 1000, true, KeptWeak), K::Fail,
     fmeFileChanged, "File changed on server", ResumeUnknown, -1, false},
    {"OwnUrlEqualWeakETagOfTheSameDateIsTaken", Of(Partial(500, 500, 1000), KeptWeak),
     OwnUrl(500, 1000, true, KeptWeak), K::Take, fmeNone, "", ResumeYes, 1000, true},
    {"OwnUrlAnotherSizeIsAChangeShownAsASizeMismatch", Of(Partial(500, 600, 1100), Kept),
     OwnUrl(500, 1000), K::Fail, fmeFileChanged, "Filesize mismatch", ResumeYes, 1100, false},
    {"MirrorWithValidatorsOfItsOwnIsTaken", Of(Partial(500, 500, 1000), Replaced),
     View(500, 0, 1000), K::Take, fmeNone, "", ResumeYes, 1000, true},
    {"PartialPastTheLargestOffsetFails", Partial(INT64_MAX - 7, 8, -1), View(INT64_MAX - 7, 0, 0),
     K::Fail, fmeFilesizeMismatch, "Filesize mismatch", ResumeUnknown, -1, false},
    {"PartialWithoutRangeBeginPastTheLargestOffsetFails", Partial(-1, INT64_MAX, -1), View(1, 0, 0),
     K::Fail, fmeFilesizeMismatch, "Filesize mismatch", ResumeUnknown, -1, false},
    {"PartialEndingAtTheLargestOffsetIsTaken", Partial(INT64_MAX - 7, 7, -1),
     View(INT64_MAX - 7, 0, 0), K::Take, fmeNone, "", ResumeYes, -1, true},
    {"UnauthorizedAsksForALogin", Status(401, "Unauthorized", "Basic realm=\"Files\""),
     View(0, 0, 0), K::Login, fmeNone, "", ResumeUnknown, -1, false},
    {"EmptyFileAnsweredWithLengthZeroIsTaken", Ok(0, "bytes"), View(0, 0, 0), K::Take, fmeNone, "",
     ResumeYes, 0, true},
    {"RangeFromZeroUnsatisfiedIsAnEmptyFile", Status(416, "Requested Range Not Satisfiable"),
     View(0, 0, 0), K::Take, fmeNone, "", ResumeYes, 0, true},
    {"RangeFromALaterByteUnsatisfiedFails", Status(416, "Requested Range Not Satisfiable"),
     View(500, 0, 1000), K::Fail, fmeFileNotFound, "Requested Range Not Satisfiable", ResumeUnknown,
     -1, false},
    {"RangeFromZeroUnsatisfiedWithLengthZeroIsAnEmptyFile", Unsatisfied(0), View(0, 0, 0), K::Take,
     fmeNone, "", ResumeYes, 0, true},
    // A file known to hold 1000 bytes, answered with none.
    {"KnownSizeAnsweredUnsatisfiedWithoutARangeIsAMismatch",
     Status(416, "Requested Range Not Satisfiable"), View(0, 0, 1000), K::Fail, fmeFilesizeMismatch,
     "Filesize mismatch", ResumeYes, 0, false},
    {"KnownSizeAnsweredUnsatisfiedWithLengthZeroIsAMismatch", Unsatisfied(0), View(0, 0, 1000),
     K::Fail, fmeFilesizeMismatch, "Filesize mismatch", ResumeYes, 0, false},
    {"KnownSizeAnsweredWithContentLengthZeroIsAMismatch", Ok(0, "bytes"), View(0, 0, 1000), K::Fail,
     fmeFilesizeMismatch, "Filesize mismatch", ResumeYes, 0, false},
    {"FirstAnswersSizeAnsweredUnsatisfiedOnRestartIsAMismatch",
     Status(416, "Requested Range Not Satisfiable"), View(0, 1000, 0), K::Fail, fmeFilesizeMismatch,
     "Filesize mismatch", ResumeYes, 0, false},
    {"FirstAnswersSizeAnsweredWithContentLengthZeroOnRestartIsAMismatch", Ok(0), View(0, 1000, 0),
     K::Fail, fmeFilesizeMismatch, "Filesize mismatch", ResumeNo, 0, false},
    {"OwnUrlKnownSizeAnsweredWithNothingIsAMismatch", Of(Unsatisfied(0), Kept), OwnUrl(0, 1000),
     K::Fail, fmeFilesizeMismatch, "Filesize mismatch", ResumeYes, 0, false},
    {"OwnUrlKnownSizeAnsweredWithContentLengthZeroIsAMismatch", Of(Ok(0, "bytes"), Kept),
     OwnUrl(0, 1000, false), K::Fail, fmeFilesizeMismatch, "Filesize mismatch", ResumeYes, 0,
     false},
    {"NewDownloadRefusedWithALengthAboveZeroFails", Unsatisfied(5000), View(0, 0, 0), K::Fail,
     fmeFileNotFound, "Requested Range Not Satisfiable", ResumeUnknown, -1, false},
    {"KnownSizeRefusedWithAnotherLengthIsAMismatch", Unsatisfied(5000), View(0, 0, 1000), K::Fail,
     fmeFilesizeMismatch, "Filesize mismatch", ResumeYes, 5000, false},
    {"OwnUrlKnownSizeRefusedWithAnotherLengthIsAChange", Of(Unsatisfied(5000), Kept),
     OwnUrl(0, 1000), K::Fail, fmeFileChanged, "Filesize mismatch", ResumeYes, 5000, false},
    {"KnownSizeRefusedWithItsOwnLengthFromZeroFails", Unsatisfied(1000), View(0, 0, 1000), K::Fail,
     fmeFileNotFound, "Requested Range Not Satisfiable", ResumeUnknown, -1, false},
    // The server says no more bytes follow where the part stands.
    {"RefusalNamingTheLengthHeldEndsThePart", Unsatisfied(20971520), View(20971520, 0, 0), K::Take,
     fmeNone, "", ResumeYes, 20971520, true},
    {"RefusalNamingTheLengthHeldAfterARangeTellingNoSizeEndsThePart", Unsatisfied(20971520),
     View(20971520, -1, 0), K::Take, fmeNone, "", ResumeYes, 20971520, false},
    {"RefusalNamingTheKnownSizeAtItsEndEndsThePart", Unsatisfied(1000), View(1000, 0, 1000),
     K::Take, fmeNone, "", ResumeYes, 1000, true},
    {"RefusalNamingAnotherLengthThanHeldFails", Unsatisfied(5000), View(20971520, -1, 0), K::Fail,
     fmeFileNotFound, "Requested Range Not Satisfiable", ResumeUnknown, -1, false},
    // Only a file that ends where the part stands refuses a range from there: for a file of
    // unknown size that is its length, named or not.
    {"RefusalNamingNoLengthAfterARangeTellingNoSizeEndsThePart", Unsatisfied(-1),
     View(20971520, -1, 0), K::Take, fmeNone, "", ResumeYes, 20971520, false},
    {"RefusalWithoutARangeOfAFileOfUnknownSizeEndsThePart",
     Status(416, "Requested Range Not Satisfiable"), View(300000, 0, 0), K::Take, fmeNone, "",
     ResumeYes, 300000, true},
    {"RefusalWithoutARangeAtTheEndOfAKnownSizeFails",
     Status(416, "Requested Range Not Satisfiable"), View(1000, 0, 1000), K::Fail, fmeFileNotFound,
     "Requested Range Not Satisfiable", ResumeUnknown, -1, false},
};

class HeaderTable : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTable, Judges) {
    const HeaderCase& c = GetParam();
    const THttpHeaderVerdict v = JudgeHttpHeader(c.Answer, c.Part);
    EXPECT_EQ(v.Kind, c.Kind);
    // ErrorText can differ from the code's usual wording: an own-URL size change is fmeFileChanged
    // but reads Filesize mismatch, and a 403 gives its reason phrase.
    EXPECT_EQ(v.Error, c.Error);
    EXPECT_EQ(v.ErrorText, c.ErrorText);
    EXPECT_EQ(v.Resume, c.Resume);
    // Fails other than size mismatches, and logins, tell no size to check, so the test stops after
    // the common fields.
    if (c.Kind != K::Take && c.Error != fmeFilesizeMismatch) return;
    EXPECT_EQ(v.AnnouncedSize, c.Announced);
    EXPECT_EQ(v.SizeFirstKnown, c.FirstKnown);
    // Only an unsatisfied range's body is none of the file.
    EXPECT_EQ(v.WithoutBody, c.Answer.Status == 416);
}

// Each case's Name becomes the test name, so names must stay unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Header, HeaderTable, ::testing::ValuesIn(HeaderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A 206 tells the file size only through its total, never through its own length or start, while a
// 200 tells it through Content-Length.
TEST(AnnouncedFileSize, ARangeTellsTheSizeInItsTotalOnly) {
    EXPECT_EQ(AnnouncedFileSize(Partial(500, 500, 1000)), 1000);
    EXPECT_EQ(AnnouncedFileSize(Partial(500, 500, -1)), -1);
    EXPECT_EQ(AnnouncedFileSize(Partial(INT64_MAX - 7, 7, -1)), -1);
    EXPECT_EQ(AnnouncedFileSize(Ok(700)), 700);
    EXPECT_EQ(AnnouncedFileSize(Ok(-1)), -1);
}

// Pins what ExtractRealm returns for a quoted realm, an unquoted one, a challenge with no realm=
// and empty text.
TEST(ExtractRealm, QuotedAndUnquoted) {
    EXPECT_EQ(ExtractRealm("Basic realm=\"Files\""), "Files");
    EXPECT_EQ(ExtractRealm("Basic realm=Files"), "iles");
    EXPECT_EQ(ExtractRealm("Basic"), "Basic");
    EXPECT_EQ(ExtractRealm("Basic realm="), "");
    EXPECT_EQ(ExtractRealm(""), "");
}

// A download kept the validators of its first answer in its record; after a restart the
// same file answers with the same header lines.
struct StoredVersionCase {
    const char* Name;
    std::vector<std::string> Header;
    std::string IfRange; // what a request sends for the version read back
};

// Each header is read into a version, stored, read back and judged. Control bytes leave If-Range
// empty, and with a weak ETag If-Range falls back on the date, with its tab returned as a space.
const StoredVersionCase StoredVersionCases[] = {
    {"PlainValidators",
     {"HTTP/1.1 206 Partial Content", "Last-Modified: Mon, 14 Dec 2026 01:00:00 GMT",
      "ETag: \"5f3a\""},
     "\"5f3a\""},
    {"ControlByteInTheETag",
     {"HTTP/1.1 206 Partial Content", "Last-Modified: Mon, 14 Dec 2026 01:00:00 GMT",
      std::string("ETag: \"5f\x01") + "3a\""},
     ""},
    {"ControlBytesAroundTheDate",
     {"HTTP/1.1 206 Partial Content", "Last-Modified: \tMon, 14 Dec 2026 01:00:00 GMT\x7f\x02"},
     ""},
    {"TabInsideTheDateWithAWeakETag",
     {"HTTP/1.1 206 Partial Content", "Last-Modified: Mon,\t14 Dec 2026 01:00:00 GMT",
      "ETag: W/\"5f3a\""},
     "Mon, 14 Dec 2026 01:00:00 GMT"},
};

class StoredVersionTable : public ::testing::TestWithParam<StoredVersionCase> {};

TEST_P(StoredVersionTable, TheSameFileAfterARestartIsTheSameVersion) {
    const StoredVersionCase& c = GetParam();
    const TFileVersion answered = VersionOfHeader(c.Header);
    TIniDocument record;
    record.WriteString("Options", "LastModified", answered.LastModified);
    record.WriteString("Options", "ETag", answered.ETag);
    // The record is rebuilt from its own text, so the round trip goes through the stored form and
    // not the live document.
    const TIniDocument reread(record.Text());
    const TFileVersion kept{reread.ReadString("Options", "LastModified", ""),
                            reread.ReadString("Options", "ETag", "")};
    EXPECT_EQ(kept, answered);
    EXPECT_EQ(IfRangeValue(kept), c.IfRange);

    // The same header answered again to a part that keeps the read-back version must be taken, not
    // judged a change.
    THttpAnswer answer = Of(Partial(500, 500, 1000), VersionOfHeader(c.Header));
    const THttpHeaderVerdict v = JudgeHttpHeader(answer, OwnUrl(500, 1000, true, kept));
    EXPECT_EQ(v.Kind, K::Take) << v.ErrorText;
}

INSTANTIATE_TEST_SUITE_P(Stored, StoredVersionTable, ::testing::ValuesIn(StoredVersionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// One end case: the end view goes in, and the expected state, error, part-file deletion and
// request for the rest come out.
struct EndCase {
    const char* Name;
    THttpEndView End;
    TPartDownloaderState State;
    TFileMirrorError Error;
    bool Delete;
    // True when the verdict must request the bytes after those received; most cases leave it
    // false.
    bool AskRest = false;
};

// Builds an end view that starts at byte 0. partLength 0 is an open part running to the file's
// end, bytes is what the part file holds, remoteSize -1 means no size was told, and error is the
// client's code.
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

THttpEndView From(int64_t start, THttpEndView e) {
    e.StartB = start;
    return e;
}

// The run took a range answer from the byte given, naming its last byte (-1: none).
THttpEndView RangeFrom(int64_t from, THttpEndView e, int64_t last = -1) {
    e.RangeFrom = from;
    e.RangeEnd = last;
    return e;
}

// Sets the user's requests during the run: abort, pause, and whether credentials had been given.
THttpEndView With(THttpEndView e, bool abort, bool pause, bool credentials) {
    e.AbortRequested = abort;
    e.PauseRequested = pause;
    e.CredentialsGiven = credentials;
    return e;
}

// Worked cases: 250 of 250 bytes is complete, while 100 of 250 lost its connection; an open part
// holding 999 of a told 1000 is cut short. With no size told, the close ends the part unless the
// client reports an error code. A range 0-999 capped inside a 250000-byte part leaves it
// downloading with AskRest, while 700 bytes there is a lost connection. When no size was told, a
// range bringing bytes asks for the rest, and one bringing none ends the part.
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
    {"ClosedAfterConnectingBeforeAnyAnswerLostItsConnection", Ended(pdsConnected, 0, 0, 0),
     pdsError, fmeLostConnection, false},
    {"BrokenAfterConnectingBeforeAnyAnswerLostItsConnection", Ended(pdsConnected, 0, 0, 0, 6),
     pdsError, fmeLostConnection, false},
    {"EmptyFileEndingWithItsHeaderIsComplete", Ended(pdsSizeKnown, 0, 0, 0), pdsComplete, fmeNone,
     false},
    {"EmptyFileWhoseErrorPageWasStoppedIsComplete", Ended(pdsSizeKnown, 0, 0, 0, 3), pdsComplete,
     fmeNone, false},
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
    {"OpenPartPastTheLargestOffsetFails", From(INT64_MAX - 7, Ended(pdsDownloading, 0, 8, 0)),
     pdsError, fmeFilesizeMismatch, false},
    {"OpenPartUpToTheLargestOffsetEndsAtTheClose",
     From(INT64_MAX - 7, Ended(pdsDownloading, 0, 7, -1)), pdsComplete, fmeNone, false},
    {"PauseKeepsThePartFile", With(Ended(pdsDownloading, 250, 100, 1000, 3), false, true, false),
     pdsPaused, fmeNone, false},
    // A file whose size no answer told.
    {"RangeTellingNoSizeThatBroughtBytesAsksForTheRest",
     RangeFrom(0, Ended(pdsDownloading, 0, 1000, -1)), pdsDownloading, fmeNone, false, true},
    {"LaterRangeTellingNoSizeThatBroughtBytesAsksForTheRest",
     RangeFrom(1000, Ended(pdsDownloading, 0, 66536, -1)), pdsDownloading, fmeNone, false, true},
    {"RangeOfNoBytesEndsThePart", RangeFrom(1000, Ended(pdsResumeKnown, 0, 1000, -1)), pdsComplete,
     fmeNone, false},
    {"RefusalAtTheEndEndsThePart", Ended(pdsResumeKnown, 0, 1000, -1, 3), pdsComplete, fmeNone,
     false},
    {"RangeTellingNoSizeCutShortLostItsConnection",
     RangeFrom(0, Ended(pdsDownloading, 0, 700, -1, 6)), pdsError, fmeLostConnection, false},
    {"RangeOfAKnownSizeCutShortLostItsConnection",
     RangeFrom(0, Ended(pdsDownloading, 0, 700, 1000)), pdsError, fmeLostConnection, false},
    // A server that answers at most 1000 bytes a range, with the right total.
    {"CappedFirstRangeAsksForTheRestOfThePart",
     RangeFrom(0, Ended(pdsDownloading, 250000, 1000, 1000000), 999), pdsDownloading, fmeNone,
     false, true},
    {"CappedLaterRangeAsksForTheRestOfThePart",
     From(250000, RangeFrom(251000, Ended(pdsDownloading, 250000, 2000, 1000000), 251999)),
     pdsDownloading, fmeNone, false, true},
    {"CappedRangeOfAnOpenPartAsksForTheRestOfTheFile",
     RangeFrom(0, Ended(pdsDownloading, 0, 1000, 1000000), 999), pdsDownloading, fmeNone, false,
     true},
    {"RangeCutShortOfItsNamedEndLostItsConnection",
     RangeFrom(0, Ended(pdsDownloading, 250000, 700, 1000000), 999), pdsError, fmeLostConnection,
     false},
    {"CappedRangeBrokenLostItsConnection",
     RangeFrom(0, Ended(pdsDownloading, 250000, 1000, 1000000, 6), 999), pdsError,
     fmeLostConnection, false},
    {"RangeOfNoBytesShortOfThePartLostItsConnection",
     From(250000, RangeFrom(250000, Ended(pdsResumeKnown, 250000, 0, 1000000), 249999)), pdsError,
     fmeLostConnection, false},
};

class EndTable : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndTable, Judges) {
    const EndCase& c = GetParam();
    const THttpEndVerdict v = JudgeHttpEnd(c.End);
    EXPECT_EQ(v.State, c.State);
    EXPECT_EQ(v.Error, c.Error);
    EXPECT_EQ(v.DeleteFile, c.Delete);
    EXPECT_EQ(v.AskRest, c.AskRest);
}

INSTANTIATE_TEST_SUITE_P(End, EndTable, ::testing::ValuesIn(EndCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
