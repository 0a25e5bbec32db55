#pragma once
// The socket layer's exception and the texts that need no Winsock: dotted-address and
// port-number rules and the English texts of the Winsock error codes. Portable.
#include "runtime/Exception.h"

#include <optional>
#include <string>
#include <string_view>

class ESocketException : public Exception {
  public:
    using Exception::Exception;
};

// Four dot-separated groups of digits, each at most 255, with blanks allowed around them.
bool WSocketIsDottedIP(std::string_view text);

// A port text that starts with a digit is a number: the run of digits is read and anything
// after it ignored; nullopt means the text names a service to look up.
std::optional<int> WSocketPortNumber(std::string_view port);

// "No Error", the text of a known code, or "Not a WinSock error".
std::string SocketErrorText(int code);
