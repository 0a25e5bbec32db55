/*
 * Runs the FTP control connection and the requests built on it. Socket events enter through
 * RunGuarded, and reply bytes pass through parser_ into HandleLine, which dispatches on state_.
 * The banner ends the connect step, and a complete reply goes to replyHandler_ (SingleReply) for
 * the command RunCommand sent. A sequence request is started by BeginRequest; RequestDone then
 * asks sequence_ for the next step instead of finishing, until none is left, when the end is
 * posted to the message window with requestId_ and reaches OnRequestDone later. Any callback may
 * destroy the client, so alive_ is copied and checked after each one, and doneReported_ keeps each
 * step to one ending.
 */
#include "transport/Ftpcli.h"

#include "runtime/Application.h"
#include "runtime/FileStream.h"
#include "runtime/Files.h"
#include "runtime/Strings.h"
#include "transport/FtpArguments.h"
#include "transport/FtpcliCodes.h"

#include <algorithm>

TCustomFtpCli::TCustomFtpCli(void*) {
    window_ = std::make_unique<TMessageWindow>(
        [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            result = 0;
            return HandleMessage(message, wParam, lParam);
        });
    control_ = std::make_unique<TWSocket>(this);
    // Once per FD_READ: see TCustomWSocket::ReceiveLoop.
    control_->ComponentOptions |= wsoNoReceiveLoop;
    data_ = std::make_unique<TFtpDataChannel>();
    control_->OnDnsLookupDone = [this](TCustomWSocket*, uint16_t error) {
        // Every socket event runs guarded, so an exception ends the request instead of leaving it
        // waiting.
        RunGuarded([this, error] { ControlDnsLookupDone(error); });
    };
    control_->OnSessionConnected = [this](TCustomWSocket*, uint16_t error) {
        RunGuarded([this, error] { ControlSessionConnected(error); });
    };
    control_->OnDataAvailable = [this](TCustomWSocket*, uint16_t) {
        RunGuarded([this] { ControlDataAvailable(); });
    };
    control_->OnSessionClosed = [this](TCustomWSocket*, uint16_t error) {
        RunGuarded([this, error] { ControlSessionClosed(error); });
    };
}

TCustomFtpCli::~TCustomFtpCli() {
    *alive_ = false;
    // Handlers still on the stack that copied alive_ now see false and return; the events are
    // cleared before the sockets go, so a close during destruction reaches no member.
    control_->OnSessionConnected = nullptr;
    control_->OnSessionClosed = nullptr;
    control_->OnDataAvailable = nullptr;
    control_->OnDnsLookupDone = nullptr;
    data_.reset();
    control_.reset();
    window_.reset();
}

void TCustomFtpCli::Release(std::unique_ptr<TCustomFtpCli> Client) {
    TCustomFtpCli& client = *Client;
    // The events are cleared first, so the Abort below reports to no one; the client is then
    // handed to the application instead of being destroyed here.
    client.OnDisplay = client.OnDisplayFile = client.OnCommand = client.OnError = nullptr;
    client.OnResponse = client.OnStateChange = nullptr;
    client.OnProgress = nullptr;
    client.OnSessionConnected = client.OnSessionClosed = nullptr;
    client.OnRequestDone = nullptr;
    client.OnReadyToTransmit = nullptr;
    client.OnBgException = nullptr;
    Guarded("procedure TCustomFtpCli.Release", [&client] { client.Abort(); });
    Application().Release(std::move(Client));
}

void TCustomFtpCli::SetConnectionType(TFtpConnectionType value) {
    if (controlConnected_) return Misuse("FTP component connected");
    connectionType_ = value;
    // Any type but direct forces passive mode, and SetPassive then keeps it true.
    if (value != ftpDirect) passive_ = true;
}

void TCustomFtpCli::SetPassive(bool value) {
    passive_ = connectionType_ == ftpDirect ? value : true;
}

TFtpSocks TCustomFtpCli::Socks() const {
    static constexpr const char* levels[] = {"", "", "4", "4A", "5"};
    TFtpSocks socks;
    // Any other connection type returns an empty Server, which UseFtpSocks treats as no SOCKS
    // server.
    if (connectionType_ < ftpSocks4 || connectionType_ > ftpSocks5) return socks;
    socks.Server = SocksServer;
    socks.Port = SocksPort;
    socks.Level = levels[connectionType_];
    socks.Usercode = SocksUserCode;
    socks.Password = SocksPassword;
    return socks;
}

uint16_t TCustomFtpCli::ShareFlags() const {
    static constexpr uint16_t flags[] = {fmShareCompat, fmShareExclusive, fmShareDenyWrite,
                                         fmShareDenyRead, fmShareDenyNone};
    // A ShareMode past ftpShareDenyNone falls back to exclusive.
    return ShareMode <= ftpShareDenyNone ? flags[ShareMode] : fmShareExclusive;
}

bool TCustomFtpCli::Connected() const {
    // True as soon as the socket leaves wsClosed, so also while connecting, before
    // controlConnected_ is set.
    return control_->State() != wsClosed;
}

bool TCustomFtpCli::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_FTP_START_SENDING) {
        // A request that ended or a newer upload since the post has nothing to start.
        RunGuarded([this] {
            if (storing_ && sendingPosted_ && !doneReported_) data_->StartSending();
        });
        return true;
    }
    if (message != WM_FTP_REQUEST_DONE) return false;
    // Only the latest request's end counts: one started since (right after Abort) must not
    // hear the end of the one before.
    if (wParam != requestId_) return true;
    RunGuarded([&] {
        // The high word is the request kind and the low word the error, as RequestDone packs them,
        // so an error is cut to 16 bits.
        if (OnRequestDone)
            OnRequestDone(this, static_cast<TFtpRequest>(HIWORD(lParam)), LOWORD(lParam));
    });
    return true;
}

// No exception leaves a socket event or the window: it goes to OnBgException, and a
// request it interrupted ends with an error instead of waiting for ever.
void TCustomFtpCli::RunGuarded(const std::function<void()>& body) {
    // Copied before the body, which may destroy the client.
    const TAlive alive = alive_;
    try {
        body();
    } catch (const std::exception& e) {
        if (!*alive) return;
        bool canClose = true;
        if (OnBgException) {
            // An exception thrown by the handler itself is dropped.
            try {
                OnBgException(this, e, canClose);
            } catch (...) {
            }
        }
        // Between two steps of a sequence the request is still running.
        if (!*alive || (doneReported_ && !inSequence_)) return;
        // Clearing doneReported_ lets FailStep's RequestDone run. Clearing sequenceRunning_ makes
        // it end the whole request at once, without the QUIT a failed step would still get.
        doneReported_ = false;
        sequenceRunning_ = false;
        lastReply_ = IntToStr(FtpReply::StepFailed) + " " + e.what();
        FailStep(FtpReply::StepFailed, lastReply_);
    }
}

void TCustomFtpCli::Misuse(const std::string& text) {
    if (!OnError) throw FtpException(text);
    std::string msg = text;
    const TAlive alive = alive_;
    OnError(this, msg);
    // A step of a sequence that cannot run still ends its request.
    if (!*alive || !stepping_) return;
    doneReported_ = false;
    lastReply_ = IntToStr(FtpReply::StepFailed) + " " + text;
    // Inside a sequence this moves on like any failed step: only QUIT, when held, still runs.
    FailStep(FtpReply::StepFailed, lastReply_);
}

void TCustomFtpCli::SetState(TFtpClientState value) {
    if (state_ == value) return;
    state_ = value;
    if (OnStateChange) OnStateChange(this);
}

void TCustomFtpCli::Display(const std::string& text) {
    if (!OnDisplay) return;
    // OnDisplay takes the text by reference and may change its own copy.
    std::string msg = text;
    OnDisplay(this, msg);
}

bool TCustomFtpCli::CheckReady() {
    // fsBetweenSteps counts as ready, so each step of a sequence can send its command.
    if (state_ != fsReady && state_ != fsBetweenSteps) {
        Misuse("FTP component not ready");
        return false;
    }
    if (!controlConnected_) {
        Misuse("FTP component not connected");
        return false;
    }
    return true;
}

void TCustomFtpCli::RunCommand(TFtpRequest request, const std::string& cmd,
                               std::vector<int> accepted, THandler afterReply) {
    // ABOR, STAT and QUIT skip the check; a QUIT on a closed connection then fails in SendCommand
    // with ControlLost.
    if (cmd != "ABOR" && cmd != "STAT" && cmd != "QUIT" && !CheckReady()) return;
    // Inside a sequence, the request, its id and its first error message stay the sequence's.
    if (!inSequence_) {
        NewRequest(request);
        errorMessage_.clear();
    }
    // An empty list accepts any code below 500 (see SingleReply).
    acceptedCodes_ = std::move(accepted);
    doneReported_ = false;
    replyHandler_ = &TCustomFtpCli::SingleReply;
    // When set, afterReply_ runs in place of RequestDone once the reply is judged.
    afterReply_ = afterReply;
    SetState(fsAwaitReply);
    SendCommand(cmd);
}

void TCustomFtpCli::SendCommand(std::string cmd) {
    const TAlive alive = alive_;
    if (OnCommand) {
        // OnCommand gets a copy and may change what is sent.
        OnCommand(this, cmd);
        if (!*alive) return;
    }
    // The password never goes to the display, which callers log.
    Display(StartsText("PASS ", cmd) ? "> PASS ********" : "> " + cmd);
    if (!*alive) return;
    if (control_->State() == wsConnected) {
        control_->SendStr(cmd + "\r\n");
        return;
    }
    // Nothing would ever answer a command that was not sent.
    lastReply_ = IntToStr(FtpReply::ControlLost) + " Not connected";
    replyCode_ = FtpReply::ControlLost;
    FailStep(FtpReply::ControlLost, lastReply_);
}

void TCustomFtpCli::NewRequest(TFtpRequest request) {
    if (inSequence_) return;
    requestKind_ = request;
    // A new id makes HandleMessage ignore the end posted for any earlier request.
    ++requestId_;
}

void TCustomFtpCli::FailStep(int code, const std::string& reply) {
    stepError_ = code;
    // Only the first failure's text is kept, so a QUIT after a failed step does not overwrite it.
    if (errorMessage_.empty()) errorMessage_ = reply;
    RequestDone(code);
}

void TCustomFtpCli::RequestDone(int error) {
    // Each step ends once; later calls for the same step return here.
    if (doneReported_) return;
    doneReported_ = true;
    // Inside a running sequence, a step's end only leads to the next step.
    if (sequenceRunning_) {
        if (state_ != fsAborting) SetState(fsBetweenSteps);
        NextStepOfSequence();
        return;
    }
    data_->Reset();
    // Also when the control connection dropped while the data still came.
    data_->CloseLocalFile();
    // savedStatus_ is set only when QUIT starts, so a request that quit reports the reply from
    // before QUIT, not QUIT's 221.
    if (inSequence_ && savedStatus_ >= 0) {
        lastReply_ = savedReply_;
        replyCode_ = savedStatus_;
    }
    inSequence_ = false;
    // Posted, not called: OnRequestDone runs after the current socket event has unwound, and the
    // id lets a later request's check drop it.
    window_->Post(WM_FTP_REQUEST_DONE, static_cast<WPARAM>(requestId_),
                  MAKELPARAM(static_cast<WORD>(error), requestKind_));
    SetState(fsReady);
}

// ---- Sequences

void TCustomFtpCli::BeginRequest(TFtpRequest request) {
    BeginRequest(request, FtpRequestSteps(request));
}

void TCustomFtpCli::BeginRequest(TFtpRequest request, uint32_t steps) {
    // A sequence that holds CONNECT is refused on an open connection; sequences without it meet
    // the connection check in each step's RunCommand.
    if (controlConnected_ && (steps & FtpStepBit(stConnect)))
        return Misuse("FTP component already connected");
    if (state_ != fsReady && state_ != fsBetweenSteps) return Misuse("FTP component not ready");
    // The reply from before the request is kept; a savedStatus_ of -1 means no QUIT has started.
    savedReply_ = lastReply_;
    savedStatus_ = -1;
    requestKind_ = request;
    ++requestId_;
    stepError_ = 0;
    sequence_.Begin(steps);
    inSequence_ = true;
    sequenceRunning_ = true;
    lastReply_.clear();
    errorMessage_.clear();
    NextStepOfSequence();
}

void TCustomFtpCli::NextStepOfSequence() {
    const bool aborting = state_ == fsAborting;
    // Abort leaves this text as the error message, whatever a step had.
    if (aborting) errorMessage_ = "426 Operation aborted.";
    const TFtpNextStep next =
        sequence_.Next({stepError_, replyCode_, HostDirName.empty(), RestartOffset}, aborting);
    // At the end it tells whether the request as a whole succeeded.
    stepError_ = next.Step == stNone ? sequence_.RequestError() : 0;
    if (next.Step == stNone) {
        sequenceRunning_ = false;
        // With sequenceRunning_ cleared and doneReported_ reset, this RequestDone posts the end
        // instead of looping back here.
        doneReported_ = false;
        return RequestDone(sequence_.RequestError());
    }
    const bool transfer = next.Step == stRetr || next.Step == stStor || next.Step == stAppe;
    // RestartOffset survives only into a transfer right after an accepted REST. Retrieve, whose
    // RETR follows the data channel, always transfers from 0.
    if (transfer && !next.KeepRestartOffset) RestartOffset = 0;
    if (next.Step == stQuit) {
        // The reply and code from before QUIT become what the request reports (see RequestDone).
        savedReply_ = lastReply_;
        savedStatus_ = replyCode_;
    }
    // stepping_ holds only while RunStep runs and gets its old value back on return or exception,
    // so Misuse ends a request only when called from a sequence step.
    struct TRestore {
        bool& flag;
        bool value;
        ~TRestore() { flag = value; }
    } restore{stepping_, stepping_};
    stepping_ = true;
    RunStep(next.Step);
}

void TCustomFtpCli::RunStep(TFtpStep step) {
    // command_ tells SingleReply and the close handling which step a reply or close belongs to.
    command_ = step;
    switch (step) {
    case stConnect:
        return DoOpen();
    case stUser:
        return DoUser();
    case stPass:
        return DoPass();
    case stCwd:
        return DoCwd();
    case stSize:
        return DoSize();
    case stMkd:
        return RunCommand(ftpMkd, "MKD " + HostFileName, {257});
    case stRmd:
        return RunCommand(ftpRmd, "RMD " + HostFileName, {250, 257});
    case stRnfr:
        return RunCommand(ftpRnfr, "RNFR " + HostFileName, {350});
    case stRnto:
        // RNTO takes the new name from LocalFileName.
        return RunCommand(ftpRnto, "RNTO " + LocalFileName, {200, 250, 257});
    case stRetr:
        return DoRetrieve(ftpRetrieve, "RETR");
    case stList:
        return DoRetrieve(ftpListDir, "LIST");
    case stNlst:
        return DoRetrieve(ftpListNames, "NLST");
    case stQuit:
        return DoQuit();
    case stSyst:
        return RunCommand(ftpSyst, "SYST", {215});
    case stDele:
        return RunCommand(ftpDele, "DELE " + HostFileName, {250, 257});
    case stPwd:
        return RunCommand(ftpPwd, "PWD", {250, 257});
    case stQuote:
        // QUOTE sends LocalFileName as it stands, and any code below 500 is accepted.
        return RunCommand(ftpQuote, LocalFileName, {});
    case stType:
        return DoType();
    case stRest:
        return DoRest();
    case stCdup:
        return RunCommand(ftpCdup, "CDUP", {250});
    case stPasvPort:
        return DoOpenDataChannel();
    case stStor:
        return DoStore(ftpStore, false);
    case stAppe:
        return DoStore(ftpStoreAppend, true);
    case stNone:
        return;
    }
}

// ---- The control connection

void TCustomFtpCli::DoOpen() {
    if (state_ != fsReady && state_ != fsBetweenSteps) return Misuse("FTP component not ready");
    if (controlConnected_) return Misuse("FTP component already connected");
    NewRequest(ftpOpen);
    doneReported_ = false;
    // A new connection starts with no buffered bytes and no open multi-line reply.
    parser_.Reset();
    parser_.AcceptLF = (Options & ftpAcceptLF) != 0;
    stepError_ = 0;
    dnsResult_.clear();
    SetState(fsLookup);
    // Through a proxy, the proxy server is looked up and connected, and the host goes into USER
    // (see DoUser).
    const std::string& host = connectionType_ == ftpProxy ? ProxyServer : HostName;
    // No look-up could ever answer: the request ends as one that failed.
    if (host.empty()) return ConnectFailed(WSAEINVAL);
    control_->DnsLookup(host);
}

void TCustomFtpCli::ControlDnsLookupDone(uint16_t error) {
    // A result that arrives after Abort or any other state change is ignored.
    if (state_ != fsLookup) return;
    if (error != 0) return ConnectFailed(error);
    dnsResult_ = control_->DnsResult();
    control_->SetAddr(dnsResult_);
    control_->SetProto("tcp");
    control_->SetPort(connectionType_ == ftpProxy && !ProxyPort.empty() ? ProxyPort : Port);
    // The state moves to the banner wait before Connect, which may throw.
    SetState(fsAwaitBanner);
    try {
        // SOCKS is set on every connect, since a socket forgets it at each close.
        UseFtpSocks(*control_, Socks());
        control_->Connect();
    } catch (const std::exception& e) {
        lastReply_ = std::string("500 ESocketException: ") + e.what();
        replyCode_ = FtpReply::StepFailed;
        // The request ends at once, without QUIT.
        sequenceRunning_ = false;
        FailStep(FtpReply::StepFailed, lastReply_);
    }
}

// Look-up and connect failures end the request with the Winsock code; nothing else of a
// sequence can run without a connection.
void TCustomFtpCli::ConnectFailed(uint16_t error) {
    // For example, error 10061 gives "500 <its text> (Winsock error #10061)". OnRequestDone hears
    // the Winsock code itself, while stepError_ is StepFailed.
    lastReply_ = "500 " + SocketErrorText(error) + " (Winsock error #" + IntToStr(error) + ")";
    replyCode_ = stepError_ = FtpReply::StepFailed;
    if (errorMessage_.empty()) errorMessage_ = lastReply_;
    sequenceRunning_ = false;
    RequestDone(error);
}

void TCustomFtpCli::ControlSessionConnected(uint16_t error) {
    // A TCP connect only sets controlConnected_; the request ends on the 220 banner.
    if (error == 0) {
        controlConnected_ = true;
        return;
    }
    const TAlive alive = alive_;
    ConnectFailed(error);
    if (!*alive) return;
    // The close that follows returns early in ControlSessionClosed, since controlConnected_ is
    // false and the end is already reported.
    control_->Close();
    SetState(fsReady);
}

void TCustomFtpCli::ControlDataAvailable() {
    char buffer[4096];
    // One Receive per FD_READ, of up to 4096 bytes.
    const int count = control_->Receive(buffer, sizeof buffer);
    // A read of 0 bytes means the server closed; the close handling ends the request.
    if (count == 0) return control_->Close();
    if (count < 0) return;
    parser_.Append(std::string_view(buffer, static_cast<size_t>(count)));
    const TAlive alive = alive_;
    TFtpReplyLine line;
    // Stops once a handler has destroyed the client or closed the connection (banner refused,
    // QUIT); bytes still buffered stay unread.
    while (*alive && control_->State() == wsConnected && parser_.Next(line))
        HandleLine(line);
}

void TCustomFtpCli::HandleLine(const TFtpReplyLine& line) {
    const TAlive alive = alive_;
    // Every line, whole reply or not, becomes lastReply_ before OnResponse hears it.
    lastReply_ = line.Text;
    if (OnResponse) OnResponse(this);
    if (!*alive) return;
    switch (state_) {
    case fsAwaitBanner:
        Display("< " + line.Text);
        if (!*alive || !line.Complete) return;
        replyCode_ = line.Code;
        // Any code but 220 closes the connection, with the code as the step error.
        if (line.Code != 220) {
            if (errorMessage_.empty()) errorMessage_ = line.Text;
            stepError_ = line.Code;
            // The request ends through the session-closed handling.
            return control_->Close();
        }
        SetState(fsConnected);
        if (!*alive) return;
        // OnSessionConnected fires on the banner, not at the TCP connect.
        if (OnSessionConnected) OnSessionConnected(this, 0);
        if (!*alive) return;
        return RequestDone(0);
    case fsAwaitReply:
        // Lines inside a multi-line reply reach only OnResponse, not the display.
        if (!line.Complete) return;
        reply_ = line;
        if (replyHandler_) return (this->*replyHandler_)();
        return Display("< " + line.Text);
    default:
        // Lines that arrive when no command waits are only displayed.
        return Display("< " + line.Text);
    }
}

void TCustomFtpCli::SingleReply() {
    const TAlive alive = alive_;
    Display("< " + reply_.Text);
    if (!*alive) return;
    const int code = reply_.Code;
    replyCode_ = code;
    const bool anyBelow500 = acceptedCodes_.empty();
    // For example, with the empty list REST's 350 is accepted and 502 is not.
    const bool accepted = anyBelow500 ? code < 500
                                      : std::find(acceptedCodes_.begin(), acceptedCodes_.end(),
                                                  code) != acceptedCodes_.end();
    stepError_ = accepted ? 0 : code;
    if (!accepted && errorMessage_.empty()) errorMessage_ = reply_.Text;
    // A 227 is kept in passiveReply_ for the passive data connection.
    if (passive_ && code == 227) passiveReply_ = reply_.Text;
    if (accepted && command_ == stSize)
        remoteSize_ = std::max<int64_t>(0, FtpReplyNumber(reply_.Text));
    if (accepted &&
        (command_ == stCwd || command_ == stMkd || command_ == stPwd || command_ == stCdup))
        dirReply_ = FtpQuotedText(reply_.Text);
    if (afterReply_) return (this->*afterReply_)();
    RequestDone(stepError_);
}

void TCustomFtpCli::ControlSessionClosed(uint16_t error) {
    const TAlive alive = alive_;
    // Captured before the state changes below, to tell whether a reply was awaited.
    const TFtpClientState before = state_;
    // The socket may report one close twice (a read of 0 bytes closes it inside FD_CLOSE).
    if (!controlConnected_ && doneReported_) return;
    if (controlConnected_) {
        controlConnected_ = false;
        // An abort keeps fsAborting.
        if (state_ != fsAborting) SetState(fsClosed);
        if (!*alive) return;
        if (OnSessionClosed) OnSessionClosed(this, error);
        if (!*alive) return;
    }
    if (state_ == fsAborting) return; // Abort ends the request itself
    // A command that waited for its reply will never get one.
    const bool waiting = before == fsAwaitReply || before == fsAwaitBanner;
    // QUIT is left out because the server closing after it is expected; a step that already failed
    // keeps its own error.
    if (waiting && !doneReported_ && stepError_ == 0 && command_ != stQuit) {
        lastReply_ = IntToStr(FtpReply::ControlLost) + " Connection closed by the server";
        replyCode_ = stepError_ = FtpReply::ControlLost;
        if (errorMessage_.empty()) errorMessage_ = lastReply_;
    }
    // In a sequence, RequestDone then moves on; a QUIT still held finds the socket closed and
    // fails with ControlLost.
    SetState(fsBetweenSteps);
    if (!*alive) return;
    RequestDone(stepError_);
}

void TCustomFtpCli::Abort() {
    const TAlive alive = alive_;
    // Taken before the state becomes fsAborting.
    const bool lookup = state_ == fsLookup;
    // fsAborting is set first, so the close below makes ControlSessionClosed return without ending
    // the request.
    SetState(fsAborting);
    if (!*alive) return;
    data_->CloseLocalFile();
    if (lookup) control_->CancelDnsLookup();
    data_->Reset();
    if (control_->State() != wsClosed) control_->Close();
    if (!*alive) return;
    controlConnected_ = false;
    // A request still running ends here with Aborted and no QUIT.
    if (!doneReported_) {
        sequenceRunning_ = false;
        replyCode_ = stepError_ = FtpReply::Aborted;
        if (errorMessage_.empty()) errorMessage_ = "426 Operation aborted.";
        RequestDone(FtpReply::Aborted);
        if (!*alive) return;
    }
    // The client is ready for a new request right away, and the new request's id makes the posted
    // end of this one ignored.
    SetState(fsReady);
}

// ---- Single steps

void TCustomFtpCli::DoUser() {
    if (UserName.empty()) return Misuse("UserName emtpy");
    std::string cmd = "USER " + UserName;
    if (connectionType_ == ftpProxy) {
        // Through a proxy, the host goes into USER, with the port unless it is the default: "USER
        // anonymous@host:2121".
        cmd += "@" + HostName;
        if (!SameText(Port, "ftp") && !SameText(Port, "21")) cmd += ":" + Port;
    }
    // A 331 leads to PASS; a 230 makes the sequence skip it.
    RunCommand(ftpUser, cmd, {331, 230});
}

void TCustomFtpCli::DoPass() {
    if (PassWord.empty()) return Misuse("Password emtpy");
    RunCommand(ftpPass, "PASS " + PassWord, {230});
}

void TCustomFtpCli::DoCwd() {
    if (HostDirName.empty()) return Misuse("HostDirName emtpy");
    RunCommand(ftpCwd, "CWD " + HostDirName, {200, 250, 257});
}

void TCustomFtpCli::DoSize() {
    // Cleared first, so a failed SIZE leaves 0.
    remoteSize_ = 0;
    RunCommand(ftpSize, "SIZE " + HostFileName, {213});
}

void TCustomFtpCli::DoType() {
    RunCommand(ftpTypeSet, std::string("TYPE ") + (Binary ? "I" : "A"), {200});
}

void TCustomFtpCli::DoRest() {
    // A resumed upload restarts where the caller says; the local file is whole.
    const bool resumeStore =
        inSequence_ && (requestKind_ == ftpResumeStore || requestKind_ == ftpFullResumeStore);
    // Unless ftpNoAutoStartDownloadAt is set, a download resumes at the local file's size, or not
    // at all (-1) when the file is missing.
    if (!(Options & ftpNoAutoStartDownloadAt) && !resumeStore)
        RestartOffset = FileExists(LocalFileName) ? FileSize(LocalFileName) : -1;
    // No REST is sent for a negative offset: the step ends at once as a success, and the transfer
    // that follows gets offset 0.
    if (RestartOffset < 0) {
        NewRequest(ftpRest);
        doneReported_ = false;
        stepError_ = 0;
        return RequestDone(0);
    }
    RunCommand(ftpRest, "REST " + std::to_string(RestartOffset), {});
}

void TCustomFtpCli::DoQuit() {
    data_->CloseLocalFile();
    RunCommand(ftpQuit, "QUIT", {221}, &TCustomFtpCli::AfterQuit);
}

void TCustomFtpCli::AfterQuit() {
    const TAlive alive = alive_;
    // The client closes the connection after QUIT's reply, whatever its code; the step ends with 0
    // for 221 and with the code otherwise.
    control_->Close();
    if (!*alive) return;
    RequestDone(stepError_);
}

// ---- Requests

void TCustomFtpCli::Open() {
    // Single commands run outside a sequence: each sends under its own new request, and a misuse
    // (not connected, not ready) ends no request.
    RunStep(stConnect);
}
void TCustomFtpCli::User() {
    RunStep(stUser);
}
void TCustomFtpCli::Pass() {
    RunStep(stPass);
}
void TCustomFtpCli::Cwd() {
    RunStep(stCwd);
}
void TCustomFtpCli::Size() {
    RunStep(stSize);
}
void TCustomFtpCli::Mkd() {
    RunStep(stMkd);
}
void TCustomFtpCli::Rmd() {
    RunStep(stRmd);
}
void TCustomFtpCli::Rnfr() {
    RunStep(stRnfr);
}
void TCustomFtpCli::Rnto() {
    RunStep(stRnto);
}
void TCustomFtpCli::Syst() {
    RunStep(stSyst);
}
void TCustomFtpCli::Quit() {
    RunStep(stQuit);
}
void TCustomFtpCli::Dele() {
    RunStep(stDele);
}
void TCustomFtpCli::Pwd() {
    RunStep(stPwd);
}
void TCustomFtpCli::Quote() {
    RunStep(stQuote);
}
void TCustomFtpCli::SetType() {
    RunStep(stType);
}
void TCustomFtpCli::Rest() {
    RunStep(stRest);
}
void TCustomFtpCli::Cdup() {
    RunStep(stCdup);
}
void TCustomFtpCli::OpenDataChannel() {
    RunStep(stPasvPort);
}

void TCustomFtpCli::SetTypeBinary() {
    Binary = true;
    SetType();
}

void TCustomFtpCli::SetTypeAscii() {
    Binary = false;
    SetType();
}

void TCustomFtpCli::ConnectLogin() {
    // Sequences go through BeginRequest with the request's mask from FtpRequestSteps.
    BeginRequest(ftpConnectLogin);
}
void TCustomFtpCli::FullRetrieve() {
    BeginRequest(ftpFullRetrieve);
}
void TCustomFtpCli::Retrieve() {
    BeginRequest(ftpRetrieve);
}
void TCustomFtpCli::ResumeRetrieve() {
    BeginRequest(ftpResumeRetrieve);
}
void TCustomFtpCli::FullResumeRetrieve() {
    BeginRequest(ftpFullResumeRetrieve);
}
void TCustomFtpCli::Store() {
    BeginRequest(ftpStore);
}
void TCustomFtpCli::ResumeStore() {
    BeginRequest(ftpResumeStore);
}
void TCustomFtpCli::FullResumeStore() {
    BeginRequest(ftpFullResumeStore);
}
void TCustomFtpCli::FullStore() {
    BeginRequest(ftpFullStore);
}
void TCustomFtpCli::StoreAppend() {
    BeginRequest(ftpStoreAppend);
}
void TCustomFtpCli::FullStoreAppend() {
    // Reports ftpFullStore but runs APPE in place of STOR.
    BeginRequest(ftpFullStore, FtpFullStoreAppendSteps());
}
void TCustomFtpCli::ListDir() {
    BeginRequest(ftpListDir);
}
void TCustomFtpCli::FullListDir() {
    BeginRequest(ftpFullListDir);
}
void TCustomFtpCli::ListNames() {
    BeginRequest(ftpListNames);
}
void TCustomFtpCli::FullListNames() {
    BeginRequest(ftpFullListNames);
}
void TCustomFtpCli::FullSyst() {
    BeginRequest(ftpFullSyst);
}
void TCustomFtpCli::FullMkd() {
    BeginRequest(ftpFullMkd);
}
void TCustomFtpCli::FullRmd() {
    BeginRequest(ftpFullRmd);
}
void TCustomFtpCli::FullDele() {
    BeginRequest(ftpFullDele);
}
void TCustomFtpCli::FullQuote() {
    BeginRequest(ftpFullQuote);
}
void TCustomFtpCli::FullRename() {
    BeginRequest(ftpFullRename);
}
void TCustomFtpCli::Rename() {
    BeginRequest(ftpRename);
}
void TCustomFtpCli::FullSize() {
    BeginRequest(ftpFullSize);
}
