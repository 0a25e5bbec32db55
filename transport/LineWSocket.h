#pragma once
// The socket that can cut what it receives into lines: with LineMode on, the bytes are held
// until LineEnd comes and each line, end included, is offered by one OnDataAvailable whose
// Receive takes it from the held bytes. Off, the data passes straight through (after what
// is still held). Same thread rules as the socket.
#include "transport/LineBuffer.h"
#include "transport/SocksWSocket.h"

#include <cstddef>
#include <functional>
#include <string>

using TLineLimitExceeded =
    std::function<void(TCustomWSocket* Sender, int RcvdLength, bool& ClearData)>;

class TCustomLineWSocket : public TCustomSocksWSocket {
  public:
    using TCustomSocksWSocket::TCustomSocksWSocket;

    bool LineMode() const { return lineMode_; }
    // Switching delivers what is held, from the message loop.
    virtual void SetLineMode(bool Value);
    std::string LineEnd = "\r\n";
    // Held bytes above this without a line end go to OnLineLimitExceeded; 0 means no limit.
    int LineLimit = 65536;
    bool LineEcho = false; // send received bytes back, as a terminal server does
    bool LineEdit = false; // backspace and tab edit the held line

    TLineLimitExceeded OnLineLimitExceeded;

    int RcvdCount() override;

  protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool TriggerDataAvailable(uint16_t Error) override;
    void TriggerSessionClosed(uint16_t Error) override;
    int DoRecv(void* Buffer, int BufferSize, int Flags) override;
    virtual void TriggerLineLimitExceeded(int RcvdLength, bool& ClearData);

  private:
    bool LinesOn() const;
    bool Cutting() const;
    // Offers each held line from the one whose end starts at or after from; false when a
    // handler freed the socket.
    bool DeliverLines(size_t from);
    // Offers the held bytes as they are until nobody takes any; false as above.
    bool DeliverHeld();
    void DeliverAfterSwitch();

    TLineBuffer rcvd_;
    bool lineMode_ = false;
    size_t lineLength_ = 0; // bytes of the current line still to deliver
};
