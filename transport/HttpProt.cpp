/*
 * Runs one HTTP request at a time from BeginRequest to OnRequestDone: it splits the URL, looks up
 * the host, connects, sends the request header and any POST blocks, parses the reply header,
 * follows redirects and hands the body on, decoded from chunks or clipped to its Content-Length.
 * Each step runs from a socket event or a posted window message through RunStep, which turns an
 * exception into a failed request. Before calling any handler a step copies alive_ and requestId_,
 * and after the handler it checks Gone or Stopped, because the handler may have freed the client,
 * aborted it or started another request. A request ends in EndRequest, which posts
 * WM_HTTP_SET_READY. That message makes the client idle, which posts WM_HTTP_REQUEST_DONE, and
 * only that message fires OnRequestDone.
 */
#include "transport/HttpProt.h"

#include "runtime/Application.h"
#include "runtime/Strings.h"
#include "runtime/WideText.h"
#include "transport/HttpRedirect.h"
#include "transport/HttpRequest.h"
#include "transport/ReceiveBlock.h"
#include "transport/SplitUrl.h"

#include <algorithm>

namespace {

// A POST body goes out in blocks of this size, one per FD_WRITE.
constexpr int PostBlockSize = 8193;
// The error reported for a failure that has no socket error of its own.
constexpr int InvalidArgument = 10022; // WSAEINVAL

// Lowercases the host and defaults the port to "80", so "Host" with no port and "host" with "80"
// both give "host:80". SendRequest compares these keys to decide whether the login goes out.
std::string HostKey(const std::string& host, const std::string& port) {
    return LowerCase(host) + ":" + (port.empty() ? "80" : port);
}

// For example, error 5 gives the socket's text for 5 followed by " (Error #5)".
std::string ErrorWithCode(int error) {
    return SocketErrorText(error) + " (Error #" + IntToStr(error) + ")";
}

} // namespace

// Every socket event runs inside RunStep, so an exception thrown while handling it fails the
// request instead of leaving the socket callback.
THttpCli::THttpCli(void*) {
    window_ = std::make_unique<TMessageWindow>(
        [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            // The result is 0 whether or not HandleMessage knows the message.
            result = 0;
            return HandleMessage(message, wParam, lParam);
        });
    socket_ = std::make_unique<TWSocket>(this);
    // Once per FD_READ: see TCustomWSocket::ReceiveLoop.
    socket_->ComponentOptions |= wsoNoReceiveLoop;
    socket_->OnDnsLookupDone = [this](TCustomWSocket*, uint16_t error) {
        RunStep([this, error] { SocketDnsLookupDone(error); });
    };
    socket_->OnSessionConnected = [this](TCustomWSocket*, uint16_t error) {
        RunStep([this, error] { SocketSessionConnected(error); });
    };
    socket_->OnDataAvailable = [this](TCustomWSocket*, uint16_t) {
        RunStep([this] { SocketDataAvailable(); });
    };
    socket_->OnDataSent = [this](TCustomWSocket*, uint16_t) {
        RunStep([this] { SocketDataSent(); });
    };
    socket_->OnSessionClosed = [this](TCustomWSocket*, uint16_t) {
        RunStep([this] { SocketSessionClosed(); });
    };
}

// alive_ is cleared first, so a step still on the stack whose handler freed the client finds it
// Gone and touches nothing more.
THttpCli::~THttpCli() {
    *alive_ = false;
    socket_.reset();
    window_.reset();
}

void THttpCli::Release(std::unique_ptr<THttpCli> Client) {
    Application().Release(std::move(Client));
}

// rangeRequested_ is true while either bound is set, so clearing both turns the range request off.
void THttpCli::SetContentRangeBegin(const std::string& value) {
    contentRangeBegin_ = value;
    rangeRequested_ = !contentRangeBegin_.empty() || !contentRangeEnd_.empty();
}

void THttpCli::SetContentRangeEnd(const std::string& value) {
    contentRangeEnd_ = value;
    rangeRequested_ = !contentRangeBegin_.empty() || !contentRangeEnd_.empty();
}

void THttpCli::SetMultiThreaded(bool value) {
    multiThreaded_ = value;
    socket_->MultiThreaded = value;
}

// alive is the caller's own copy of the shared flag, so reading it stays valid after the
// destructor has run. Gone is checked before any member is read.
bool THttpCli::Gone(const TAlive& alive, uint64_t request) const {
    return !*alive || requestId_ != request;
}

bool THttpCli::Stopped(const TAlive& alive, uint64_t request) const {
    return Gone(alive, request) || ending_;
}

// The snapshot is taken before the step runs, so a failure is reported only if the same request is
// still running. An EHttpException supplies its own code; any other exception gives
// httperrStepFailed.
template <class Step> void THttpCli::RunStep(Step&& step) {
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    try {
        step();
    } catch (const std::exception& e) {
        if (Gone(alive, request) || state_ == hsIdle || ending_) return;
        int error = httperrStepFailed;
        if (const auto* http = dynamic_cast<const EHttpException*>(&e)) error = http->ErrorCode;
        Fail(error, replyStatus_, e.what());
    }
}

bool THttpCli::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_HTTP_REQUEST_DONE:
        // Only the latest request's end counts: a handler may already have started another.
        if (wParam == requestId_ && state_ == hsIdle && OnRequestDone)
            OnRequestDone(this, requestKind_, static_cast<uint16_t>(doneError_));
        return true;
    case WM_HTTP_SET_READY:
        // SetState(hsIdle) posts WM_HTTP_REQUEST_DONE, so the done event comes two messages after
        // EndRequest. A message left over from an older request is ignored.
        if (wParam == requestId_) SetState(hsIdle);
        return true;
    case WM_HTTP_LOGIN:
        // FollowRedirect posts this message. EndRequest clears redirecting_, so a redirect that
        // was aborted in the meantime does not start a new look-up.
        if (wParam == requestId_ && redirecting_ && !ending_) RunStep([this] { StartLookup(); });
        return true;
    default:
        return false;
    }
}

// OnStateChange may free or abort the client, so every caller checks Gone or Stopped afterwards.
void THttpCli::SetState(THttpClientState value) {
    if (state_ == value) return;
    state_ = value;
    if (value == hsIdle) window_->Post(WM_HTTP_REQUEST_DONE, static_cast<WPARAM>(requestId_));
    if (OnStateChange) OnStateChange(this);
}

void THttpCli::BeginRequest(THttpRequest Request) {
    if (state_ != hsIdle) throw EHttpException("HTTP component is busy", httperrBusy);
    if (Request == rqPost && !PostStream)
        throw EHttpException("HTTP component has nothing to post", httperrNothingToPost);
    const TAlive alive = alive_;
    // Raising the id makes messages still queued for the previous request, and snapshots taken
    // during it, stale.
    const uint64_t request = ++requestId_;
    requestKind_ = Request;
    replyHeaderLines_.Clear();
    doneError_ = replyStatus_ = headerLines_ = 0;
    bodyCount_ = postCount_ = bodyBlocks_ = 0;
    replyReason_.clear();
    // -1 means the reply has announced no length.
    replyLength_ = contentRangeTotal_ = -1;
    replyType_.clear();
    sending_ = connected_ = inHeader_ = ending_ = false;
    redirectSeen_ = redirecting_ = false;
    redirectError_ = redirectCount_ = 0;
    effectiveUrl_ = URL;
    parser_.Reset();
    chunked_ = false;
    chunks_ = {};
    // The range asked for goes with every request of this one's redirects, and only with them.
    requestRangeBegin_ = rangeRequested_ ? contentRangeBegin_ : "";
    requestRangeEnd_ = rangeRequested_ ? contentRangeEnd_ : "";
    // The range properties are cleared so the range is asked for once. The request keeps its own
    // copy for its redirects.
    if (rangeRequested_) {
        contentRangeBegin_.clear();
        contentRangeEnd_.clear();
        rangeRequested_ = false;
    }

    SetState(hsStarting);
    if (Stopped(alive, request)) return;
    // The URL work runs inside RunStep, so an exception fails this request through OnRequestDone
    // instead of reaching the caller of BeginRequest.
    RunStep([this] {
        // The socket of a previous request is closed quietly, so its close event cannot end this
        // request.
        CloseSocketQuietly();
        const TSplitUrl url = SplitUrl(URL);
        authHost_ = HostKey(url.Host, url.Port);
        if (!url.User.empty()) {
            Username = url.User;
            Password = url.Pass;
            urlLogin_ = {url.User, url.Pass, authHost_};
        } else if (!urlLogin_.User.empty() && Username == urlLogin_.User &&
                   Password == urlLogin_.Pass) {
            // A login that an earlier URL put in the properties still belongs to its host.
            authHost_ = urlLogin_.Host;
        }
        headerHost_ = url.Host;
        urlPort_ = url.Port;
        // The URL is the program's 8-bit text; a redirect's target is the server's own bytes.
        urlPath_ = url.Path.empty() ? "/" : Utf8UrlText(url.Path, AnsiToUtf8);
        documentName_ = DocumentNameOf(url.Path);
        // Through a proxy the connection goes to the proxy, whose port defaults to ProxyPort. The
        // document's host only goes into the header.
        if (Proxy.empty()) {
            hostName_ = url.Host;
            port_ = url.Port.empty() ? "80" : url.Port;
        } else {
            const TSplitUrl proxy = SplitUrl(Proxy);
            hostName_ = proxy.Host;
            port_ = proxy.Port.empty() ? ProxyPort : proxy.Port;
        }
        const std::string scheme = url.Proto.empty() ? "http" : url.Proto;
        // Early failures record 404 as the reply status.
        if (!SameText(scheme, "http"))
            return Fail(httperrUnsupportedScheme, 404, "Unsupported protocol: " + scheme);
        if (hostName_.empty())
            return Fail(InvalidArgument, 404, "can't resolve hostname to IP address");
        StartLookup();
    });
}

std::string THttpCli::AbsoluteUrl() const {
    return "http://" + headerHost_ + (urlPort_.empty() ? "" : ":" + urlPort_) + urlPath_;
}

// Clearing redirecting_ first means a later WM_HTTP_LOGIN starts nothing. The result comes back
// through OnDnsLookupDone to SocketDnsLookupDone.
void THttpCli::StartLookup() {
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    redirecting_ = false;
    SetState(hsLookup);
    if (Stopped(alive, request)) return;
    socket_->SetLocalAddr(LocalAddr);
    socket_->DnsLookup(hostName_);
}

// doneError_ is set here before EndRequest, which keeps an error already stored. The quiet close
// keeps SocketSessionClosed from judging the request a second time.
void THttpCli::Fail(int error, int status, const std::string& reason) {
    doneError_ = error;
    replyStatus_ = status;
    replyReason_ = reason;
    CloseSocketQuietly();
    EndRequest(error);
}

void THttpCli::SocketDnsLookupDone(uint16_t error) {
    // A look-up result that arrives after an abort or a state change is dropped.
    if (state_ != hsLookup) return;
    if (error != 0) return Fail(error, 404, "can't resolve hostname to IP address");
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    SetState(hsConnecting);
    if (Stopped(alive, request)) return;
    try {
        socket_->SetAddr(socket_->DnsResult());
        socket_->SetLocalAddr(LocalAddr);
        socket_->SetPort(port_);
        socket_->SetProto("tcp");
        socket_->Connect();
    } catch (const ESocketException&) {
        if (Stopped(alive, request)) return;
        // A refusal before any Winsock call (a bad port text) still must not read as success.
        const int code = socket_->LastError() ? socket_->LastError() : InvalidArgument;
        Fail(code, 404, "can't connect: " + ErrorWithCode(code));
    }
}

// The state moves to hsAwaitHeader before the request is sent, so any reply bytes are read as
// header. For a POST, sending_ is set before the first block, so each OnDataSent sends the next
// one.
void THttpCli::SocketSessionConnected(uint16_t error) {
    if (state_ != hsConnecting) return;
    if (error != 0) return Fail(error, 404, ErrorWithCode(error));
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    connected_ = true;
    SetState(hsSending);
    if (Stopped(alive, request)) return;
    if (OnSessionConnected) OnSessionConnected(this);
    if (Stopped(alive, request)) return;
    SetState(hsAwaitHeader);
    if (Stopped(alive, request)) return;
    switch (requestKind_) {
    case rqPost:
        SendRequest("POST");
        if (Stopped(alive, request)) return;
        if (OnSendBegin) OnSendBegin(this);
        if (Stopped(alive, request)) return;
        sending_ = true;
        SendPostBlock();
        break;
    case rqHead:
        SendRequest("HEAD");
        break;
    default:
        SendRequest("GET");
        break;
    }
}

void THttpCli::SendRequest(const std::string& method) {
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    THttpRequestHeader header;
    header.Method = method;
    // Through a proxy the request line carries the absolute URL, otherwise only the path.
    header.Path = Proxy.empty() ? urlPath_ : AbsoluteUrl();
    header.Sender = Sender;
    header.Accept = Accept;
    header.Reference = Reference;
    header.ContentType = ContentTypePost;
    header.Agent = Agent;
    header.Host = headerHost_;
    header.NoCache = NoCache;
    if (method == "POST") header.ContentLength = PostStream->Size();
    if (ModifiedSince != 0) header.IfModifiedSince = FormatHttpDate(ModifiedSince);
    // A login goes only to the host it was given for, never to where a redirect points.
    if (!Username.empty() && HostKey(headerHost_, urlPort_) == authHost_) {
        header.Username = Username;
        header.Password = Password;
    }
    if (!Proxy.empty() && !ProxyUsername.empty()) {
        header.ProxyUsername = ProxyUsername;
        header.ProxyPassword = ProxyPassword;
    }
    header.Cookie = Cookie;
    header.RangeBegin = requestRangeBegin_;
    header.RangeEnd = requestRangeEnd_;

    if (OnRequestHeaderBegin) OnRequestHeaderBegin(this);
    if (Stopped(alive, request)) return;
    std::string block;
    // Each line is a copy that OnCommand may edit, and the edited text is what gets sent.
    for (std::string line : HttpRequestLines(header)) {
        if (OnCommand) {
            OnCommand(this, line);
            if (Stopped(alive, request)) return;
        }
        block += line + "\r\n";
    }
    acceptRanges_.clear();
    if (OnRequestHeaderEnd) OnRequestHeaderEnd(this);
    if (Stopped(alive, request)) return;
    block += "\r\n";
    // The whole header goes out in one send, after OnRequestHeaderEnd.
    socket_->SendStr(block);
}

// A read of zero or fewer bytes ends the upload: sending_ is cleared, so further OnDataSent events
// send nothing. Otherwise each send's completion event reads the next block.
void THttpCli::SendPostBlock() {
    char block[PostBlockSize];
    const int64_t count = PostStream->Read(block, sizeof block);
    if (count <= 0) {
        sending_ = false;
        if (OnSendEnd) OnSendEnd(this);
        return;
    }
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    postCount_ += count;
    if (OnSendData) OnSendData(this, block, static_cast<int>(count));
    if (Stopped(alive, request)) return;
    socket_->Send(block, static_cast<int>(count));
}

void THttpCli::SocketDataSent() {
    if (sending_) SendPostBlock();
}

// Only one Receive of at most HttpReceiveBlock bytes runs per event. Bytes that arrive with no
// request, after the end, or in any other state are read and dropped.
void THttpCli::SocketDataAvailable() {
    const TReceiveBlock block(HttpReceiveBlock);
    const int got = socket_->Receive(block.Data(), HttpReceiveBlock);
    if (got <= 0 || requestKind_ == httpNoRequest || ending_) return;
    if (state_ == hsAwaitHeader) {
        parser_.Append(std::string_view(block.Data(), static_cast<size_t>(got)));
        ProcessHeader();
    } else if (state_ == hsAwaitBody) {
        ReceiveBody(block.Data(), got);
    }
}

// The parser yields one event per call, and a Line event comes for each header line. After each
// line the loop stops if a handler aborted the request or HeaderLine changed the state.
void THttpCli::ProcessHeader() {
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    for (;;) {
        switch (parser_.Next()) {
        case THttpParseEvent::NeedMore:
            return;
        case THttpParseEvent::Line:
            HeaderLine();
            if (Stopped(alive, request) || state_ != hsAwaitHeader) return;
            break;
        case THttpParseEvent::Error:
            return Fail(parser_.ErrorCode(), replyStatus_, parser_.ErrorText());
        // A reply the parser found without a header is body from its first byte: it goes straight
        // to DeliverBody, without chunk decoding.
        case THttpParseEvent::NoHeader: {
            replyType_ = parser_.Fields().Type;
            SetState(hsAwaitBody);
            if (Stopped(alive, request)) return;
            inHeader_ = false;
            if (OnHeaderEnd) OnHeaderEnd(this);
            if (Stopped(alive, request) || state_ != hsAwaitBody) return;
            const std::string rest = parser_.TakeRest();
            return DeliverBody(rest.data(), static_cast<int64_t>(rest.size()));
        }
        case THttpParseEvent::HeaderEnd:
            return HeaderEnded();
        }
    }
}

void THttpCli::HeaderLine() {
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    // The first line opens the header and fires OnHeaderBegin once per reply.
    if (headerLines_++ == 0) {
        inHeader_ = true;
        if (OnHeaderBegin) OnHeaderBegin(this);
        if (Stopped(alive, request)) return;
    }
    replyHeaderLines_.Add(parser_.Line());
    // The parsed fields are copied after every line, so OnHeaderData sees the values known so far.
    const THttpReplyFields& fields = parser_.Fields();
    replyStatus_ = fields.Status;
    replyReason_ = fields.Reason;
    replyLength_ = fields.Length;
    replyType_ = fields.Type;
    acceptRanges_ = fields.AcceptRanges;
    const std::string& name = parser_.FieldName();
    const std::string& value = parser_.FieldValue();
    // A Location naming the URL that answered is no redirect: following it would loop.
    if (name == "location" && ResolveRedirect(AbsoluteUrl(), value).Url != AbsoluteUrl()) {
        redirectSeen_ = true;
        SetRedirectTarget(value);
    } else if (name == "content-range") {
        // The properties now hold the announced range. Clearing rangeRequested_ keeps the next
        // request from asking for it.
        contentRangeBegin_ = fields.RangeBegin;
        contentRangeEnd_ = fields.RangeEnd;
        contentRangeTotal_ = fields.RangeTotal;
        rangeRequested_ = false;
    } else if (name == "www-authenticate") {
        authChallenges_.Add(value);
    } else if (name == "set-cookie" && OnCookie) {
        bool accept = true;
        OnCookie(this, value, accept);
        if (Stopped(alive, request)) return;
    }
    if (OnHeaderData) OnHeaderData(this);
}

// effectiveUrl_ follows any resolved URL, even one that has an error. The error itself is stored
// and reported only when the header ends. Through a proxy, hostName_ and port_ stay the proxy's.
void THttpCli::SetRedirectTarget(const std::string& location) {
    const THttpRedirect redirect = ResolveRedirect(AbsoluteUrl(), location);
    if (!redirect.Url.empty()) effectiveUrl_ = redirect.Url;
    redirectError_ = redirect.Error;
    redirectReason_ = redirect.Reason;
    if (redirect.Error) return;
    headerHost_ = redirect.Host;
    urlPort_ = redirect.Port;
    urlPath_ = redirect.Path;
    if (Proxy.empty()) {
        hostName_ = redirect.Host;
        port_ = redirect.Port.empty() ? "80" : redirect.Port;
    }
}

void THttpCli::HeaderEnded() {
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    // A redirect, or a reply whose Content-Length is 0, reads no body.
    if (redirectSeen_ || replyLength_ == 0) {
        inHeader_ = false;
        if (OnHeaderEnd) OnHeaderEnd(this);
        if (Stopped(alive, request)) return;
        CloseSocketQuietly();
        // Nothing more is read: the request moves on to the redirect target, whatever body
        // the redirect has (none at all, as many servers send it), or ends here.
        if (!redirectSeen_) return EndRequest(0);
        if (redirectError_) return Fail(redirectError_, replyStatus_, redirectReason_);
        // With HttpMaxRedirects at 20, the 21st redirect of one request fails.
        if (++redirectCount_ > HttpMaxRedirects)
            return Fail(httperrTooManyRedirects, replyStatus_, "Too many redirects");
        return FollowRedirect();
    }
    // For example, "setup.exe" served as text/html becomes "setup.htm".
    if (replyType_ == "text/html" && LowerCase(documentName_).ends_with(".exe"))
        documentName_ = documentName_.substr(0, documentName_.size() - 3) + "htm";
    // A HEAD reply, or one whose status has no body, is not chunk-decoded even if it announces
    // chunks.
    chunked_ = parser_.Fields().Chunked && BodyExpected();
    SetState(hsAwaitBody);
    if (Stopped(alive, request)) return;
    inHeader_ = false;
    if (OnHeaderEnd) OnHeaderEnd(this);
    if (Stopped(alive, request) || state_ != hsAwaitBody) return;
    // The bytes that came in the same receive as the end of the header are the start of the body.
    const std::string rest = parser_.TakeRest();
    ReceiveBody(rest.data(), static_cast<int64_t>(rest.size()));
    if (Stopped(alive, request)) return;
    // Of an error page only what came with the header is read.
    if (replyStatus_ >= 400) {
        CloseSocketQuietly();
        EndRequest(0);
    }
}

// A POST becomes a GET, so PostStream is not sent again. The new look-up starts from
// WM_HTTP_LOGIN, after this step has returned. HeaderEnded has already closed the socket.
void THttpCli::FollowRedirect() {
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    connected_ = false;
    redirectSeen_ = false;
    redirecting_ = true;
    if (requestKind_ == rqPost) requestKind_ = rqGet;
    if (OnLocationChange) OnLocationChange(this);
    if (Stopped(alive, request)) return;
    replyHeaderLines_.Clear();
    // Each reply of the chain is judged on its own header.
    replyStatus_ = headerLines_ = 0;
    replyReason_.clear();
    replyLength_ = contentRangeTotal_ = -1;
    // A range a redirect announced says nothing of where the next reply's bytes belong.
    if (!rangeRequested_) {
        contentRangeBegin_.clear();
        contentRangeEnd_.clear();
    }
    replyType_.clear();
    bodyBlocks_ = bodyCount_ = 0;
    parser_.Reset();
    chunked_ = false;
    chunks_ = {};
    window_->Post(WM_HTTP_LOGIN, static_cast<WPARAM>(requestId_));
}

// For example, a GET answered 200 has a body. HEAD, any status below 200 (0 included), 204 and 304
// have none.
bool THttpCli::BodyExpected() const {
    return requestKind_ != rqHead && replyStatus_ >= 200 && replyStatus_ != 204 &&
           replyStatus_ != 304;
}

// Each decoder step removes what it consumed. On End the socket is closed, and bytes left behind
// the last chunk are discarded.
void THttpCli::ReceiveBody(const char* data, int64_t len) {
    if (!chunked_) return DeliverBody(data, len);
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    std::string_view input(data, static_cast<size_t>(len));
    while (!input.empty()) {
        const THttpChunkStep step = chunks_.Next(input);
        input.remove_prefix(step.Consumed);
        switch (step.Event) {
        case THttpChunkEvent::NeedMore:
            return;
        case THttpChunkEvent::Data:
            DeliverBody(step.Data.data(), static_cast<int64_t>(step.Data.size()));
            if (Stopped(alive, request)) return;
            break;
        case THttpChunkEvent::Error:
            return Fail(httperrBadChunk, replyStatus_, chunks_.ErrorText());
        case THttpChunkEvent::End:
            // What follows the last chunk is no part of this reply.
            CloseSocketQuietly();
            return EndRequest(0);
        }
    }
}

void THttpCli::DeliverBody(const char* data, int64_t len) {
    if (len <= 0) return;
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    // A body ends at its Content-Length; a server that sends more, or keeps the
    // connection open, is not waited for.
    const bool bodyBounded = replyLength_ >= 0 && requestKind_ != rqHead;
    // For example, with replyLength_ 1000, bodyCount_ 900 and a 300-byte block, len becomes 100.
    // After that block bodyCount_ reaches 1000 and the request ends.
    if (bodyBounded) len = std::min(len, replyLength_ - bodyCount_);
    if (len > 0) {
        // OnDocBegin fires once per reply, on its first non-empty block.
        if (bodyBlocks_++ == 0 && OnDocBegin) {
            OnDocBegin(this);
            if (Stopped(alive, request)) return;
        }
        // Only what the stream took counts and is handed on: the caller must not take a
        // full disk for a whole document.
        const int64_t put = BodyStream ? WriteBody(data, len) : len;
        bodyCount_ += put;
        if (put > 0 && OnDocData) OnDocData(this, data, static_cast<int>(put));
        if (Stopped(alive, request)) return;
        // For example, if the stream takes 60 of 100 bytes, BodyCount grows by 60, OnDocData gets
        // 60 bytes, and the request then fails.
        if (put < len) return Fail(httperrBodyWrite, replyStatus_, "Error writing body stream");
    }
    // The state and ending_ checks keep a request that a handler aborted or ended from being ended
    // again.
    if (bodyBounded && bodyCount_ >= replyLength_ && state_ == hsAwaitBody && !ending_) {
        CloseSocketQuietly();
        EndRequest(0);
    }
}

// A stream error counts as nothing written, which DeliverBody reports as httperrBodyWrite. Other
// exceptions reach RunStep.
int64_t THttpCli::WriteBody(const char* data, int64_t len) {
    try {
        return BodyStream->Write(data, len);
    } catch (const EStreamError&) {
        return 0;
    }
}

void THttpCli::SocketSessionClosed() {
    // Closes made by the client itself, and closes after the request has ended, are ignored.
    if (closingQuietly_ || state_ == hsIdle || ending_) return;
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    if (state_ == hsAwaitHeader) {
        // What came last may complete the header now that nothing more can follow.
        parser_.Close();
        ProcessHeader();
        // redirecting_ means the header ended in a redirect that is already being followed.
        if (Stopped(alive, request) || redirecting_ || state_ == hsIdle) return;
    }
    int error = 0;
    // A header that had begun but did not finish is cut short. A body is cut short when fewer
    // bytes came than Content-Length (for example 320 of 500), or when the last chunk is missing.
    // With a length of -1 a body ends cleanly at the close, and a missing trailer is not an error.
    if (state_ == hsAwaitHeader && headerLines_ > 0)
        error = httperrReplyCutShort;
    else if (state_ == hsAwaitBody && BodyExpected() &&
             (bodyCount_ < replyLength_ || (chunked_ && !chunks_.DataComplete())))
        error = httperrReplyCutShort;
    EndRequest(error);
}

// ending_ makes EndRequest run once per request. Only Gone is checked afterwards, because Stopped
// is always true once ending_ is set.
void THttpCli::EndRequest(int error) {
    if (ending_) return;
    ending_ = true;
    if (error != 0 && doneError_ == 0) doneError_ = error;
    connected_ = false;
    sending_ = false;
    redirecting_ = false;
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    if (inHeader_) {
        inHeader_ = false;
        if (OnHeaderEnd) OnHeaderEnd(this);
        if (Gone(alive, request)) return;
    }
    if (bodyBlocks_ > 0 && OnDocEnd) {
        OnDocEnd(this);
        if (Gone(alive, request)) return;
    }
    // OnRequestDone comes from the message loop once the client is idle (two posted steps).
    window_->Post(WM_HTTP_SET_READY, static_cast<WPARAM>(requestId_));
}

// closingQuietly_ is set only while Close runs, so a session-closed event raised during it returns
// at once.
void THttpCli::CloseSocketQuietly() {
    if (socket_->State() == wsClosed && socket_->HSocket() == TCustomWSocket::NoSocket) return;
    closingQuietly_ = true;
    try {
        socket_->Close();
    } catch (const ESocketException&) {
        // The handle is gone either way; the request ends as decided by the caller.
    }
    closingQuietly_ = false;
}

// This close leaves closingQuietly_ unset, so its close event is judged by SocketSessionClosed
// like a close by the server.
void THttpCli::Close() {
    connected_ = false;
    socket_->Close();
}

// Abort ends the request at once and sets it idle itself. The WM_HTTP_SET_READY posted by
// EndRequest then finds the client already idle, so OnRequestDone comes once.
void THttpCli::Abort() {
    if (state_ == hsIdle) return CloseSocketQuietly();
    const TAlive alive = alive_;
    const uint64_t request = requestId_;
    const bool lookup = state_ == hsLookup;
    SetState(hsAborting);
    if (Gone(alive, request)) return;
    if (lookup) {
        try {
            socket_->CancelDnsLookup();
        } catch (const ESocketException&) {
            // Ignored: the request ends as aborted whatever the look-up did.
        }
    }
    replyStatus_ = 404;
    replyReason_ = "Connection aborted on request";
    doneError_ = httperrAborted;
    CloseSocketQuietly();
    EndRequest(httperrAborted);
    // Gone rather than Stopped, since EndRequest has set ending_.
    if (Gone(alive, request)) return;
    SetState(hsIdle);
}
