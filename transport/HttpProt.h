#pragma once
// The asynchronous HTTP/1.0 client: one request at a time on one object, driven by the
// events of its socket and by messages to its own message-only window. The caller sets the
// properties, calls BeginGet and learns the outcome from OnRequestDone, which always comes
// from the message loop after the client is idle again, so a handler may start the next
// request, or free the client. Handlers of the other events may Abort or free the client;
// the client touches nothing of itself afterwards. GUI thread only.
#include "runtime/DateTime.h"
#include "runtime/Exception.h"
#include "runtime/MessageWindow.h"
#include "runtime/Streams.h"
#include "runtime/StringList.h"
#include "transport/HttpChunkDecoder.h"
#include "transport/HttpReplyParser.h"
#include "transport/WSocket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EHttpException : public Exception {
  public:
    EHttpException(const std::string& message, uint16_t errorCode)
        : Exception(message), ErrorCode(errorCode) {}
    uint16_t ErrorCode;
};

// Messages of the client's window.
enum : UINT {
    WM_HTTP_REQUEST_DONE = WM_USER + 1,
    WM_HTTP_SET_READY = WM_USER + 2,
    WM_HTTP_LOGIN = WM_USER + 3, // start the name look-up
};

enum THttpRequest : uint8_t { httpNoRequest, rqGet, rqPost, rqHead };
enum THttpClientState : uint8_t {
    hsIdle,
    hsStarting,
    hsSending,
    hsLookup,
    hsConnecting,
    hsAwaitHeader,
    hsAwaitBody,
    hsAborting,
};

class THttpCli;
using THttpNotifyEvent = std::function<void(THttpCli* Sender)>;
using TOnCommand = std::function<void(THttpCli* Sender, std::string& S)>;
using TDocDataEvent = std::function<void(THttpCli* Sender, const void* Buffer, int Len)>;
using THttpRequestDone = std::function<void(THttpCli* Sender, THttpRequest RqType, uint16_t Error)>;
using TCookieRcvdEvent =
    std::function<void(THttpCli* Sender, const std::string& Data, bool& Accept)>;

// Redirects one request follows before it ends with httperrTooManyRedirects.
constexpr int HttpMaxRedirects = 20;
// Body bytes taken from the socket at once: few socket calls, which is what costs (under
// Wine, 4 connections on loopback fetch about twice as fast with 512 KiB as with 64 KiB).
constexpr int HttpReceiveBlock = 512 * 1024;

class THttpCli {
  public:
    explicit THttpCli(void* AOwner = nullptr);
    ~THttpCli();
    THttpCli(const THttpCli&) = delete;
    THttpCli& operator=(const THttpCli&) = delete;

    // Published properties.
    std::string URL; // in the system code page; its path is requested in UTF-8
    std::string LocalAddr = "0.0.0.0";
    std::string Proxy;
    std::string ProxyPort = "80";
    std::string Sender;
    std::string Agent = "Mozilla/3.0 (compatible)";
    std::string Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
    std::string Reference;
    std::string Username, Password;
    std::string ProxyUsername, ProxyPassword;
    bool NoCache = false;
    TDateTime ModifiedSince = 0;
    std::string Cookie;
    std::string ContentTypePost = "application/x-www-form-urlencoded";
    // The range to ask for (sent once, by the next request); after a reply, the range the
    // server announced.
    const std::string& ContentRangeBegin() const { return contentRangeBegin_; }
    void SetContentRangeBegin(const std::string& value);
    const std::string& ContentRangeEnd() const { return contentRangeEnd_; }
    void SetContentRangeEnd(const std::string& value);
    // The total of the reply's "Content-Range: bytes B-E/T"; -1 when none or unknown.
    int64_t ContentRangeTotal() const { return contentRangeTotal_; }
    const std::string& AcceptRanges() const { return acceptRanges_; }
    bool MultiThreaded() const { return multiThreaded_; }
    void SetMultiThreaded(bool value);

    // Events.
    THttpNotifyEvent OnTrace; // never fired
    THttpNotifyEvent OnSessionConnected;
    THttpNotifyEvent OnHeaderData;
    TOnCommand OnCommand;
    THttpNotifyEvent OnHeaderBegin;
    THttpNotifyEvent OnHeaderEnd;
    THttpNotifyEvent OnRequestHeaderBegin;
    THttpNotifyEvent OnRequestHeaderEnd;
    THttpNotifyEvent OnDocBegin;
    TDocDataEvent OnDocData;
    THttpNotifyEvent OnDocEnd;
    THttpNotifyEvent OnSendBegin;
    TDocDataEvent OnSendData;
    THttpNotifyEvent OnSendEnd;
    THttpNotifyEvent OnStateChange;
    THttpRequestDone OnRequestDone; // WM_HTTP_REQUEST_DONE
    THttpNotifyEvent OnLocationChange;
    TCookieRcvdEvent OnCookie;

    // State that callers read.
    int ReplyStatus() const { return replyStatus_; }
    const std::string& ReplyReason() const { return replyReason_; }
    int64_t ReplyLength() const { return replyLength_; }
    const std::string& ReplyType() const { return replyType_; }
    const std::string& EffectiveUrl() const { return effectiveUrl_; }
    // The reply being read names another URL: the client follows it when it ends.
    bool RedirectSeen() const { return redirectSeen_; }
    const TStringList& ReplyHeaderLines() const { return replyHeaderLines_; }
    const TStringList& AuthChallenges() const { return authChallenges_; }
    // Not owned. Every body byte goes here; a block it takes not whole ends the request with
    // httperrBodyWrite, BodyCount and OnDocData having had only what it took.
    TStream* BodyStream = nullptr;
    TStream* PostStream = nullptr; // not owned
    int64_t BodyCount() const { return bodyCount_; }
    int64_t PostCount() const { return postCount_; }
    const std::string& DocumentName() const { return documentName_; }
    THttpRequest RequestKind() const { return requestKind_; }
    THttpClientState State() const { return state_; }
    TWSocket& Socket() { return *socket_; }

    // Operations. BeginRequest throws EHttpException 1 when busy, 2 for a POST without
    // PostStream.
    void BeginGet() { BeginRequest(rqGet); }
    void BeginPost() { BeginRequest(rqPost); }
    void BeginHead() { BeginRequest(rqHead); }
    void BeginRequest(THttpRequest Request);
    void Abort();
    void Close();
    // Frees the client from the message loop, after the current event has returned. Its one
    // owner hands it over.
    static void Release(std::unique_ptr<THttpCli> Client);

  private:
    using TAlive = std::shared_ptr<const bool>;

    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void SetState(THttpClientState value);
    // The client was freed or a new request started.
    bool Gone(const TAlive& alive, uint64_t request) const;
    // Gone, or the request has ended (Abort inside a handler): nothing of its step goes on.
    bool Stopped(const TAlive& alive, uint64_t request) const;
    void Fail(int error, int status, const std::string& reason);
    template <class Step> void RunStep(Step&& step);

    void StartLookup();
    void SocketDnsLookupDone(uint16_t error);
    void SocketSessionConnected(uint16_t error);
    void SocketDataAvailable();
    void SocketDataSent();
    void SocketSessionClosed();
    void SendRequest(const std::string& method);
    void SendPostBlock();
    void ProcessHeader();
    void HeaderLine();
    void HeaderEnded();
    void FollowRedirect();
    void SetRedirectTarget(const std::string& location);
    std::string AbsoluteUrl() const;
    // A request with this reply's status has a body to read.
    bool BodyExpected() const;
    // Bytes received behind the header: the body itself, or the chunks it comes framed in.
    void ReceiveBody(const char* data, int64_t len);
    void DeliverBody(const char* data, int64_t len);
    // The bytes of the block that BodyStream took.
    int64_t WriteBody(const char* data, int64_t len);
    void EndRequest(int error);
    void CloseSocketQuietly();

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<TMessageWindow> window_;
    std::unique_ptr<TWSocket> socket_;
    bool multiThreaded_ = false;
    THttpClientState state_ = hsIdle;
    uint64_t requestId_ = 0;
    // Where the connection goes (the proxy, or the URL's host) and what is asked.
    std::string hostName_, port_;
    std::string headerHost_, urlPort_, urlPath_; // the document's host, port and path
    std::string authHost_; // host:port the Username and Password were given for
    struct {
        std::string User, Pass, Host;
    } urlLogin_; // the last login a URL carried, and its host:port
    std::string effectiveUrl_;
    bool connected_ = false;
    THttpRequest requestKind_ = httpNoRequest;
    THttpReplyParser parser_;
    bool chunked_ = false; // the reply's body comes in chunks
    THttpChunkDecoder chunks_;
    int headerLines_ = 0;
    int64_t bodyBlocks_ = 0;
    bool sending_ = false;
    std::string documentName_;
    int replyStatus_ = 0;
    std::string replyReason_;
    int64_t replyLength_ = -1;
    std::string replyType_;
    TStringList authChallenges_;
    std::string contentRangeBegin_, contentRangeEnd_;
    bool rangeRequested_ = false;
    std::string requestRangeBegin_, requestRangeEnd_; // kept for the redirects of a request
    int64_t contentRangeTotal_ = -1;
    std::string acceptRanges_;
    bool redirectSeen_ = false;
    bool redirecting_ = false; // between a redirect's close and its new look-up
    int redirectError_ = 0;
    std::string redirectReason_;
    int redirectCount_ = 0;
    bool inHeader_ = false;
    bool ending_ = false;
    bool closingQuietly_ = false;
    TStringList replyHeaderLines_;
    int64_t bodyCount_ = 0;
    int64_t postCount_ = 0;
    int doneError_ = 0;
};
