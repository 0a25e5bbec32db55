// The HTTP client against fake servers that do what nginx will not: split and bare-LF header
// lines, replies that end at their header with the connection left open, broken headers,
// short bodies, redirects to another scheme, and handlers that free or restart the client.
#include "transport/HttpProt.h"

#include "tests/transport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// Runs THttpCli against TFakeServer instances whose callback gets the socket and the connection's
// index, so a test can answer the first and later connections differently. StartGet and Get wire
// OnDocData and OnRequestDone into a TOutcome, start a GET, pump messages until the request ends,
// then pump 50 ms more so a second OnRequestDone would be counted. Tests check the error
// OnRequestDone passes, the body, the reply properties the client keeps, the exact request bytes
// the server saw, and that the client returns to hsIdle. Several tests start, abort or free the
// client from inside its own handlers.
struct TOutcome {
    int done = 0;
    int error = -1;
    std::string body;
};

// Wires the client's events into outcome and starts a GET of url.
void StartGet(THttpCli& client, const std::string& url, TOutcome& outcome) {
    client.URL = url;
    // OnDocData may fire many times per request; each call appends len bytes.
    client.OnDocData = [&outcome](THttpCli*, const void* data, int len) {
        outcome.body.append(static_cast<const char*>(data), static_cast<size_t>(len));
    };
    // done counts calls, so a request that ends twice is caught, and error keeps the last code
    // passed.
    client.OnRequestDone = [&outcome](THttpCli*, THttpRequest, uint16_t error) {
        ++outcome.done;
        outcome.error = error;
    };
    client.BeginGet();
}

TOutcome Get(THttpCli& client, const std::string& url) {
    TOutcome outcome;
    StartGet(client, url, outcome);
    EXPECT_TRUE(PumpUntil([&] { return outcome.done > 0; })) << url;
    // This pause gives a duplicate OnRequestDone time to arrive before done is checked to be
    // exactly 1.
    PumpFor(50);
    EXPECT_EQ(outcome.done, 1) << url;
    return outcome;
}

std::string Url(const TFakeServer& server, const std::string& path = "/file") {
    return "http://127.0.0.1:" + server.Port() + path;
}

TEST(HttpCliFakeServerTest, SplitHeaderLinesAndBareLineFeeds) {
    // The status line, header and body go out in six pieces with 30 ms pauses, cutting words and
    // the blank line apart, and every line ends in a bare LF.
    TFakeServer server([](SOCKET s, int) {
        ReceiveRequest(s);
        for (const char* chunk :
             {"HTT", "P/1.0 200 O", "K\nContent-", "Length: 5\n", "\nhel", "lo"}) {
            SendAll(s, chunk);
            Sleep(30);
        }
    });
    THttpCli client;
    int headerLines = 0;
    client.OnHeaderData = [&](THttpCli*) { ++headerLines; };
    const TOutcome outcome = Get(client, Url(server));
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(client.ReplyStatus(), 200);
    EXPECT_EQ(client.ReplyReason(), "OK");
    EXPECT_EQ(client.ReplyLength(), 5);
    EXPECT_EQ(outcome.body, "hello");
    EXPECT_EQ(headerLines, 2) << "each line parsed once, when its LF arrived";
}

TEST(HttpCliFakeServerTest, EmptyReplyThenSecondRequestOnTheSameObject) {
    std::atomic<bool> firstClosedByClient{false};
    std::vector<std::string> requests(2);
    // The first reply has Content-Length 0 and the server then waits on the open connection, so
    // the client must end that request from its header alone and close the connection itself;
    // ReceiveAll returning nothing shows that close.
    TFakeServer server([&](SOCKET s, int index) {
        requests[static_cast<size_t>(index)] = ReceiveRequest(s);
        if (index == 0) {
            SendAll(s, "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
            // The connection stays open until the client closes it.
            firstClosedByClient = ReceiveAll(s).empty();
        } else {
            SendAll(s, "HTTP/1.0 200 OK\r\n\r\nsecond body");
        }
    });
    THttpCli client;
    TOutcome first, second;
    // Body data is only expected from the second reply, so all of it goes to second.
    client.OnDocData = [&](THttpCli*, const void* data, int len) {
        second.body.append(static_cast<const char*>(data), static_cast<size_t>(len));
    };
    client.OnRequestDone = [&](THttpCli* sender, THttpRequest, uint16_t error) {
        // The first call fills first and later calls fill second, since first.done is 1 before
        // BeginGet runs again.
        TOutcome& outcome = first.done == 0 ? first : second;
        ++outcome.done;
        outcome.error = error;
        // The next request starts from inside the handler.
        if (&outcome == &first) {
            // The new URL is set before BeginGet, which is called while OnRequestDone of the first
            // request is still running.
            sender->URL = Url(server, "/second");
            sender->BeginGet();
        }
    };
    client.URL = Url(server);
    client.BeginGet();
    ASSERT_TRUE(PumpUntil([&] { return second.done > 0; }));
    EXPECT_EQ(first.done, 1);
    EXPECT_EQ(first.error, 0);
    EXPECT_EQ(second.error, 0);
    EXPECT_EQ(second.body, "second body");
    EXPECT_EQ(client.ReplyStatus(), 200);
    EXPECT_EQ(client.EffectiveUrl(), Url(server, "/second"));
    EXPECT_EQ(requests[1].rfind("GET /second HTTP/1.0\r\n", 0), 0u) << requests[1];
    // The server thread sets firstClosedByClient, and the close may come after the second request
    // ended, so the main thread pumps up to 2 s for it.
    PumpUntil([&] { return firstClosedByClient.load(); }, 2000);
    EXPECT_TRUE(firstClosedByClient);
}

// A redirect is followed whatever its body: none at all (the connection left open, or
// closed), or one with or without a length.
TEST(HttpCliFakeServerTest, RedirectIsFollowedWhateverItsBody) {
    struct Row {
        const char* name;
        std::string reply;
        bool leftOpen;
    };
    // In rows with leftOpen the server waits for the client to close, so the client must end the
    // redirect reply by its Content-Length rather than by a close. "no body and no length" uses
    // the relative Location moved, which must resolve to /moved.
    const Row rows[] = {
        {"Content-Length 0, connection left open",
         "HTTP/1.1 302 Found\r\nLocation: /moved\r\nContent-Length: 0\r\n\r\n", true},
        {"Content-Length 0, connection closed",
         "HTTP/1.0 302 Found\r\nContent-Length: 0\r\nLocation: /moved\r\n\r\n", false},
        {"no body and no length", "HTTP/1.0 301 Moved\r\nLocation: moved\r\n\r\n", false},
        {"a body with its length",
         "HTTP/1.0 302 Found\r\nLocation: /moved\r\nContent-Length: 5\r\n\r\nmoved", true},
        {"a body without a length", "HTTP/1.0 303 See Other\r\nLocation: /moved\r\n\r\nmoved",
         false},
    };
    for (const Row& row : rows) {
        std::vector<std::string> requests(2);
        TFakeServer server([&](SOCKET s, int index) {
            // Only two connections are served: the second gets the file, and any further one gets
            // nothing.
            if (index > 1) return;
            requests[static_cast<size_t>(index)] = ReceiveRequest(s);
            if (index == 1) return SendAll(s, "HTTP/1.0 200 OK\r\n\r\nthe file");
            SendAll(s, row.reply);
            if (row.leftOpen) ReceiveAll(s);
        });
        THttpCli client;
        const TOutcome outcome = Get(client, Url(server));
        EXPECT_EQ(outcome.error, 0) << row.name;
        EXPECT_EQ(client.ReplyStatus(), 200) << row.name;
        EXPECT_EQ(outcome.body, "the file") << row.name;
        EXPECT_EQ(client.EffectiveUrl(), Url(server, "/moved")) << row.name;
        // rfind at position 0 tests that the second request begins with the redirected path.
        EXPECT_EQ(requests[1].rfind("GET /moved HTTP/1.0\r\n", 0), 0u) << row.name;
    }
}

// Header lines of bytes in all, each a few hundred bytes long.
std::string HeaderLines(size_t bytes) {
    std::string lines;
    // Each line is 7+300+2 = 309 bytes, and whole lines are added until the size reaches bytes, so
    // the result can pass bytes by up to one line.
    while (lines.size() < bytes)
        lines += "X-Pad: " + std::string(300, 'p') + "\r\n";
    return lines;
}

TEST(HttpCliFakeServerTest, BrokenRepliesEndWithAnError) {
    struct Row {
        const char* name;
        std::string reply;
        int error;
    };
    // An 8200-byte header line gives httperrLineTooLong. The letter O in Content-Length gives
    // httperrBadHeader. A body or header cut off when the server stops gives httperrReplyCutShort.
    // An https Location gives httperrUnsupportedScheme. A header running 100000 bytes past
    // MaxHeaderLength gives httperrBadHeader, and so does a Location holding a lone CR, whether
    // the CR falls in the path or in the host.
    const Row rows[] = {
        {"header line of 8 KB", "HTTP/1.0 200 OK\r\nX-Long: " + std::string(8200, 'a') + "\r\n\r\n",
         httperrLineTooLong},
        {"Content-Length not a number", "HTTP/1.0 200 OK\r\nContent-Length: 1O0\r\n\r\nbody",
         httperrBadHeader},
        {"body short of its Content-Length",
         "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'b'),
         httperrReplyCutShort},
        {"connection closed inside the header", "HTTP/1.0 200 OK\r\nContent-Type: te",
         httperrReplyCutShort},
        {"redirect to a scheme the client does not speak",
         "HTTP/1.0 302 Found\r\nLocation: https://127.0.0.1/x\r\nContent-Length: 3\r\n\r\nabc",
         httperrUnsupportedScheme},
        {"header that goes on past the limit",
         "HTTP/1.0 200 OK\r\n" + HeaderLines(THttpReplyParser::MaxHeaderLength + 100000),
         httperrBadHeader},
        {"redirect whose path would carry a header of its own",
         "HTTP/1.0 302 Found\r\nLocation: /p\rX-Injected: 1\r\nContent-Length: 3\r\n\r\nabc",
         httperrBadHeader},
        {"redirect whose host would carry a header of its own",
         "HTTP/1.0 302 Found\r\nLocation: //evil\rX: 1/x\r\nContent-Length: 3\r\n\r\nabc",
         httperrBadHeader},
    };
    for (const Row& row : rows) {
        TFakeServer server([&row](SOCKET s, int) {
            ReceiveRequest(s);
            SendAll(s, row.reply);
        });
        THttpCli client;
        const TOutcome outcome = Get(client, Url(server));
        EXPECT_EQ(outcome.error, row.error) << row.name;
        // After every failure the client must be back in hsIdle.
        EXPECT_EQ(client.State(), hsIdle) << row.name;
    }
}

// A chunked body reaches the caller without its framing, and ends at its last chunk even
// when the server keeps the connection; a body cut short or framed wrongly is no document.
TEST(HttpCliFakeServerTest, ChunkedBodiesAreDecoded) {
    struct Row {
        const char* name;
        std::vector<std::string> sends; // each sent on its own, a pause between them
        bool leftOpen;
        int error;
        std::string body;
    };
    const std::string header = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The first row cuts the framing across sends: its second size is 1 and 0;ext=1, hex 10 = 16,
    // matching the 16 x's, and it ends with a trailer field. In the Content-Length row, 15 is
    // exactly the framed body, which is still decoded. A zero chunk followed by a close, without
    // the final line, still ends without error. An oversized chunk gives httperrBadChunk after its
    // three declared bytes, and a gzip coding gives httperrBadHeader with no body.
    const Row rows[] = {
        {"chunks in pieces, connection left open",
         {header + "5\r\nhel", "lo\r\n1", "0;ext=1\r\n", std::string(16, 'x') + "\r\n",
          "0\r\nX-Trailer: 1\r\n", "\r\n"},
         true,
         0,
         "hello" + std::string(16, 'x')},
        {"with the header, connection left open",
         {header + "3\r\nabc\r\n0\r\n\r\n"},
         true,
         0,
         "abc"},
        {"Content-Length of the framed bytes too",
         {"HTTP/1.1 200 OK\r\nContent-Length: 15\r\nTransfer-Encoding: chunked\r\n\r\n",
          "5\r\nhello\r\n0\r\n\r\n"},
         false,
         0,
         "hello"},
        {"closed behind the last chunk", {header + "3\r\nabc\r\n0\r\n"}, false, 0, "abc"},
        {"closed inside a chunk", {header + "a\r\nabc"}, false, httperrReplyCutShort, "abc"},
        {"closed before the last chunk",
         {header + "3\r\nabc\r\n"},
         false,
         httperrReplyCutShort,
         "abc"},
        {"chunk longer than its size",
         {header + "3\r\nabcdef\r\n0\r\n\r\n"},
         true,
         httperrBadChunk,
         "abc"},
        {"another transfer coding",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nzzz"},
         false,
         httperrBadHeader,
         ""},
    };
    for (const Row& row : rows) {
        TFakeServer server([&row](SOCKET s, int) {
            ReceiveRequest(s);
            for (const std::string& send : row.sends) {
                SendAll(s, send);
                Sleep(30);
            }
            if (row.leftOpen) ReceiveAll(s);
        });
        THttpCli client;
        TMemoryStream stream;
        // BodyStream receives the decoded bytes too, so its size and BodyCount must equal the
        // decoded length, not the framed byte count.
        client.BodyStream = &stream;
        const TOutcome outcome = Get(client, Url(server));
        EXPECT_EQ(outcome.error, row.error) << row.name;
        EXPECT_EQ(outcome.body, row.body) << row.name;
        EXPECT_EQ(stream.Size(), static_cast<int64_t>(row.body.size())) << row.name;
        EXPECT_EQ(client.BodyCount(), static_cast<int64_t>(row.body.size())) << row.name;
        // ReplyLength stays -1 for every chunked reply, even the one that also sent
        // Content-Length.
        EXPECT_EQ(client.ReplyLength(), -1) << row.name;
    }
}

TEST(HttpCliFakeServerTest, UnsupportedSchemeOfTheUrlItself) {
    THttpCli client;
    // No server is involved: a URL whose own scheme is ftp ends with httperrUnsupportedScheme and
    // ReplyStatus 404.
    const TOutcome outcome = Get(client, "ftp://127.0.0.1/file");
    EXPECT_EQ(outcome.error, httperrUnsupportedScheme);
    EXPECT_EQ(client.ReplyStatus(), 404);
}

TEST(HttpCliFakeServerTest, BodyEndsAtContentLengthWhenTheServerKeepsTheConnection) {
    TFakeServer server([](SOCKET s, int) {
        ReceiveRequest(s);
        // Five bytes follow the 4-byte body and the connection stays open, so the body must stop
        // at exactly four bytes and the request must end without waiting for a close.
        SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbodyEXTRA");
        ReceiveAll(s);
    });
    THttpCli client;
    const TOutcome outcome = Get(client, Url(server));
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.body, "body");
}

TEST(HttpCliFakeServerTest, HeaderEndIsReportedBeforeAPausedBodyArrives) {
    std::atomic<bool> bodySent{false};
    // The body follows the header after a 5 s pause. OnHeaderEnd reads bodySent, which the server
    // thread sets just before sending the body, so a false value there shows the header end was
    // reported before any body byte was sent.
    TFakeServer server([&bodySent](SOCKET s, int) {
        ReceiveRequest(s);
        SendAll(s, "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n");
        Sleep(5000);
        bodySent = true;
        SendAll(s, "body");
    });
    THttpCli client;
    bool headerEndedBeforeBody = false;
    client.OnHeaderEnd = [&](THttpCli*) { headerEndedBeforeBody = !bodySent; };
    const TOutcome outcome = Get(client, Url(server));
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.body, "body");
    EXPECT_TRUE(headerEndedBeforeBody) << "the header end waited for the body";
}

TEST(HttpCliFakeServerTest, RangeOfARedirectIsNotTheFinalReplys) {
    TFakeServer server([&](SOCKET s, int index) {
        ReceiveRequest(s);
        // The redirect carries a Content-Range that must not be taken for the range of the final
        // 206 reply, which has none, so all three range properties end empty or -1.
        if (index == 0)
            SendAll(s, "HTTP/1.0 302 Found\r\nLocation: /moved.bin\r\n"
                       "Content-Range: bytes 5000-5009/10000\r\nContent-Length: 5\r\n\r\nmoved");
        else
            SendAll(s, "HTTP/1.0 206 Partial\r\nContent-Length: 10\r\n\r\n0123456789");
    });
    THttpCli client;
    client.SetContentRangeBegin("5000");
    const TOutcome outcome = Get(client, Url(server, "/f.bin"));
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(client.ReplyStatus(), 206);
    EXPECT_EQ(client.ContentRangeBegin(), "");
    EXPECT_EQ(client.ContentRangeEnd(), "");
    EXPECT_EQ(client.ContentRangeTotal(), -1);
}

TEST(HttpCliFakeServerTest, RangeAndLoginsInTheRequest) {
    std::vector<std::string> requests(3);
    // The same 206 reply answers all three connections. Its total of 123456789012 needs 64 bits,
    // and DocumentName must be the last path segment without its query.
    TFakeServer server([&](SOCKET s, int index) {
        requests[static_cast<size_t>(index)] = ReceiveRequest(s);
        SendAll(s, "HTTP/1.0 206 Partial\r\nContent-Range: bytes 5000-5009/123456789012\r\n"
                   "Content-Length: 10\r\n\r\n0123456789");
    });
    THttpCli client;
    client.SetContentRangeBegin("5000");
    client.Username = "user";
    client.Password = "secret";
    TOutcome outcome = Get(client, Url(server, "/dir/f.bin?x=1"));
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(client.ContentRangeBegin(), "5000");
    EXPECT_EQ(client.ContentRangeEnd(), "5009");
    EXPECT_EQ(client.ContentRangeTotal(), 123456789012);
    EXPECT_EQ(client.DocumentName(), "f.bin");
    outcome = Get(client, "http://u2:p2@127.0.0.1:" + server.Port() + "/next");
    outcome = Get(client, "http://localhost:" + server.Port() + "/third");
    // The first request is compared byte for byte, header order included, with Host holding the
    // address without the port and the range begin sent as bytes=5000-.
    EXPECT_EQ(requests[0], "GET /dir/f.bin?x=1 HTTP/1.0\r\n"
                           "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                           "User-Agent: Mozilla/3.0 (compatible)\r\nHost: 127.0.0.1\r\n"
                           "Authorization: Basic dXNlcjpzZWNyZXQ=\r\nRange: bytes=5000-\r\n\r\n");
    EXPECT_EQ(requests[1].find("Range:"), std::string::npos) << "the range was asked once";
    EXPECT_NE(requests[1].find("Authorization: Basic dTI6cDI=\r\n"), std::string::npos)
        << "the URL's login replaces the properties";
    EXPECT_EQ(client.Username, "u2");
    EXPECT_EQ(requests[2].find("Authorization:"), std::string::npos)
        << "a URL's login is not sent to another host: " << requests[2];
}

TEST(HttpCliFakeServerTest, HandlersMayFreeTheClient) {
    TFakeServer server([](SOCKET s, int) {
        ReceiveRequest(s);
        SendAll(s, "HTTP/1.0 200 OK\r\nContent-Length: 300000\r\n\r\n" + std::string(300000, 'z'));
        ReceiveAll(s);
    });
    // For each place, a client made with new is freed from inside one of its own handlers, by
    // delete or by handing it to THttpCli::Release. The 300000-byte body keeps data coming, so
    // OnDocData fires while more is still arriving, and the 100 ms pump afterwards lets any
    // pending message reach the freed client.
    for (const char* where : {"OnHeaderEnd", "OnDocData", "OnRequestDone", "Release"}) {
        auto* client = new THttpCli;
        bool freed = false;
        const std::string event = where;
        auto freeIt = [&](THttpCli* sender) {
            if (event == "Release") {
                // OnDocData can fire again after Release, so the freed flag keeps the same pointer
                // from being handed over twice.
                if (!freed) THttpCli::Release(std::unique_ptr<THttpCli>(sender));
            } else {
                delete sender;
            }
            freed = true;
        };
        if (event == "OnHeaderEnd") client->OnHeaderEnd = freeIt;
        if (event == "OnDocData" || event == "Release")
            client->OnDocData = [&](THttpCli* sender, const void*, int) { freeIt(sender); };
        if (event == "OnRequestDone")
            client->OnRequestDone = [&](THttpCli* sender, THttpRequest, uint16_t) {
                freeIt(sender);
            };
        client->URL = Url(server);
        client->BeginGet();
        EXPECT_TRUE(PumpUntil([&] { return freed; })) << where;
        PumpFor(100);
    }
}

TEST(HttpCliFakeServerTest, AbortInsideDataThenRestart) {
    TFakeServer server([](SOCKET s, int) {
        ReceiveRequest(s);
        SendAll(s, "HTTP/1.0 200 OK\r\nContent-Length: 200000\r\n\r\n" + std::string(200000, 'q'));
        ReceiveAll(s);
    });
    THttpCli client;
    std::vector<int> errors;
    TOutcome second;
    // The first OnDocData aborts. OnRequestDone then receives httperrAborted, swaps in a handler
    // that does not abort, and calls BeginGet again on the same URL, whose full 200000 bytes must
    // then arrive.
    client.OnDocData = [&](THttpCli* sender, const void*, int) { sender->Abort(); };
    client.OnRequestDone = [&](THttpCli* sender, THttpRequest, uint16_t error) {
        errors.push_back(error);
        if (errors.size() == 1) {
            sender->OnDocData = [&](THttpCli*, const void*, int len) {
                // Only the length is checked, so len 'q' bytes are appended instead of copying the
                // data.
                second.body.append(static_cast<size_t>(len), 'q');
            };
            sender->BeginGet();
        } else {
            second.done = 1;
            second.error = error;
        }
    };
    client.URL = Url(server);
    client.BeginGet();
    ASSERT_TRUE(PumpUntil([&] { return second.done > 0; }));
    EXPECT_EQ(errors.front(), httperrAborted);
    EXPECT_EQ(second.error, 0);
    EXPECT_EQ(second.body.size(), 200000u);
}

// Abort inside a handler ends the request there: nothing of its step goes on.
TEST(HttpCliFakeServerTest, AbortInsideAHandlerStopsItsStep) {
    TFakeServer server([](SOCKET s, int) {
        ReceiveRequest(s);
        SendAll(s, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        ReceiveAll(s);
    });
    // Abort is called from each early event of a request in turn. The request must end with
    // httperrAborted, status 404 and the fixed reason, with no body bytes in OnDocData or
    // BodyStream, and with the client in hsIdle.
    for (const char* where : {"OnSessionConnected", "OnRequestHeaderEnd", "OnHeaderBegin",
                              "OnHeaderData", "OnHeaderEnd", "OnDocBegin"}) {
        THttpCli client;
        TMemoryStream body;
        client.BodyStream = &body;
        const std::string event = where;
        const auto abort = [](THttpCli* sender) { sender->Abort(); };
        if (event == "OnSessionConnected") client.OnSessionConnected = abort;
        if (event == "OnRequestHeaderEnd") client.OnRequestHeaderEnd = abort;
        if (event == "OnHeaderBegin") client.OnHeaderBegin = abort;
        if (event == "OnHeaderData") client.OnHeaderData = abort;
        if (event == "OnHeaderEnd") client.OnHeaderEnd = abort;
        if (event == "OnDocBegin") client.OnDocBegin = abort;
        const TOutcome outcome = Get(client, Url(server));
        EXPECT_EQ(outcome.error, httperrAborted) << where;
        EXPECT_EQ(client.ReplyStatus(), 404) << where;
        EXPECT_EQ(client.ReplyReason(), "Connection aborted on request") << where;
        EXPECT_EQ(outcome.body, "") << where;
        EXPECT_EQ(body.Size(), 0) << where;
        EXPECT_EQ(client.State(), hsIdle) << where;
    }
}

} // namespace

namespace {

TEST(HttpCliFakeServerTest, AbortDuringTheLookUp) {
    THttpCli client;
    int done = 0, error = -1;
    client.OnRequestDone = [&](THttpCli*, THttpRequest, uint16_t e) {
        ++done;
        error = e;
    };
    // The assert below checks that BeginGet on this host name leaves the client in hsLookup; a
    // second BeginGet while it is there throws EHttpException with httperrBusy.
    client.URL = "http://localhost:1/file";
    client.BeginGet();
    ASSERT_EQ(client.State(), hsLookup);
    try {
        client.BeginGet();
        ADD_FAILURE() << "a second request while one runs";
    } catch (const EHttpException& e) {
        EXPECT_STREQ(e.what(), "HTTP component is busy");
        EXPECT_EQ(e.ErrorCode, httperrBusy);
    }
    client.Abort();
    EXPECT_EQ(done, 0) << "OnRequestDone never comes from inside Abort";
    ASSERT_TRUE(PumpUntil([&] { return done > 0; }));
    // The extra 300 ms gives a late second OnRequestDone time to arrive before done is checked to
    // be exactly 1.
    PumpFor(300);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(error, httperrAborted);
    EXPECT_EQ(client.ReplyStatus(), 404);
    EXPECT_EQ(client.ReplyReason(), "Connection aborted on request");
}

TEST(HttpCliFakeServerTest, PostSendsItsBody) {
    std::string request;
    TFakeServer server([&](SOCKET s, int) {
        // The server reads the request head and then 20000 more bytes, so the posted body must
        // follow the blank line in full and unchanged.
        request = ReceiveRequest(s);
        request += ReceiveAll(s, 20000 - 0);
    });
    THttpCli client;
    TMemoryStream post;
    const std::string body(20000, 'p');
    post.WriteBuffer(body.data(), int64_t(body.size()));
    // The stream is rewound after writing, so the client reads the post body from its start.
    post.SetPosition(0);
    client.PostStream = &post;
    int done = 0;
    client.OnRequestDone = [&](THttpCli*, THttpRequest kind, uint16_t) {
        EXPECT_EQ(kind, rqPost);
        ++done;
    };
    client.URL = Url(server, "/form");
    client.BeginPost();
    ASSERT_TRUE(PumpUntil([&] { return done > 0; }));
    EXPECT_EQ(request.rfind("POST /form HTTP/1.0\r\n", 0), 0u);
    EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos);
    EXPECT_NE(request.find("Content-Length: 20000\r\n"), std::string::npos);
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), body);
    EXPECT_EQ(client.PostCount(), 20000);
}

// Clients that come and go hold no receive block of their own: freed one by one, such
// blocks left the heap keeping their pages once what stays took their place between them.
TEST(HttpCliFakeServerTest, ClientsShareOneReceiveBlock) {
    // The heap growth reported for eight more clients must stay below the size of one
    // HttpReceiveBlock.
    EXPECT_LT(HeapBytesOfMore<THttpCli>(8), size_t(HttpReceiveBlock));
}

} // namespace
