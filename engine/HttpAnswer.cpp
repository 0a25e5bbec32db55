#include "engine/HttpAnswer.h"

#include "engine/Constants.h"
#include "engine/ResumePlan.h"
#include "runtime/Strings.h"

#include <algorithm>

namespace {

// A 206 whose bytes, from where they begin, would pass the largest offset.
bool PassesLargestOffset(const THttpAnswer& Answer, int64_t Pos) {
    if (Answer.Status != 206 || Answer.ContentLength <= 0) return false;
    return !PartFitsInRange(Answer.RangeBegin >= 0 ? Answer.RangeBegin : Pos, Answer.ContentLength);
}

// Another version than the one the download started on: another validator, or a whole
// file where If-Range asked for the rest of the kept one.
bool OtherVersionAnswered(const THttpAnswer& Answer, const THttpPartView& Part) {
    if (OtherVersion(Answer.Version, Part.Version)) return true;
    return Part.IfRange && Answer.Status == 200 && Part.Pos > 0 &&
           !SameVersion(Answer.Version, Part.Version);
}

// The file's length by a refusal of the range asked for (416): the one it names ("bytes
// */N"); else where the part stands for a range from the first byte, or from the first byte
// a download of unknown size lacks, as only a file that ends there cannot satisfy it (RFC
// 7233 section 2.1); -1 when it tells none.
int64_t UnsatisfiedLength(const THttpAnswer& Answer, int64_t Pos, int64_t Expected) {
    if (Answer.RangeTotal >= 0) return Answer.RangeTotal;
    return Pos == 0 || Expected <= 0 ? Pos : -1;
}

// A range that names no size of the file places its bytes only within what the part asked
// for and within a known size. Without an end or a length, the part stops at its own end.
bool UntoldRangeFits(const THttpAnswer& Answer, const THttpPartView& Part, int64_t Expected) {
    int64_t last = Answer.RangeEnd;
    if (Answer.ContentLength > 0) last = std::max(last, Part.Pos + Answer.ContentLength - 1);
    if (last < 0) return true;
    if (Part.End > 0 && last > Part.End) return false;
    return Expected <= 0 || last < Expected;
}

} // namespace

std::string ExtractRealm(const std::string& Text) {
    std::string realm = Text;
    const size_t equals = realm.find('=');
    // The character after "=" is taken as the opening quote, so an unquoted realm loses
    // its first letter, as the program always did.
    if (equals != std::string::npos) realm.erase(0, std::min(equals + 2, realm.size()));
    const size_t quote = realm.find('"');
    if (quote != std::string::npos) realm.erase(quote);
    return realm;
}

int64_t AnnouncedFileSize(const THttpAnswer& Answer) {
    // A range tells the file's size in its total only (RFC 7233 section 4.2): its length
    // ends the file only when it runs to the end, which "*" or no total leaves open.
    if (Answer.Status == 206) return Answer.RangeTotal;
    return Answer.ContentLength;
}

THttpHeaderVerdict JudgeHttpHeader(const THttpAnswer& Answer, const THttpPartView& Part) {
    THttpHeaderVerdict verdict;
    const auto fail = [&](TFileMirrorError error, const std::string& text) {
        verdict.Kind = THttpHeaderVerdict::Fail;
        verdict.Error = error;
        verdict.ErrorText = text;
        return verdict;
    };
    if (Answer.Status == 401) {
        verdict.Kind = THttpHeaderVerdict::Login;
        verdict.Realm = ExtractRealm(Answer.FirstChallenge);
        return verdict;
    }
    const int64_t expected = Part.KnownSize > 0 ? Part.KnownSize : Part.RemoteSize;
    // A refused range is an answer of the file when the length it gives ends the file where
    // the part stands (nothing more to fetch; an empty file for a range from byte 0), or
    // differs from a known size (another version).
    const int64_t unsatisfied =
        Answer.Status == 416 ? UnsatisfiedLength(Answer, Part.Pos, expected) : -1;
    const bool refused =
        unsatisfied >= 0 && (unsatisfied == Part.Pos || (expected > 0 && unsatisfied != expected));
    if (Answer.Status != 200 && Answer.Status != 206 && !refused)
        return fail(fmeFileNotFound, Answer.Status == 404 ? StatusFileNotFound : Answer.Reason);
    // Offsets past 2^63 - 1 cannot be counted: such an answer is no file this part can take.
    if (PassesLargestOffset(Answer, Part.Pos))
        return fail(fmeFilesizeMismatch, StatusFilesizeMismatch);
    // Checked before the range support: a whole file of another version is no refusal of
    // ranges.
    if (Part.OwnUrl && OtherVersionAnswered(Answer, Part))
        return fail(fmeFileChanged, TextFileChanged);

    const bool ranges =
        Answer.Status == 206 || refused ||
        (Part.Pos == 0 && LowerCase(Answer.AcceptRanges).find("bytes") != std::string::npos);
    verdict.Resume = ranges ? ResumeYes : ResumeNo;
    // A server that would resend from the start cannot continue this part.
    if (!ranges && Part.Pos > 0) return fail(fmeResumeNotSupported, StatusResumeNotSupported);
    // Bytes from elsewhere than asked, or from where the answer does not say, would land at
    // the wrong place in the part file.
    if (Answer.Status == 206 && Answer.RangeBegin != Part.Pos) {
        verdict.Resume = ResumeNo;
        return fail(fmeResumeNotSupported, StatusResumeNotSupported);
    }

    verdict.AnnouncedSize = refused ? unsatisfied : AnnouncedFileSize(Answer);
    verdict.WithoutBody = refused;
    // No bytes for a file known to hold some tell no new version apart from a fault of the
    // server, and taking them would end the download with an empty file: refused as FTP's
    // SIZE 0 is, the part files kept for a later try.
    if (expected > 0 && verdict.AnnouncedSize == 0)
        return fail(fmeFilesizeMismatch, StatusFilesizeMismatch);
    // A range without a total tells no size, so it is no other version; its bytes are
    // taken where they fit.
    if (Answer.Status == 206 && Answer.RangeTotal < 0) {
        if (!UntoldRangeFits(Answer, Part, expected))
            return fail(fmeFilesizeMismatch, StatusFilesizeMismatch);
        if (expected > 0) verdict.AnnouncedSize = expected;
    }
    // Another size means another version of the file: its bytes must not be spliced in.
    if (expected > 0 && verdict.AnnouncedSize > 0 && verdict.AnnouncedSize != expected)
        return fail(Part.OwnUrl ? fmeFileChanged : fmeFilesizeMismatch, StatusFilesizeMismatch);
    verdict.SizeFirstKnown = Part.RemoteSize == 0;
    return verdict;
}

THttpEndVerdict JudgeHttpEnd(const THttpEndView& End) {
    THttpEndVerdict verdict;
    const TPartDownloaderState state = End.State;
    const auto fail = [&](TFileMirrorError error, const std::string& text) {
        verdict.State = pdsError;
        verdict.Error = error;
        verdict.ErrorText = text;
        return verdict;
    };
    if (End.AbortRequested) {
        verdict.State = pdsAborted;
        verdict.DeleteFile = true;
        return verdict;
    }
    if (End.PauseRequested) {
        verdict.State = pdsPaused;
        return verdict;
    }
    const bool receiving = state == pdsDownloading || state == pdsPartFull;
    // Every state but the first is reached only over a connection: what breaks after it is
    // no failure to connect.
    const bool connected = state != pdsConnecting;
    if (End.ClientError != 0 && End.ClientError != 3 && state != pdsError)
        return connected ? fail(fmeLostConnection, StatusLostConnection)
                         : fail(fmeCouldntConnect, StatusCouldntConnect);
    if (state == pdsError) {
        verdict.State = pdsError;
        return verdict;
    }

    // Offsets past 2^63 - 1 cannot be counted.
    if (!PartFitsInRange(End.StartB, End.BytesInFile))
        return fail(fmeFilesizeMismatch, StatusFilesizeMismatch);
    const int64_t reached = End.StartB + End.BytesInFile;
    bool complete;
    if (End.PartLength > 0)
        complete = End.BytesInFile >= End.PartLength;
    else if (state == pdsSizeKnown || state == pdsResumeKnown || receiving)
        // An open end is complete only at the announced end of the file (at once for an
        // empty one); without one, the server's normal close ends a whole file.
        complete = End.RemoteSize == -1 || reached >= End.RemoteSize;
    else
        complete = false;

    // A range may stop anywhere short of what was asked (some servers cap each answer). A
    // file whose size no answer told ends only where the server says no more bytes follow
    // (a refused range at the part's end, a range of none), so a range of it that brought
    // bytes asks for the rest; so does one that brought every byte its Content-Range named
    // short of the part's end. A range of no bytes asks for nothing more.
    const bool rangeBroughtBytes = state == pdsDownloading && End.ClientError == 0 &&
                                   End.RangeFrom >= 0 && reached > End.RangeFrom;
    const bool sizeUntold = End.PartLength == 0 && End.RemoteSize == -1;
    const bool rangeEndedShort = !complete && End.RangeEnd >= 0 && reached == End.RangeEnd + 1;
    if (rangeBroughtBytes && (sizeUntold || rangeEndedShort)) {
        verdict.State = pdsDownloading;
        verdict.AskRest = true;
        return verdict;
    }
    if (receiving && !complete) return fail(fmeLostConnection, StatusLostConnection);
    if (state != pdsLoginRequired && complete) {
        verdict.State = pdsComplete;
        return verdict;
    }
    if (state == pdsLoginRequired && !End.CredentialsGiven) {
        verdict.State = pdsLoginRequired;
        return verdict;
    }
    if (End.CredentialsGiven) return fail(fmeCouldntLogin, StatusCouldntLogin);
    return connected ? fail(fmeLostConnection, StatusLostConnection)
                     : fail(fmeCouldntConnect, StatusCouldntConnect);
}
