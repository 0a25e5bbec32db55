#include "transport/FtpDataChannel.h"

#include "runtime/FileStream.h"
#include "runtime/Strings.h"
#include "transport/ReceiveBlock.h"
#include "transport/Winsock.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int WouldBlock = 10035; // WSAEWOULDBLOCK
// Blocks in which data arriving on an upload's connection is read and dropped.
constexpr int DropBlock = 2048;

uint16_t HostOrder(uint16_t networkPort) {
    return static_cast<uint16_t>((networkPort >> 8) | (networkPort << 8));
}

} // namespace

void UseFtpSocks(TWSocket& Socket, const TFtpSocks& Socks) {
    Socket.SetSocksServer(Socks.Server);
    if (Socks.Server.empty()) return;
    Socket.SetSocksPort(Socks.Port);
    Socket.SetSocksLevel(Socks.Level);
    Socket.SocksUsercode = Socks.Usercode;
    Socket.SocksPassword = Socks.Password;
    // Version 5 offers the username method only when there is a login to give (RFC 1929).
    Socket.SocksAuthentication =
        Socks.Usercode.empty() ? socksNoAuthentication : socksAuthenticateUsercode;
}

TFtpDataChannel::TFtpDataChannel() : socket_(std::make_unique<TWSocket>(this)) {
    // Once per FD_READ: see TCustomWSocket::ReceiveLoop.
    socket_->ComponentOptions |= wsoNoReceiveLoop;
}

TFtpDataChannel::~TFtpDataChannel() {
    OnConnected = OnClosed = nullptr;
    Reset();
}

void TFtpDataChannel::Show(const std::string& text) {
    if (OnDisplay) OnDisplay(text);
}

// The socket's events belong to the transfer that opened it: closing it for the next one
// must not end that transfer again.
void TFtpDataChannel::Reset() {
    socket_->OnSessionAvailable = nullptr;
    socket_->OnSessionConnected = nullptr;
    socket_->OnSessionClosed = nullptr;
    socket_->OnDataAvailable = nullptr;
    socket_->OnDataSent = nullptr;
    if (socket_->State() != wsClosed) socket_->Close();
    partLine_.clear();
    sending_ = eofSent_ = false;
}

uint16_t TFtpDataChannel::Listen(uint32_t ServerAddr) {
    Reset();
    serverAddr_ = ServerAddr;
    sendBufferSize_ = 0;
    socket_->SetProto("tcp");
    socket_->SetAddr("0.0.0.0");
    socket_->SetPort("0");
    socket_->LingerOnOff = wsLingerOn;
    socket_->LingerTimeout = 10;
    // Some servers connect as soon as PORT is answered, before the transfer command:
    // FD_ACCEPT comes once, so the listener takes it from the start.
    socket_->OnSessionAvailable = [this](TCustomWSocket*, uint16_t) { Accepted(); };
    socket_->Listen();
    TSockAddrIn local;
    socket_->GetSockName(local);
    return HostOrder(local.Port);
}

bool TFtpDataChannel::FromServer(uintptr_t handle) const {
    TSockAddrIn peer;
    int length = sizeof peer;
    return Winsock::getpeername(static_cast<SOCKET>(handle), reinterpret_cast<sockaddr*>(&peer),
                                &length) == 0 &&
           peer.Addr == serverAddr_;
}

void TFtpDataChannel::Accepted() {
    const uintptr_t handle = socket_->Accept();
    if (handle == TCustomWSocket::NoSocket) return;
    // Anyone may connect to the announced port (RFC 2577 section 5): only the server may
    // write into the local file; its own connection is still awaited.
    if (!FromServer(handle)) {
        Winsock::closesocket(static_cast<SOCKET>(handle));
        return Show("! Data connection from a foreign address refused");
    }
    Attach();
    // An upload's close must not wait: with linger off the system sends what it still holds
    // after closesocket returns (the 10 s go with the option, unused while it is off).
    if (Upload) {
        socket_->LingerOnOff = wsLingerOff;
        socket_->LingerTimeout = 10;
    }
    socket_->Dup(handle);
    if (Upload) ReadSendBufferSize();
    if (OnConnected) OnConnected(0);
}

void TFtpDataChannel::ReadSendBufferSize() {
    int size = 0;
    int length = sizeof size;
    if (Winsock::getsockopt(static_cast<SOCKET>(socket_->HSocket()), SOL_SOCKET, SO_SNDBUF,
                            reinterpret_cast<char*>(&size), &length) != 0)
        throw ESocketException("winsock.getsockopt(SO_SNDBUF) failed");
    sendBufferSize_ = size;
}

void TFtpDataChannel::Connect(const std::string& Addr, uint16_t Port) {
    Reset();
    socket_->SetProto("tcp");
    socket_->SetAddr(Addr);
    socket_->SetPort(std::to_string(Port));
    UseFtpSocks(*socket_, Socks);
    socket_->LingerOnOff = wsLingerOff;
    socket_->LingerTimeout = 0;
    socket_->OnSessionConnected = [this](TCustomWSocket*, uint16_t error) { Connected(error); };
    socket_->Connect();
}

void TFtpDataChannel::Connected(uint16_t error) {
    Attach();
    if (OnConnected) OnConnected(error);
}

void TFtpDataChannel::Attach() {
    socket_->OnSessionClosed = [this](TCustomWSocket*, uint16_t error) { Closed(error); };
    socket_->OnDataAvailable = [this](TCustomWSocket*, uint16_t) { DataAvailable(); };
    socket_->OnDataSent = [this](TCustomWSocket*, uint16_t error) { DataSent(error); };
    startTime_ = GetTickCount();
}

void TFtpDataChannel::OpenLocalFile(const std::string& FileName, int64_t Offset,
                                    uint16_t ShareFlags) {
    CloseLocalFile();
    if (Offset > 0) {
        ownStream_ = std::make_unique<TFileStream>(FileName, fmOpenWrite | ShareFlags);
        ownStream_->SetPosition(Offset);
    } else {
        ownStream_ = std::make_unique<TFileStream>(FileName, fmCreate);
        if (ShareFlags != 0) {
            ownStream_.reset();
            ownStream_ = std::make_unique<TFileStream>(FileName, fmOpenWrite | ShareFlags);
        }
    }
    stream_ = ownStream_.get();
}

void TFtpDataChannel::OpenSourceFile(const std::string& FileName, int64_t Position,
                                     uint16_t ShareFlags) {
    CloseLocalFile();
    ownStream_ = std::make_unique<TFileStream>(FileName, fmOpenRead | ShareFlags);
    if (Position > 0) ownStream_->SetPosition(Position);
    stream_ = ownStream_.get();
}

void TFtpDataChannel::UseStream(TStream& Stream, int64_t Position) {
    CloseLocalFile();
    if (Position > 0) Stream.SetPosition(Position);
    stream_ = &Stream;
}

void TFtpDataChannel::CloseLocalFile() {
    stream_ = nullptr;
    ownStream_.reset();
}

void TFtpDataChannel::StartSending() {
    sending_ = true;
    SendNext();
}

// FD_WRITE of a connection just made comes before the server has accepted the upload: the
// client starts the sending itself once both have happened.
void TFtpDataChannel::DataSent(uint16_t error) {
    if (!Upload || !sending_ || eofSent_) return;
    if (error != 0) {
        Show("! Error #" + IntToStr(error) + " sending data");
        return Close();
    }
    SendNext();
}

void TFtpDataChannel::SendNext() {
    bool abort = false;
    if (OnProgress) OnProgress(count_, abort);
    if (!sending_ || eofSent_) return;
    if (abort) {
        Show("! Abort requested");
        return Close();
    }
    char block[FtpSendBlock];
    int64_t got = 0;
    try {
        got = stream_ ? stream_->Read(block, FtpSendBlock) : -1;
    } catch (const EStreamError&) {
        got = -1;
    }
    if (got < 0) {
        Show("! Error reading file");
        return Close();
    }
    if (got == 0) {
        eofSent_ = true;
        CloseLocalFile();
        // Closed from the message loop, after this event: the queue is empty, so nothing
        // is cut off.
        return socket_->CloseDelayed();
    }
    if (socket_->Send(block, static_cast<int>(got)) < 0) {
        Show("! Error #" + IntToStr(socket_->LastError()) + " sending data");
        return Close();
    }
    count_ += got;
}

void TFtpDataChannel::Close() {
    if (socket_->State() != wsClosed) socket_->Close();
}

void TFtpDataChannel::DataAvailable() {
    if (Upload) {
        char drop[DropBlock];
        socket_->Receive(drop, sizeof drop);
        return;
    }
    bool abort = false;
    if (OnProgress) OnProgress(count_, abort);
    if (abort || (Limit > 0 && count_ >= Limit)) {
        Show("! Abort requested");
        return Close();
    }
    const int64_t room = Limit > 0 ? Limit - count_ : FtpDataBlock;
    const TReceiveBlock block(FtpDataBlock);
    const int got =
        socket_->Receive(block.Data(), static_cast<int>(std::min<int64_t>(room, FtpDataBlock)));
    if (got == 0) return;
    if (got < 0) {
        if (socket_->State() == wsConnected && socket_->LastError() != WouldBlock) {
            Show("! Data: Receive error " + IntToStr(socket_->LastError()));
            socket_->Shutdown(2);
        }
        return;
    }
    if (stream_) {
        int64_t put = 0;
        try {
            put = stream_->Write(block.Data(), got);
        } catch (const EStreamError&) {
            // Nothing of the block is taken for written.
        }
        // Only bytes in the file count: a full disk must not pass for a whole transfer.
        count_ += put;
        if (put < got) {
            writeFailed_ = true;
            if (stream_ == ownStream_.get()) writeFailure_ = ownStream_->WriteFailure();
            Show("! Error writing local file");
            // Closed at once, so the server stops sending and the transfer ends with its reply.
            return Close();
        }
    } else {
        count_ += got;
    }
    if (OnDisplayBlock) {
        std::string text(block.Data(), static_cast<size_t>(got));
        OnDisplayBlock(text);
    }
    if (OnDisplayLine) DisplayLines(block.Data(), static_cast<size_t>(got));
}

// A read ends wherever the segments of the connection end, often inside a line.
void TFtpDataChannel::DisplayLines(const char* data, size_t count) {
    partLine_.append(data, count);
    const size_t last = partLine_.find_last_of("\r\n");
    if (last == std::string::npos) return;
    // The handler may end the transfer, which forgets the held part.
    const std::string lines = partLine_.substr(0, last + 1);
    partLine_.erase(0, last + 1);
    for (size_t start = 0, end; start < lines.size(); start = end + 1) {
        end = lines.find_first_of("\r\n", start);
        std::string line = lines.substr(start, end - start);
        if (!line.empty()) OnDisplayLine(line);
    }
}

void TFtpDataChannel::Closed(uint16_t error) {
    CloseLocalFile();
    if (OnDisplayLine && !partLine_.empty()) {
        std::string line = std::exchange(partLine_, {});
        OnDisplayLine(line);
    }
    if (OnClosed) OnClosed(error);
}

std::string TFtpDataChannel::Statistics() {
    const int64_t elapsed = static_cast<uint32_t>(GetTickCount() - startTime_);
    std::string text = "! " + std::to_string(count_) + " bytes received/sent in " +
                       std::to_string(elapsed / 1000) + " seconds";
    // Large counts divide first, so the product stays in range.
    if (elapsed != 0) {
        const int64_t rate = count_ > 32767 ? count_ / elapsed * 1000 : count_ * 1000 / elapsed;
        text += " (" + std::to_string(rate) + " Bytes/sec)";
    }
    return text;
}
