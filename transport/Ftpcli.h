#pragma once
// The asynchronous FTP client: one control connection and, per transfer, one data
// connection (passive or active), each step driven by socket events and messages to the
// client's own message-only window; nothing blocks. A request is one command or a fixed
// sequence of them; its end always comes through OnRequestDone from the message loop,
// after the client is ready again, so a handler may start the next request. Handlers of
// the other events must not free the client: Release it, which silences it and frees it
// from the message loop. GUI thread only.
#include "runtime/Exception.h"
#include "runtime/MessageWindow.h"
#include "transport/FtpDataChannel.h"
#include "transport/FtpReplyParser.h"
#include "transport/FtpSequence.h"
#include "transport/WSocket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FtpException : public Exception {
  public:
    using Exception::Exception;
};

// Messages of the client's window.
enum : UINT {
    WM_FTP_REQUEST_DONE = WM_USER + 1,  // wParam the request's id, lParam error and kind
    WM_FTP_START_SENDING = WM_USER + 2, // an upload's server and connection are both ready
};

enum TFtpClientState : uint8_t {
    fsClosed = 0,
    fsReady = 1,
    fsBetweenSteps = 2,
    fsLookup = 3,
    fsConnected = 4,
    fsAborting = 5,
    fsAwaitBanner = 7,
    fsAwaitReply = 8,
};

enum TFtpShareMode : uint8_t {
    ftpShareCompat,
    ftpShareExclusive,
    ftpShareDenyWrite,
    ftpShareDenyRead,
    ftpShareDenyNone,
};
enum TFtpConnectionType : uint8_t { ftpDirect, ftpProxy, ftpSocks4, ftpSocks4A, ftpSocks5 };
// Bits of Options.
enum TFtpOption : unsigned { ftpAcceptLF = 1, ftpNoAutoStartDownloadAt = 2 };

class TCustomFtpCli;
using TFtpDisplay = std::function<void(TCustomFtpCli* Sender, std::string& Msg)>;
using TFtpCommand = TFtpDisplay;
using TFtpNotifyEvent = std::function<void(TCustomFtpCli* Sender)>;
using TFtpProgress = std::function<void(TCustomFtpCli* Sender, int64_t Count, bool& Abort)>;
using TFtpSessionEvent = std::function<void(TCustomFtpCli* Sender, uint16_t Error)>;
using TFtpRequestDone =
    std::function<void(TCustomFtpCli* Sender, TFtpRequest RqType, uint16_t Error)>;
using TFtpReadyToTransmit = std::function<void(TCustomFtpCli* Sender, bool& bCancel)>;
using TFtpBgException =
    std::function<void(TCustomFtpCli* Sender, const std::exception& E, bool& CanClose)>;

class TCustomFtpCli {
  public:
    explicit TCustomFtpCli(void* AOwner = nullptr);
    virtual ~TCustomFtpCli();
    TCustomFtpCli(const TCustomFtpCli&) = delete;
    TCustomFtpCli& operator=(const TCustomFtpCli&) = delete;

    // Properties.
    std::string HostName;
    std::string Port = "ftp";
    std::string UserName, PassWord;
    std::string HostDirName;
    std::string HostFileName;
    // Also the raw command of Quote and the new name of Rnto.
    std::string LocalFileName;
    bool DisplayFileFlag = false;
    // How OnDisplayFile receives the data with DisplayFileFlag: line by line, or each block
    // as it was read.
    enum TDisplayFileMode : uint8_t { dfmLines, dfmBlocks };
    TDisplayFileMode DisplayFileMode = dfmLines;
    // A stream of the caller's (not owned, outliving the transfers) that transfers write or
    // read in place of a local file while LocalFileName is empty.
    TStream* LocalStream() const { return localStream_; }
    void SetLocalStream(TStream* Stream) { localStream_ = Stream; }
    bool Binary = true;
    TFtpShareMode ShareMode = ftpShareExclusive;
    unsigned Options = ftpAcceptLF;
    std::string ProxyServer;
    std::string ProxyPort = "ftp";
    // Given to both sockets once they speak SOCKS; an FTP proxy or SOCKS forces passive mode.
    std::string SocksPassword, SocksPort, SocksServer, SocksUserCode;
    TFtpConnectionType ConnectionType() const { return connectionType_; }
    void SetConnectionType(TFtpConnectionType value);
    bool Passive() const { return passive_; }
    void SetPassive(bool value);
    // The share flags of the local file: 0, 16, 32, 48 or 64.
    uint16_t ShareFlags() const;

    // Events.
    TFtpDisplay OnDisplay;
    TFtpDisplay OnDisplayFile;
    TFtpCommand OnCommand;
    TFtpNotifyEvent OnResponse;
    TFtpProgress OnProgress;
    TFtpSessionEvent OnSessionConnected;
    TFtpSessionEvent OnSessionClosed;
    TFtpRequestDone OnRequestDone; // WM_FTP_REQUEST_DONE
    TFtpNotifyEvent OnStateChange;
    TFtpReadyToTransmit OnReadyToTransmit; // before an upload opens its local file
    TFtpBgException OnBgException;
    TFtpDisplay OnError; // misuse; FtpException when unassigned

    // State read by callers.
    int ReplyCode() const { return replyCode_; }
    TFtpClientState State() const { return state_; }
    bool Connected() const;
    int64_t RemoteSize() const { return remoteSize_; }
    const std::string& DirReply() const { return dirReply_; }
    const std::string& LastReply() const { return lastReply_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    // Of a retrieval, the bytes that went into the local file.
    int64_t TransferCount() const { return data_->Count(); }
    // The last transfer ended because its local file would not take the data (a full disk);
    // the bytes before stay in the file.
    bool LocalWriteFailed() const { return data_->WriteFailed(); }
    // Why, in the system's words; empty when the system gave no reason.
    const std::string& LocalWriteFailure() const { return data_->WriteFailure(); }
    TFtpRequest RequestKind() const { return requestKind_; }
    int64_t RestartOffset = 0;
    int64_t TransferLimit = 0; // 0: none
    int64_t LocalOffset = 0;   // 0: the local file is created anew
    TWSocket& ControlSocket() { return *control_; }

    // Single commands.
    virtual void Open();
    virtual void User();
    virtual void Pass();
    virtual void Cwd();
    virtual void Size();
    virtual void Mkd();
    virtual void Rmd();
    virtual void Rnfr();
    virtual void Rnto();
    virtual void Syst();
    virtual void Quit();
    virtual void Dele();
    virtual void Pwd();
    virtual void Quote();
    virtual void SetType();
    virtual void SetTypeBinary();
    virtual void SetTypeAscii();
    virtual void Rest();
    virtual void Cdup();
    virtual void OpenDataChannel();
    // Sequences.
    virtual void ConnectLogin();
    virtual void FullRetrieve();
    virtual void Retrieve();
    virtual void ResumeRetrieve();
    virtual void FullResumeRetrieve();
    // Uploads of LocalFileName to HostFileName; the resuming ones send the local file from
    // RestartOffset once the server accepted REST with 350.
    virtual void Store();
    virtual void ResumeStore();
    virtual void FullResumeStore();
    virtual void FullStore();
    virtual void StoreAppend();
    virtual void FullStoreAppend();
    virtual void ListDir();
    virtual void FullListDir();
    virtual void ListNames();
    virtual void FullListNames();
    virtual void FullSyst();
    virtual void FullMkd();
    virtual void FullRmd();
    virtual void FullDele();
    virtual void FullQuote();
    virtual void FullRename();
    virtual void Rename();
    virtual void FullSize();
    // Closes both connections without a word to the server.
    virtual void Abort();
    // Silences every event, closes both connections and frees the client from the message
    // loop: safe inside the client's own events. Its one owner hands it over.
    static void Release(std::unique_ptr<TCustomFtpCli> Client);

  protected:
    using TAlive = std::shared_ptr<const bool>;
    using THandler = void (TCustomFtpCli::*)();

    virtual void TriggerProgress(bool& abort);
    void SetState(TFtpClientState value);
    void Display(const std::string& text);
    void RequestDone(int error);
    TAlive AliveToken() const { return alive_; }
    int StepError() const { return stepError_; }
    void SetFailure(int code, const std::string& message) {
        replyCode_ = code;
        errorMessage_ = message;
    }

  private:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void RunGuarded(const std::function<void()>& body);
    void Misuse(const std::string& text);
    bool CheckReady();
    void RunCommand(TFtpRequest request, const std::string& cmd, std::vector<int> accepted,
                    THandler afterReply = nullptr);
    void SendCommand(std::string cmd);
    void BeginRequest(TFtpRequest request);
    void BeginRequest(TFtpRequest request, uint32_t steps);
    void NextStepOfSequence();
    void RunStep(TFtpStep step);
    // A request of its own starts, unless a sequence runs this step.
    void NewRequest(TFtpRequest request);
    void FailStep(int code, const std::string& reply);
    void ConnectFailed(uint16_t error);

    void DoOpen();
    void DoUser();
    void DoPass();
    void DoCwd();
    void DoSize();
    void DoRest();
    void DoQuit();
    void DoType();
    void DoOpenDataChannel();
    void DoRetrieve(TFtpRequest request, const std::string& dataCommand);
    void DoStore(TFtpRequest request, bool append);
    // Ends the transfer's request with a failure of the client's own, which no reply states.
    void TransferFailed(int code, const std::string& reply);
    // Passive mode: dials the port of the 227 reply; false when the request ended.
    bool ConnectPassive(int failCode);
    TFtpSocks Socks() const;

    void ControlDnsLookupDone(uint16_t error);
    void ControlSessionConnected(uint16_t error);
    void ControlDataAvailable();
    void ControlSessionClosed(uint16_t error);
    void HandleLine(const TFtpReplyLine& line);
    void SingleReply();
    void AfterQuit();

    void AttachDataEvents();
    void DataConnected(uint16_t error);
    void DataClosed(uint16_t error);
    void FirstTransferReply();
    void FinalTransferReply();
    void TransferEndCheck();
    void StartSendingWhenReady();
    void SendTransferCommand();

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<TMessageWindow> window_;
    std::unique_ptr<TWSocket> control_;
    std::unique_ptr<TFtpDataChannel> data_;
    TStream* localStream_ = nullptr;
    // The caller's stream while no file is named.
    TStream* CallerStream() const { return LocalFileName.empty() ? localStream_ : nullptr; }
    TFtpReplyParser parser_;
    std::string dnsResult_;
    TFtpConnectionType connectionType_ = ftpDirect;
    bool passive_ = false;
    TFtpClientState state_ = fsReady;
    int replyCode_ = 0;
    int stepError_ = 0;
    TFtpSequence sequence_;
    TFtpStep command_{}; // the step whose reply is awaited
    bool inSequence_ = false;
    bool sequenceRunning_ = false;
    bool stepping_ = false; // a step of the sequence is being started
    TFtpRequest requestKind_ = ftpNone;
    uint64_t requestId_ = 0; // counts the requests started, so a stale end is known
    bool doneReported_ = true;
    std::string lastReply_;
    std::string savedReply_;
    int savedStatus_ = -1;
    std::string passiveReply_;
    std::string errorMessage_;
    uint16_t dataError_ = 0;
    std::string dataCommand_ = "RETR";
    bool controlConnected_ = false;
    int64_t remoteSize_ = 0;
    std::string dirReply_;
    THandler replyHandler_ = nullptr;
    THandler afterReply_ = nullptr;
    std::vector<int> acceptedCodes_;
    TFtpReplyLine reply_;
    bool replyDone_ = false;
    bool dataClosed_ = false;    // the transfer's data connection closed
    bool storing_ = false;       // the transfer is an upload
    bool storeReplied_ = false;  // the first reply to STOR or APPE accepted it
    bool sendingPosted_ = false; // WM_FTP_START_SENDING is on its way
};
