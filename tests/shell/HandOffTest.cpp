// The text of a hand-off between two starts of the program, and which texts are downloads.
#include "shell/HandOff.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One call to TakeHandOffText per case: DwData and the bytes are passed as given, Size is how many
// bytes the sender claims, and an empty Expected means the text is refused.
struct TTextCase {
    const char* Name;
    uintptr_t DwData;
    std::string Buffer;
    size_t Size;
    std::optional<std::string> Expected;
};

TEST(HandOffText, TakesAtMostTheGivenBytesUpToTheirNul) {
    // One byte over the limit. big.substr(1) is exactly MaxHandOffText bytes with no NUL and is
    // taken whole, while big itself must be refused.
    const std::string big(MaxHandOffText + 1, 'a');
    const TTextCase cases[] = {
        {"text with its NUL", 0, std::string("http://h/f", 11), 11, "http://h/f"},
        {"empty argument is one NUL", 0, std::string(1, '\0'), 1, ""},
        {"no NUL inside the size: only the size is read", 0, "http://h/fXXXX", 10, "http://h/f"},
        {"text after the first NUL is dropped", 0, std::string("ab\0cd", 5), 5, "ab"},
        {"zero size", 0, "abc", 0, ""},
        {"another program's dwData", 7, std::string("abc", 4), 4, std::nullopt},
        {"longest text taken", 0, big.substr(1), MaxHandOffText, big.substr(1)},
        {"longer text refused", 0, big, big.size(), std::nullopt},
    };
    for (const TTextCase& c : cases) {
        // A copy exactly as long as the sender says, so reading past it shows under ASan.
        const std::string buffer = c.Buffer.substr(0, c.Size);
        // At least one byte is allocated, so the zero-size case still passes a real pointer while
        // copying nothing.
        auto* copy = new char[c.Size ? c.Size : 1];
        buffer.copy(copy, c.Size);
        EXPECT_EQ(TakeHandOffText(c.DwData, copy, c.Size), c.Expected) << c.Name;
        delete[] copy;
    }
    // A null buffer is refused even when a non-zero size is claimed.
    EXPECT_EQ(TakeHandOffText(0, nullptr, 5), std::nullopt);
}

TEST(HandOffText, OnlyHttpAndFtpUrlsAreDownloads) {
    const struct {
        const char* Text;
        bool Download;
    } cases[] = {
        {"http://127.0.0.1/file.zip", true},
        {"ftp://127.0.0.1/pub/file.zip", true},
        {"http://127.0.0.1/a file?x=1&y=2", true},
        {"", false},
        {"/uninstall", false},
        {"https://127.0.0.1/file.zip", false},
        {"mailto:someone@example.com", false},
        {"C:\\Download\\file.zip", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDownloadUrl(c.Text), c.Download) << c.Text;
}

} // namespace
