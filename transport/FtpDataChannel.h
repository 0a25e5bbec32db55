#pragma once
// The data connection of the FTP client's transfers: made passively (the client dials the
// server) or actively (the client listens and takes the server's connection, from the
// server's address only), received blocks written into the local file, progress asked for
// before every read. The FTP client owns one and keeps the protocol; this moves the bytes.
// GUI thread only.
#include "runtime/Streams.h"
#include "transport/WSocket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Bytes taken from the data connection at once: under Wine each recv costs a round trip to
// the Wine server, so few large reads.
constexpr int FtpDataBlock = 64 * 1024;

class TFtpDataChannel {
  public:
    TFtpDataChannel();
    ~TFtpDataChannel();
    TFtpDataChannel(const TFtpDataChannel&) = delete;
    TFtpDataChannel& operator=(const TFtpDataChannel&) = delete;

    // The passive connection is made (Error 0) or failed, or the active one was taken.
    std::function<void(uint16_t Error)> OnConnected;
    // The transfer's connection closed, by either side.
    std::function<void(uint16_t Error)> OnClosed;
    // Before every read: Abort closes the connection and nothing is read.
    std::function<void(int64_t Count, bool& Abort)> OnProgress;
    std::function<void(const std::string& Text)> OnDisplay;
    // When set, received data also goes here line by line (empty lines skipped).
    std::function<void(std::string& Line)> OnDisplayLine;

    // Closes the connection without OnClosed and forgets the transfer's count.
    void Reset();
    // Active mode: listens on a free port; only a connection from ServerAddr (network
    // order) is taken, anything else is closed unread. Returns the port.
    uint16_t Listen(uint32_t ServerAddr);
    // Passive mode. Throws ESocketException when the connection cannot even start.
    void Connect(const std::string& Addr, uint16_t Port);
    // Offset 0 creates the file anew; above 0 the file must exist and is written from
    // there. Throws EStreamError.
    void OpenLocalFile(const std::string& FileName, int64_t Offset, uint16_t ShareFlags);
    void CloseLocalFile() { stream_.reset(); }
    // Closes the connection; OnClosed follows.
    void Close();
    bool Open() const { return socket_->State() != wsClosed; }
    int64_t Count() const { return count_; }
    // "! N bytes received/sent in S seconds (R Bytes/sec)".
    std::string Statistics();

  private:
    void Accepted();
    void Connected(uint16_t error);
    void Attach();
    void DataAvailable();
    void Closed(uint16_t error);
    bool FromServer(uintptr_t handle) const;
    void Show(const std::string& text);

    std::unique_ptr<TWSocket> socket_;
    std::unique_ptr<TStream> stream_;
    std::vector<char> buffer_;
    uint32_t serverAddr_ = 0;
    int64_t count_ = 0;
    uint32_t startTime_ = 0;
};
