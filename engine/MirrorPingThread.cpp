// The Windows pinger of the mirror pinging: one self-freeing worker thread per echo,
// because IcmpSendEcho blocks for up to the time-out.
#include "engine/MirrorPing.h"

#include "runtime/Exception.h"
#include "runtime/Thread.h"
#include "transport/Ping.h"

#include <atomic>
#include <utility>

namespace {

std::atomic<int> ThreadsAlive{0};

// What a ping thread and its request share. Read and written on the GUI thread only: the
// worker touches it solely inside Synchronize.
struct TPingLink {
    IMirrorPinger::TPingDone OnDone;
    bool Detached = false;
};

class TLinkedRequest : public TMirrorPingRequest {
  public:
    explicit TLinkedRequest(std::shared_ptr<TPingLink> Link) : FLink(std::move(Link)) {}
    ~TLinkedRequest() override { FLink->Detached = true; }

  private:
    std::shared_ptr<TPingLink> FLink;
};

class TMirrorPing : public TThread {
  public:
    TMirrorPing(std::string Host, std::shared_ptr<TPingLink> Link)
        : FHost(std::move(Host)), FLink(std::move(Link)) {
        ++ThreadsAlive;
        SetFreeOnTerminate(true);
        try {
            Start();
        } catch (...) {
            --ThreadsAlive;
            throw;
        }
    }
    ~TMirrorPing() override { --ThreadsAlive; }

  protected:
    void Execute() override {
        int32_t pingTime = NoPing;
        // Whatever goes wrong (no echo service, no such host), the end is still reported, or
        // the ping's place among the running pings would never be freed.
        Guarded("procedure TMirrorPing.Execute", [&] {
            TPing ping;
            ping.SetTimeout(MirrorPingTimeout);
            ping.SetTTL(255);
            ping.SetAddress(FHost);
            const int replies = ping.SendEcho();
            const ICMP_ECHO_REPLY reply = ping.GetReply();
            pingTime = PingTimeFromReply(replies, reply.Status, reply.RoundTripTime);
        });
        Synchronize([&] { UpdatePingTime(pingTime); });
    }

  private:
    void UpdatePingTime(int32_t PingTime) {
        if (FLink->Detached || !FLink->OnDone) return;
        // The handler may destroy the request, which must not free the running handler.
        const IMirrorPinger::TPingDone onDone = FLink->OnDone;
        Guarded("procedure TMirrorPing.UpdatePingTime", [&] { onDone(PingTime); });
    }

    const std::string FHost;
    const std::shared_ptr<TPingLink> FLink;
};

class TThreadMirrorPinger : public IMirrorPinger {
  public:
    std::unique_ptr<TMirrorPingRequest> StartPing(const std::string& Host,
                                                  TPingDone OnDone) override {
        auto link = std::make_shared<TPingLink>();
        link->OnDone = std::move(OnDone);
        auto request = std::make_unique<TLinkedRequest>(link);
        new TMirrorPing(Host, std::move(link));
        return request;
    }
};

} // namespace

std::unique_ptr<IMirrorPinger> CreateThreadMirrorPinger() {
    return std::make_unique<TThreadMirrorPinger>();
}

int MirrorPingThreadsAlive() {
    return ThreadsAlive;
}
