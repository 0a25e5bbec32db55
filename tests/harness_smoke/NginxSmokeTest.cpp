// The harness's nginx on loopback, reached with a few lines of plain Winsock under Wine.
#include "runtime/WinApi.h"
#include "tests/support/ServerEnv.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Sends an HTTP/1.0 request, after which the server closes the connection, so reading until recv
// stops collects the whole reply, headers included. An empty string means the connection failed.
std::string Get(int port, const std::string& path) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    addr.sin_addr.s_addr = inet_addr("127.0.0.1");
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        closesocket(s);
        return {};
    }
    // The Host header names the loopback address the request was sent to.
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    send(s, request.data(), static_cast<int>(request.size()), 0);
    std::string reply;
    char buffer[65536];
    // The loop ends when recv returns 0 on an orderly close, or a negative value on an error.
    for (int n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, n);
    closesocket(s);
    return reply;
}

TEST(NginxSmokeTest, ServesAFileByteForByte) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    const std::string root = ServerEnv("BDM_NGINX_ROOT");
    ASSERT_FALSE(root.empty()) << "run through the server harness";

    std::string content;
    // 300000 bytes from a fixed arithmetic pattern rather than plain text, larger than the 64 KiB
    // read buffer, so the reply arrives over several recv calls.
    for (unsigned i = 0; i < 300000; ++i) content += static_cast<char>((i * 7919u) >> 3);
    // Binary mode keeps the stream from translating line breaks, so the file holds exactly these
    // bytes.
    std::ofstream(root + "\\smoke.bin", std::ios::binary) << content;

    const std::string reply = Get(std::stoi(ServerEnv("BDM_NGINX_PORT")), "/smoke.bin");
    const auto bodyAt = reply.find("\r\n\r\n");
    ASSERT_NE(bodyAt, std::string::npos);
    // The server answers with HTTP/1.1 in its status line even though the request used 1.0.
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 200");
    // Comparing with == inside EXPECT_TRUE avoids printing 300000 bytes of body when the test
    // fails.
    EXPECT_TRUE(reply.substr(bodyAt + 4) == content);
    WSACleanup();
}

} // namespace
