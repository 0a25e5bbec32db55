/*
 * Cuts the received stream into lines while line mode is on, LineEnd is not empty and SocksState()
 * is 0. Each read from the base socket goes into rcvd_, and DeliverLines then calls the base
 * TriggerDataAvailable once or more per line. During those calls RcvdCount and DoRecv are limited
 * to lineLength_, the part of that line not yet read. When not cutting, held bytes are read first
 * and then the base socket. After each handler call the AliveToken is checked, because a handler
 * may free the socket.
 */
#include "transport/LineWSocket.h"

#include <algorithm>

void TCustomLineWSocket::SetLineMode(bool Value) {
    if (Value == lineMode_) return;
    lineMode_ = Value;
    // Delivery runs later, from the message loop through HandleMessage, not inside this call.
    if (!rcvd_.Empty() || lineLength_ > 0) PostMessageA(Handle(), WM_TRIGGER_DATA_AVAILABLE, 0, 0);
}

bool TCustomLineWSocket::LinesOn() const {
    return lineMode_ && !LineEnd.empty();
}

bool TCustomLineWSocket::Cutting() const {
    return LinesOn() && SocksState() == 0;
}

bool TCustomLineWSocket::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TRIGGER_DATA_AVAILABLE)
        return TCustomSocksWSocket::HandleMessage(message, wParam, lParam);
    DeliverAfterSwitch();
    return true;
}

void TCustomLineWSocket::DeliverAfterSwitch() {
    if (rcvd_.Empty()) return;
    if (Cutting()) {
        DeliverLines(0);
        return;
    }
    DeliverHeld();
}

bool TCustomLineWSocket::TriggerDataAvailable(uint16_t Error) {
    if (!Cutting()) return TCustomSocksWSocket::TriggerDataAvailable(Error);
    int waiting = TCustomSocksWSocket::RcvdCount();
    if (waiting < 0) return true;
    // With no count reported, a read of up to 255 bytes is still tried.
    if (waiting == 0) waiting = 255;
    std::string chunk(static_cast<size_t>(waiting), '\0');
    const int got = TCustomSocksWSocket::DoRecv(chunk.data(), waiting, 0);
    if (got <= 0) return true;
    chunk.resize(static_cast<size_t>(got));

    std::string echo;
    const size_t kept = rcvd_.Append(chunk, LineEdit, LineEcho, echo, LineEnd);
    const auto alive = AliveToken();
    if (!echo.empty() && State() == wsConnected) {
        SendStr(echo);
        // Stops if the socket was freed during the send.
        if (!*alive) return true;
    }
    // A line end may have begun in the bytes held before.
    if (!DeliverLines(kept > LineEnd.size() ? kept - LineEnd.size() : 0)) return true;

    // Checked after delivery. The handler may set clearData to false to keep the held bytes.
    if (LineLimit > 0 && rcvd_.Size() > static_cast<size_t>(LineLimit)) {
        bool clearData = true;
        TriggerLineLimitExceeded(static_cast<int>(rcvd_.Size()), clearData);
        if (!*alive) return true;
        if (clearData) rcvd_.Clear();
    }
    return true;
}

bool TCustomLineWSocket::DeliverLines(size_t from) {
    const auto alive = AliveToken();
    while (Cutting()) {
        const size_t length = rcvd_.LineLength(LineEnd, from);
        if (length == TLineBuffer::NotFound) return true;
        lineLength_ = length;
        // A handler that takes nothing would be offered the same line for ever.
        while (lineMode_ && lineLength_ > 0) {
            const size_t before = lineLength_;
            const bool handled = TCustomSocksWSocket::TriggerDataAvailable(0);
            if (!*alive) return false;
            // Stops when the handler reports it did not handle the data or read nothing of the
            // line.
            if (!handled || lineLength_ == before) break;
        }
        // Switched off inside the handler, the rest of the line stays for plain reads.
        if (lineMode_) rcvd_.Drop(lineLength_);
        lineLength_ = 0;
        // The delivered line is gone from the front, so the next search starts at 0.
        from = 0;
    }
    return true;
}

bool TCustomLineWSocket::DeliverHeld() {
    const auto alive = AliveToken();
    while (!rcvd_.Empty()) {
        const size_t before = rcvd_.Size();
        const bool handled = TCustomSocksWSocket::TriggerDataAvailable(0);
        if (!*alive) return false;
        // Ends when the handler declines or takes nothing; the bytes then stay held.
        if (!handled || rcvd_.Size() == before) return true;
    }
    return true;
}

void TCustomLineWSocket::TriggerSessionClosed(uint16_t Error) {
    // The last line may lack its end.
    if (lineMode_ && !rcvd_.Empty()) {
        const auto alive = AliveToken();
        // All held bytes become the last line, whether or not they end with LineEnd. If a handler
        // frees the socket, the base close trigger is not called.
        lineLength_ = rcvd_.Size();
        while (lineLength_ > 0) {
            const size_t before = lineLength_;
            const bool handled = TCustomSocksWSocket::TriggerDataAvailable(0);
            if (!*alive) return;
            if (!handled || lineLength_ == before) break;
        }
    }
    rcvd_.Clear();
    lineLength_ = 0;
    TCustomSocksWSocket::TriggerSessionClosed(Error);
}

int TCustomLineWSocket::RcvdCount() {
    // Between lines lineLength_ is 0, so no bytes are reported even when some are held.
    if (LinesOn()) return static_cast<int>(lineLength_);
    if (!rcvd_.Empty()) return static_cast<int>(rcvd_.Size());
    return TCustomSocksWSocket::RcvdCount();
}

int TCustomLineWSocket::DoRecv(void* Buffer, int BufferSize, int Flags) {
    if (BufferSize <= 0) return TCustomSocksWSocket::DoRecv(Buffer, BufferSize, Flags);
    auto* bytes = static_cast<char*>(Buffer);
    if (LinesOn()) {
        const size_t taken =
            rcvd_.Take(bytes, std::min(lineLength_, static_cast<size_t>(BufferSize)));
        lineLength_ -= taken;
        // Set when the caller's buffer was filled.
        rcvdFlag_ = static_cast<int>(taken) >= BufferSize;
        return static_cast<int>(taken);
    }
    if (rcvd_.Empty()) return TCustomSocksWSocket::DoRecv(Buffer, BufferSize, Flags);
    const size_t taken = rcvd_.Take(bytes, static_cast<size_t>(BufferSize));
    rcvdFlag_ = static_cast<int>(taken) >= BufferSize;
    return static_cast<int>(taken);
}

void TCustomLineWSocket::TriggerLineLimitExceeded(int RcvdLength, bool& ClearData) {
    if (OnLineLimitExceeded) OnLineLimitExceeded(this, RcvdLength, ClearData);
}
