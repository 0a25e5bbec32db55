// How an HTTP part downloader judges an answer: any header and any state of the part give a
// verdict without failing, and a verdict never announces a size below -1.
#include "engine/HttpAnswer.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    THttpAnswer answer;
    answer.Status = static_cast<int>(input.Int64() % 1000);
    // As the reply parser reads them: -1 when absent, else at most 18 digits.
    const auto number = [&input] {
        const int64_t n = input.Int64() >> (input.Byte() % 64);
        return n < -1 ? -1 : n % 1000000000000000000;
    };
    answer.ContentLength = number();
    answer.RangeBegin = number();
    answer.RangeTotal = number();
    answer.AcceptRanges = input.Text(16);
    answer.FirstChallenge = input.Text(64);
    answer.Reason = input.Text(32);
    THttpPartView part;
    // Offsets and sizes as the engine keeps them: below 10^18, sizes -1 when unknown.
    const auto offset = [&input] {
        return (input.Int64() >> (input.Byte() % 64) & INT64_MAX) % 1000000000000000000;
    };
    part.Pos = offset();
    part.RemoteSize = number();
    part.KnownSize = number();

    const THttpHeaderVerdict verdict = JudgeHttpHeader(answer, part);
    FUZZ_CHECK(verdict.AnnouncedSize >= -1);
    FUZZ_CHECK(AnnouncedFileSize(answer) >= -1);
    ExtractRealm(answer.FirstChallenge);

    THttpEndView end;
    end.ClientError = static_cast<uint16_t>(input.Byte());
    end.AbortRequested = input.Bool();
    end.PauseRequested = input.Bool();
    end.State = static_cast<TPartDownloaderState>(input.Byte() % 16);
    end.StartB = offset();
    end.PartLength = offset();
    end.BytesInFile = offset();
    end.RemoteSize = number();
    end.CredentialsGiven = input.Bool();
    JudgeHttpEnd(end);
    return 0;
}
