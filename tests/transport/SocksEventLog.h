#pragma once
// The SOCKS and session events of a socket, written down in order as texts, for the tests of
// the SOCKS layer.
#include "transport/WSocket.h"

#include <string>
#include <vector>

struct TSocksEventLog {
    std::vector<std::string> events;

    void AttachSocksEvents(TWSocket& socket) {
        socket.OnSocksConnected = [this](TCustomWSocket*, uint16_t error) {
            events.push_back("socks connected " + std::to_string(error));
        };
        socket.OnSocksAuthState = [this](TCustomWSocket*, TSocksAuthState state) {
            events.push_back("auth " + std::to_string(state));
        };
        socket.OnSocksError = [this](TCustomWSocket*, int error, const std::string& message) {
            events.push_back("socks error " + std::to_string(error) + " " + message);
        };
        socket.OnSessionConnected = [this](TCustomWSocket*, uint16_t error) {
            events.push_back("connected " + std::to_string(error));
        };
        socket.OnSessionClosed = [this](TCustomWSocket*, uint16_t error) {
            events.push_back("closed " + std::to_string(error));
        };
    }
};
