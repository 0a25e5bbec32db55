// The clipboard monitor under Wine with the real clipboard, copied to by a second process.
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RegistryBackend.h"
#include "gui/Clipboard.h"
#include "shell/MonitorClipboard.h"
#include "tests/support/Peer.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(ClipboardMonitorWine, AUrlCopiedByAnotherProgramIsAddedOnce) {
    auto old = SetRegistryBackend(std::make_unique<TMemoryRegistry>());
    WriteString(OptionsSection, "Extensions", "exe zip");
    // Unique per run: the display's clipboard may still hold the last run's text.
    const std::string url =
        "http://127.0.0.1/pub/copied" + std::to_string(GetTickCount64()) + ".zip";
    std::vector<std::string> added;
    int reads = 0;
    {
        TMonitorClipboard monitor(
            [&](size_t MaxLength) {
                ++reads;
                return Clipboard().TryAsText(MaxLength);
            },
            [&](const std::string& Url) { added.push_back(Url); });
        monitor.Enable();
        // Two more looks at the clipboard: at least one whole tick after what came before,
        // however late a loaded machine delivers its timer.
        auto twoTicks = [&] {
            const int from = reads;
            return PumpUntil([&] { return reads >= from + 2; }, 30000);
        };

        ASSERT_EQ(RunPeer("settext " + url).exitCode, 0u);
        const ULONGLONG copied = GetTickCount64();
        EXPECT_TRUE(PumpUntil([&] { return !added.empty(); }, 10000));
        // Measured, not asserted: one poll interval on an idle machine.
        RecordProperty("taken_after_ms", static_cast<int>(GetTickCount64() - copied));

        ASSERT_EQ(RunPeer("settext " + url).exitCode, 0u);
        ASSERT_TRUE(twoTicks());
        // Held open by the other program, the clipboard cannot be read for a tick or two.
        const TPeerResult held = RunPeer("holdclipboard 1500");
        EXPECT_EQ(held.output, "held\n");
        ASSERT_TRUE(twoTicks());
        EXPECT_EQ(added, std::vector<std::string>{url}) << "the same text is taken once";

        ASSERT_EQ(RunPeer("settext http://127.0.0.1/pub/page.html").exitCode, 0u);
        ASSERT_TRUE(twoTicks());
        EXPECT_EQ(monitor.LastText(), "http://127.0.0.1/pub/page.html");
        EXPECT_EQ(added, std::vector<std::string>{url}) << "an extension not in the list";
    }
    SetRegistryBackend(std::move(old));
}

TEST(ClipboardMonitorWine, ALongTextIsReadOnlyAsFarAsAsked) {
    const std::string text = "http://127.0.0.1/pub/a.zip" + std::string(256 * 1024, ' ') + "x";
    ASSERT_TRUE(Clipboard().SetAsText(text));
    const std::optional<std::string> start = Clipboard().TryAsText(100);
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(*start, text.substr(0, 100));
    EXPECT_EQ(Clipboard().TryAsText(), text);
    EXPECT_EQ(Clipboard().TryAsText(text.size() + 10), text);
}

} // namespace
