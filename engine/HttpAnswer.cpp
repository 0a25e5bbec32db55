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

// A range from the first byte is unsatisfiable only for a file of no bytes (RFC 7233
// section 2.1): such a 416 says the file is there and empty.
bool EmptyFileAnswered(const THttpAnswer& Answer, const THttpPartView& Part) {
    return Answer.Status == 416 && Part.Pos == 0;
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
    if (Answer.Status == 206) {
        if (Answer.RangeTotal >= 0) return Answer.RangeTotal;
        if (Answer.RangeBegin >= 0 && Answer.ContentLength >= 0 &&
            PartFitsInRange(Answer.RangeBegin, Answer.ContentLength))
            return Answer.RangeBegin + Answer.ContentLength;
        return -1;
    }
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
    const bool empty = EmptyFileAnswered(Answer, Part);
    if (Answer.Status != 200 && Answer.Status != 206 && !empty)
        return fail(fmeFileNotFound, Answer.Status == 404 ? StatusFileNotFound : Answer.Reason);
    // Offsets past 2^63 - 1 cannot be counted: such an answer is no file this part can take.
    if (PassesLargestOffset(Answer, Part.Pos))
        return fail(fmeFilesizeMismatch, StatusFilesizeMismatch);
    // Checked before the range support: a whole file of another version is no refusal of
    // ranges.
    if (Part.OwnUrl && OtherVersionAnswered(Answer, Part))
        return fail(fmeFileChanged, TextFileChanged);

    const bool ranges =
        Answer.Status == 206 || empty ||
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

    verdict.AnnouncedSize = empty ? 0 : AnnouncedFileSize(Answer);
    verdict.WithoutBody = empty;
    const int64_t expected = Part.KnownSize > 0 ? Part.KnownSize : Part.RemoteSize;
    // A part of a file whose size is known is taken only when the answer says it is that
    // file's: a range that tells no size (no total that can be read, no Content-Length)
    // cannot.
    if (expected > 0 && Answer.Status == 206 && verdict.AnnouncedSize <= 0)
        return fail(fmeFilesizeMismatch, StatusFilesizeMismatch);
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
        // empty one); without one, the server's normal close is the only end there is.
        complete = End.RemoteSize == -1 || reached >= End.RemoteSize;
    else
        complete = false;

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
