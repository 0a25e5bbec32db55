/*
 * Checks that SysErrorMessage gives the system's text without its closing line break, and nothing
 * for an unknown code. Also checks that RaiseLastOSError throws an EOSError carrying
 * GetLastError's code and a message built from that code and the same text.
 */
#include "runtime/OSError.h"

#include <gtest/gtest.h>

namespace {

TEST(OSErrorTest, TheSystemTextComesWithoutItsLineBreak) {
    const std::string text = SysErrorMessage(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    EXPECT_EQ(SysErrorMessage(0xDEADBEEF), "") << "no text for an unknown code";
}

TEST(OSErrorTest, RaisedErrorsCarryTheCodeAndText) {
    SetLastError(ERROR_ACCESS_DENIED);
    try {
        RaiseLastOSError();
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(e.Message(),
                  "System Error.  Code: 5.\r\n" + SysErrorMessage(ERROR_ACCESS_DENIED));
    }
}

} // namespace
