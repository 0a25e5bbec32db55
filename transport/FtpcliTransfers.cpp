// The data connection of the FTP client: opening it passively or actively, and the
// transfers over it (retrievals, listings and uploads) with their ends.
#include "transport/Ftpcli.h"

#include "runtime/Strings.h"
#include "transport/FtpArguments.h"
#include "transport/FtpcliCodes.h"

#include <array>
#include <cstring>

namespace {

// Copies the four bytes in memory order, so an address held in network byte order comes out in
// dotted order, first octet first.
std::array<uint8_t, 4> AddressBytes(uint32_t networkAddr) {
    std::array<uint8_t, 4> bytes;
    std::memcpy(bytes.data(), &networkAddr, 4);
    return bytes;
}

} // namespace

// Active mode listens locally and sends PORT with that address and port. Passive mode sends PASV
// and leaves the connecting to ConnectPassive, which reads the port from passiveReply_.
void TCustomFtpCli::DoOpenDataChannel() {
    data_->Reset();
    data_->ClearCount();
    // Clears the upload flags left by an earlier transfer, so StartSendingWhenReady cannot fire on
    // stale state.
    storing_ = storeReplied_ = sendingPosted_ = false;
    // Cleared so that a 227 reply from an earlier request is never parsed for this one.
    passiveReply_.clear();
    std::string cmd = "PASV";
    if (!passive_) {
        TSockAddrIn server{}, local{};
        control_->GetPeerName(server);
        control_->GetSockName(local);
        AttachDataEvents();
        const uint16_t port = data_->Listen(server.Addr);
        const std::array<uint8_t, 4> address = control_->Addr() == "127.0.0.1"
                                                   ? std::array<uint8_t, 4>{127, 0, 0, 1}
                                                   : AddressBytes(local.Addr);
        cmd = FtpPortCommand(address, port);
    }
    // 200 accepts PORT and 227 accepts PASV; only the one matching the command sent is expected.
    RunCommand(ftpOpenDataChannel, cmd, {200, 227});
}

void TCustomFtpCli::AttachDataEvents() {
    // Data-channel events reach the client through RunGuarded.
    data_->OnConnected = [this](uint16_t error) {
        RunGuarded([this, error] { DataConnected(error); });
    };
    data_->OnClosed = [this](uint16_t error) { RunGuarded([this, error] { DataClosed(error); }); };
    data_->OnProgress = [this](int64_t, bool& abort) {
        RunGuarded([this, &abort] { TriggerProgress(abort); });
    };
    data_->OnDisplay = [this](const std::string& text) { Display(text); };
    // Both display hooks are cleared first, so a transfer without DisplayFileFlag does not inherit
    // the previous transfer's hook.
    data_->OnDisplayLine = data_->OnDisplayBlock = nullptr;
    if (!DisplayFileFlag) return;
    auto display = [this](std::string& text) {
        if (OnDisplayFile) OnDisplayFile(this, text);
    };
    if (DisplayFileMode == dfmBlocks)
        data_->OnDisplayBlock = display;
    else
        data_->OnDisplayLine = display;
}

void TCustomFtpCli::DoRetrieve(TFtpRequest request, const std::string& dataCommand) {
    if (!controlConnected_) return Misuse(dataCommand_ + ": not connected");
    // A retrieval needs somewhere to put the data: a named file, the OnDisplayFile event, or the
    // caller's stream.
    if (LocalFileName.empty() && !DisplayFileFlag && !CallerStream())
        return Misuse("LocalFileName empty");
    NewRequest(request);
    dataCommand_ = dataCommand;
    replyDone_ = dataClosed_ = false;
    storing_ = false;
    // Lets TransferEndCheck report this request exactly once.
    doneReported_ = false;
    dataError_ = 0;
    data_->ClearCount();
    AttachDataEvents();
    data_->Upload = false;
    // With DisplayFileFlag no local file or stream is opened; the data goes only to OnDisplayFile.
    if (!DisplayFileFlag) {
        try {
            if (TStream* stream = CallerStream())
                data_->UseStream(*stream, LocalOffset);
            else
                data_->OpenLocalFile(LocalFileName, LocalOffset, ShareFlags());
        } catch (const std::exception&) {
            // The local file failed to open, so the request ends with 550 before any transfer
            // command reaches the server.
            return TransferFailed(FtpReply::DataFailed,
                                  "Unable to open local file " + LocalFileName);
        }
    }
    // In passive mode the dial starts here and RETR/LIST/NLST goes out right after, without
    // waiting for the connection. A failed dial has already ended the request.
    if (passive_ && !ConnectPassive(FtpReply::DataFailed)) return;
    SetState(fsAwaitReply);
    // The next reply is the preliminary 150/125; FirstTransferReply swaps in FinalTransferReply
    // for the reply after it.
    replyHandler_ = &TCustomFtpCli::FirstTransferReply;
    SendTransferCommand();
}

void TCustomFtpCli::DoStore(TFtpRequest request, bool append) {
    if (!controlConnected_) return Misuse("STOR/APPE: not connected");
    if (LocalFileName.empty() && !CallerStream()) return Misuse("LocalFileName empty");
    NewRequest(request);
    dataCommand_ = append ? "APPE" : "STOR";
    replyDone_ = dataClosed_ = storeReplied_ = sendingPosted_ = false;
    storing_ = true;
    doneReported_ = false;
    dataError_ = 0;
    data_->ClearCount();
    AttachDataEvents();
    data_->Upload = true;
    // OnReadyToTransmit or OnDisplay may Release the client; once the token reads false, no member
    // may be touched.
    const TAlive alive = alive_;
    bool cancel = false;
    if (OnReadyToTransmit) OnReadyToTransmit(this, cancel);
    if (!*alive) return;
    std::string refusal;
    if (cancel) {
        refusal = "426 Transmit cancelled by application";
    } else {
        try {
            // RestartOffset is not 0 only when the server accepted REST for this upload.
            if (TStream* stream = CallerStream())
                data_->UseStream(*stream, RestartOffset);
            else
                data_->OpenSourceFile(LocalFileName, RestartOffset, ShareFlags());
        } catch (const std::exception&) {
            refusal = "426 Unable to open local file " + LocalFileName;
        }
    }
    // A cancel or an unopened file ends the request as a 426 without sending STOR or APPE.
    if (!refusal.empty()) {
        Display("! " + refusal);
        if (!*alive) return;
        return TransferFailed(FtpReply::Aborted, refusal);
    }
    SetState(fsAwaitReply);
    replyHandler_ = &TCustomFtpCli::FirstTransferReply;
    // Passively the server hears of the upload once the connection stands (DataConnected).
    if (!passive_) return SendTransferCommand();
    // The return value is ignored: on failure ConnectPassive has already ended the request.
    ConnectPassive(FtpReply::Aborted);
}

// The data connection goes where the control connection went, whatever address the 227
// reply names: behind NAT it names one that is not reachable. Through a SOCKS server that
// is the server's address, which the SOCKS server dials.
bool TCustomFtpCli::ConnectPassive(int failCode) {
    try {
        // A reply whose port cannot be parsed is turned into an EConvertError, so both failures
        // share one reporting path.
        const std::optional<uint16_t> port = FtpPassivePort(passiveReply_);
        if (!port) throw EConvertError("'" + passiveReply_ + "' is not a valid passive reply");
        data_->Socks = Socks();
        data_->Connect(dnsResult_, *port);
        return true;
    } catch (const std::exception& e) {
        // Every other exception is labelled ESocketException. For example, with failCode 550 the
        // text reads "550 EConvertError: '<reply>' is not a valid passive reply".
        const bool convert = dynamic_cast<const EConvertError*>(&e) != nullptr;
        TransferFailed(failCode, IntToStr(failCode) + " " +
                                     (convert ? "EConvertError" : "ESocketException") + ": " +
                                     e.what());
        return false;
    }
}

void TCustomFtpCli::SendTransferCommand() {
    // Without a host file name the command goes bare, as "LIST"; otherwise it goes as, for
    // example, "RETR a.txt".
    SendCommand(HostFileName.empty() ? dataCommand_ : dataCommand_ + " " + HostFileName);
}

// The file is closed and the channel reset before FailStep, so whatever handles the request's end
// finds no transfer open.
void TCustomFtpCli::TransferFailed(int code, const std::string& reply) {
    lastReply_ = reply;
    replyCode_ = code;
    data_->CloseLocalFile();
    data_->Reset();
    FailStep(code, reply);
}

void TCustomFtpCli::DataConnected(uint16_t error) {
    if (error != 0)
        return TransferFailed(FtpReply::DataFailed,
                              "Unable to establish data connection, error #" + IntToStr(error));
    // A retrieval needs nothing more here, because its command was sent when the request began.
    if (!storing_) return;
    // A passive upload tells the server only now that the connection stands; an active one must
    // also wait for the 150/125.
    if (passive_) return SendTransferCommand();
    StartSendingWhenReady();
}

// The sending starts once the server has accepted the upload and its connection stands,
// which in active mode come in either order.
void TCustomFtpCli::StartSendingWhenReady() {
    if (!storing_ || !storeReplied_ || !data_->Connected() || sendingPosted_) return;
    // The flag makes the two orders of arrival post the message only once.
    sendingPosted_ = true;
    window_->Post(WM_FTP_START_SENDING, 0, 0);
}

void TCustomFtpCli::TriggerProgress(bool& abort) {
    // Starts false each time, so only OnProgress or the limit can stop the transfer. For example,
    // TransferLimit 1000 with 1200 bytes counted sets abort.
    abort = false;
    if (OnProgress) OnProgress(this, data_->Count(), abort);
    if (TransferLimit != 0 && TransferLimit <= data_->Count()) abort = true;
    data_->Limit = TransferLimit;
}

void TCustomFtpCli::DataClosed(uint16_t error) {
    dataClosed_ = true;
    // Kept until the final reply has also come, then given as the request's error by
    // TransferEndCheck.
    dataError_ = error;
    TransferEndCheck();
}

void TCustomFtpCli::FirstTransferReply() {
    const TAlive alive = alive_;
    Display("< " + reply_.Text);
    if (!*alive) return;
    replyCode_ = reply_.Code;
    // 150 and 125 are preliminary acceptances. Only an upload records the acceptance, since only
    // uploads wait for it before sending.
    if (reply_.Code == 150 || reply_.Code == 125) {
        replyHandler_ = &TCustomFtpCli::FinalTransferReply;
        storeReplied_ = storing_;
        return StartSendingWhenReady();
    }
    replyHandler_ = nullptr;
    data_->Reset();
    data_->CloseLocalFile();
    // Cleared on refusal so that the next transfer does not resume from this offset.
    RestartOffset = 0;
    FailStep(reply_.Code, reply_.Text);
}

void TCustomFtpCli::FinalTransferReply() {
    const TAlive alive = alive_;
    Display("< " + reply_.Text);
    if (!*alive) return;
    replyCode_ = reply_.Code;
    replyHandler_ = nullptr;
    // A 125 arriving here also ends a retrieval, but not an upload.
    const bool done = reply_.Code == 226 || reply_.Code == 250 || (reply_.Code == 125 && !storing_);
    if (done) {
        replyDone_ = true;
        return TransferEndCheck();
    }
    // Keeps an error message already set rather than overwriting it with this reply.
    if (errorMessage_.empty()) errorMessage_ = reply_.Text;
    data_->CloseLocalFile();
    data_->Reset();
    Display(storing_ ? "! STOR Failed" : "! RETR/LIST/NLST Failed");
    if (!*alive) return;
    FailStep(reply_.Code, reply_.Text);
}

// A transfer is complete only when both the final reply has come and the data connection
// has closed, in either order.
void TCustomFtpCli::TransferEndCheck() {
    // Runs from both DataClosed and FinalTransferReply. The later of the two passes, and
    // doneReported_ stops a second report.
    if (!replyDone_ || !dataClosed_ || doneReported_) return;
    const TAlive alive = alive_;
    Display(data_->Statistics());
    if (!*alive) return;
    // Cleared on every completion, so the next transfer starts at offset 0 unless set again.
    RestartOffset = 0;
    // The server sent all, but the file holds less: no success.
    if (data_->WriteFailed())
        return TransferFailed(FtpReply::DataFailed, "Unable to write local file " + LocalFileName);
    // The server keeps whatever came before the close as the whole file, and says so.
    if (storing_ && !data_->EofSent())
        return TransferFailed(FtpReply::Aborted,
                              "426 Upload ended before the end of the local file");
    // A data connection that closed with an error fails the request even after a 226.
    stepError_ = dataError_;
    RequestDone(dataError_);
}
