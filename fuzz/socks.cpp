// SOCKS 4, 4A and 5 negotiation: any server reply, whole or in pieces as the socket reads
// them, ends in a request to send, a tunnel or a failure without failing itself, and a tunnel
// never claims bytes it was not given.
#include "fuzz/FuzzSupport.h"
#include "transport/SocksNegotiation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    TSocksRequest request;
    static const char* const levels[] = {"4", "4A", "5"};
    request.Level = levels[input.Byte() % 3];
    request.Authentication = input.Bool() ? socksAuthenticateUsercode : socksNoAuthentication;
    request.Usercode = input.Text(16);
    request.Password = input.Text(16);
    request.Addr = input.Text(32);
    request.Port = static_cast<uint16_t>(input.Int64());
    const uint8_t seed = input.Byte();
    const std::string_view replies = input.Rest();
    if (!SocksRequestProblem(request).empty()) return 0;

    TSocksNegotiation negotiation(request);
    negotiation.Start();
    for (std::string_view chunk : Chunks(replies, seed)) {
        while (!chunk.empty() && negotiation.State() != 0) {
            const size_t room = negotiation.Room();
            if (room == 0) return 0;
            const std::string_view read = chunk.substr(0, room);
            const TSocksNegotiation::TStep step = negotiation.Feed(read);
            FUZZ_CHECK(step.Consumed <= read.size());
            if (step.Outcome != TSocksNegotiation::NeedMore || step.Consumed == 0)
                chunk.remove_prefix(std::max<size_t>(step.Consumed, 1));
            else
                chunk.remove_prefix(step.Consumed);
            if (step.Outcome == TSocksNegotiation::Granted ||
                step.Outcome == TSocksNegotiation::Failed)
                return 0;
        }
    }
    return 0;
}
