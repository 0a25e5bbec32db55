#pragma once
// The data connection of the FTP client's transfers: made passively (the client dials the
// server, directly or through a SOCKS server) or actively (the client listens and takes the
// server's connection, from the server's address only); received blocks written into the
// local file, or the local file sent block by block; progress asked for before every read
// and every block sent. The FTP client owns one and keeps the protocol; this moves the
// bytes. GUI thread only.
#include "runtime/FileStream.h"
#include "runtime/Streams.h"
#include "transport/WSocket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Bytes taken from the data connection at once: under Wine each recv costs a round trip to
// the Wine server, so few large reads, as large as the HTTP client's.
constexpr int FtpDataBlock = 512 * 1024;
// Bytes sent per data-sent event of an upload: one Ethernet frame.
constexpr int FtpSendBlock = 1514;

// The SOCKS server that both connections of the FTP client go through; none when Server
// is empty.
struct TFtpSocks {
    std::string Server, Port, Level = "5", Usercode, Password;
};

// Gives a closed socket the SOCKS server to connect through, or takes it away: a socket
// forgets it at every close.
void UseFtpSocks(TWSocket& Socket, const TFtpSocks& Socks);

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
    // When set, received data also goes here line by line (empty lines skipped); a line
    // cut between two reads is handed out whole.
    std::function<void(std::string& Line)> OnDisplayLine;
    // When set, received data also goes here each block as it was read.
    std::function<void(std::string& Block)> OnDisplayBlock;

    // The passive connection goes through this.
    TFtpSocks Socks;
    // The transfer sends the local file; data arriving on its connection is dropped.
    bool Upload = false;
    // A download takes no byte past this count (0: no limit): the read that reaches it stops
    // there, so the local file never holds bytes the caller did not ask for.
    int64_t Limit = 0;

    // Closes the connection without OnClosed; the count stays readable until the next
    // transfer clears it.
    void Reset();
    // A new transfer: no bytes counted, no failed write.
    void ClearCount() {
        count_ = 0;
        writeFailed_ = false;
        writeFailure_.clear();
    }
    // Active mode: listens on a free port; only a connection from ServerAddr (network
    // order) is taken, anything else is closed unread. Returns the port.
    uint16_t Listen(uint32_t ServerAddr);
    // Passive mode. Throws ESocketException when the connection cannot even start.
    void Connect(const std::string& Addr, uint16_t Port);
    // Offset 0 creates the file anew; above 0 the file must exist and is written from
    // there. Throws EStreamError.
    void OpenLocalFile(const std::string& FileName, int64_t Offset, uint16_t ShareFlags);
    // An upload's file, read from Position. Throws EStreamError.
    void OpenSourceFile(const std::string& FileName, int64_t Position, uint16_t ShareFlags);
    // A stream of the caller's (not owned) in place of a local file, for either direction,
    // from Position when that is above 0.
    void UseStream(TStream& Stream, int64_t Position);
    void CloseLocalFile();
    // Sends the source file, one block per data-sent event, and closes the connection
    // behind its last byte.
    void StartSending();
    // Closes the connection; OnClosed follows.
    void Close();
    bool Open() const { return socket_->State() != wsClosed; }
    bool Connected() const { return socket_->State() == wsConnected; }
    // The whole source file went out.
    bool EofSent() const { return eofSent_; }
    // The system's send buffer of an active upload's connection; 0 before one was taken.
    int SendBufferSize() const { return sendBufferSize_; }
    const TWSocket& Socket() const { return *socket_; }
    // Bytes moved: of a retrieval, those that went into the local file.
    int64_t Count() const { return count_; }
    // The local file took not all of a block: the connection was closed there.
    bool WriteFailed() const { return writeFailed_; }
    // Why, in the system's words, when the channel's own file said; empty otherwise.
    const std::string& WriteFailure() const { return writeFailure_; }
    // "! N bytes received/sent in S seconds (R Bytes/sec)".
    std::string Statistics();

  private:
    void Accepted();
    void Connected(uint16_t error);
    void Attach();
    void ReadSendBufferSize();
    void DataAvailable();
    void DisplayLines(const char* data, size_t count);
    void DataSent(uint16_t error);
    void SendNext();
    void Closed(uint16_t error);
    bool FromServer(uintptr_t handle) const;
    void Show(const std::string& text);

    std::unique_ptr<TWSocket> socket_;
    std::unique_ptr<TFileStream> ownStream_; // the local file's, when the channel opened it
    TStream* stream_ = nullptr;              // the one in use: ownStream_ or the caller's
    std::string partLine_;                   // the start of a line whose end has not come yet
    bool sending_ = false;
    bool eofSent_ = false;
    bool writeFailed_ = false;
    std::string writeFailure_;
    uint32_t serverAddr_ = 0;
    int sendBufferSize_ = 0;
    int64_t count_ = 0;
    uint32_t startTime_ = 0;
};
