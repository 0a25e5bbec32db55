// How an HTTP part downloader judges an answer: any header and any state of the part give a
// verdict without failing, a verdict never announces a size below -1, no offset it counts
// with passes 2^63 - 1 (parts start anywhere up to 2^63 - 1, byte counts are any), and a
// partial answer for a file of known size is taken only as of that size, and one that names
// no size only within what the part asked for.
#include "engine/HttpAnswer.h"
#include "engine/ResumePlan.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>

namespace {

TFileVersion Version(TFuzzInput& input) {
    TFileVersion version;
    version.LastModified = input.Text(32);
    version.ETag = input.Text(32);
    return version;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    THttpAnswer answer;
    answer.Status = static_cast<int>(input.Int64() % 1000);
    // Any count, -1 when absent; shifted so small ones come as often as large ones.
    const auto number = [&input] {
        const int64_t n = input.Int64() >> (input.Byte() % 64);
        return n < -1 ? -1 : n;
    };
    // Offsets from 0 to 2^63 - 1.
    const auto offset = [&input] { return input.Int64() >> (input.Byte() % 64) & INT64_MAX; };
    answer.ContentLength = number();
    answer.RangeBegin = number();
    answer.RangeTotal = number();
    answer.AcceptRanges = input.Text(16);
    answer.FirstChallenge = input.Text(64);
    answer.Reason = input.Text(32);
    THttpPartView part;
    part.Pos = offset();
    part.RemoteSize = number();
    part.KnownSize = number();

    THttpEndView end;
    end.ClientError = static_cast<uint16_t>(input.Byte());
    end.AbortRequested = input.Bool();
    end.PauseRequested = input.Bool();
    end.State = static_cast<TPartDownloaderState>(input.Byte() % 16);
    end.StartB = offset();
    end.PartLength = offset();
    end.BytesInFile = number();
    end.RemoteSize = number();
    end.CredentialsGiven = input.Bool();

    answer.Version = Version(input);
    part.OwnUrl = input.Bool();
    part.IfRange = input.Bool();
    part.Version = Version(input);
    answer.RangeEnd = number();
    part.End = offset();
    end.RangeFrom = number();

    const THttpHeaderVerdict verdict = JudgeHttpHeader(answer, part);
    FUZZ_CHECK(verdict.AnnouncedSize >= -1);
    FUZZ_CHECK(AnnouncedFileSize(answer) >= -1);
    // A part takes no bytes it could not count.
    if (verdict.Kind == THttpHeaderVerdict::Take && answer.Status == 206 &&
        answer.ContentLength > 0)
        FUZZ_CHECK(PartFitsInRange(answer.RangeBegin >= 0 ? answer.RangeBegin : part.Pos,
                                   answer.ContentLength));
    // A partial answer is taken only when it says that its bytes begin where the part goes on.
    if (verdict.Kind == THttpHeaderVerdict::Take && answer.Status == 206)
        FUZZ_CHECK(answer.RangeBegin == part.Pos);
    const int64_t expected = part.KnownSize > 0 ? part.KnownSize : part.RemoteSize;
    if (verdict.Kind == THttpHeaderVerdict::Take && answer.Status == 206 && expected > 0)
        FUZZ_CHECK(verdict.AnnouncedSize == expected);
    if (verdict.Kind == THttpHeaderVerdict::Take && answer.Status == 206 && answer.RangeTotal < 0 &&
        part.End > 0 && answer.ContentLength > 0)
        FUZZ_CHECK(answer.ContentLength - 1 <= part.End - part.Pos);
    // The version the download started on never takes a whole file of another one.
    if (verdict.Kind == THttpHeaderVerdict::Take && part.OwnUrl)
        FUZZ_CHECK(!OtherVersion(answer.Version, part.Version));
    ExtractRealm(answer.FirstChallenge);

    const THttpEndVerdict ended = JudgeHttpEnd(end);
    // Bytes past the largest offset end no part, whatever they would wrap to.
    FUZZ_CHECK(PartFitsInRange(end.StartB, end.BytesInFile) || ended.State != pdsComplete);
    // Only a run that brought bytes asks for more.
    if (ended.AskRest)
        FUZZ_CHECK(end.RangeFrom >= 0 && end.StartB + end.BytesInFile > end.RangeFrom);
    IfRangeValue(part.Version);
    return 0;
}
