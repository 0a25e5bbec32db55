#pragma once
// Errors of the tree control: EVirtualTreeError with its codes (the help context), and the
// assertion failure that stops a misused tree operation, naming the unit and the line.
#include "runtime/Exception.h"

#include <string>

class EVirtualTreeError : public Exception {
  public:
    EVirtualTreeError(const std::string& Message, int HelpContext)
        : Exception(Message), HelpContext(HelpContext) {}
    const int HelpContext;
};

// Error codes and their texts.
constexpr int hcTFEditLinkIsNil = 2000;
constexpr int hcTFWrongMoveError = 2001;
constexpr int hcTFWrongStreamFormat = 2002;
constexpr int hcTFWrongStreamVersion = 2003;
constexpr int hcTFStreamTooSmall = 2004;
constexpr int hcTFCorruptStream1 = 2005;
constexpr int hcTFCorruptStream2 = 2006;
constexpr int hcTFClipboardFailed = 2007;
constexpr int hcTFCannotSetUserData = 2008;

extern const char* const SEditLinkIsNil;
extern const char* const SWrongMoveError;
extern const char* const SWrongStreamFormat;
extern const char* const SWrongStreamVersion;
extern const char* const SStreamTooSmall;
extern const char* const SCorruptStream1;
extern const char* const SCorruptStream2;
extern const char* const SClipboardFailed;
extern const char* const SCannotSetUserData;

[[noreturn]] void RaiseTreeError(const std::string& Message, int HelpContext);

// A failed assertion: "<message> (VirtualTrees, line <n>)".
class EAssertionFailed : public Exception {
  public:
    using Exception::Exception;
};

[[noreturn]] void AssertionFailed(const char* Message, int Line);

#define VT_ASSERT(Condition, Message)                                                              \
    do {                                                                                           \
        if (!(Condition)) AssertionFailed(Message, __LINE__);                                      \
    } while (false)
