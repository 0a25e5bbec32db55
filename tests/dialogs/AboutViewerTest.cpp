// The about box (Enter and Esc close it) and the text viewer (a file shown as text, Esc
// closes it and it is freed).
#include "engine/EngineLoop.h"
#include "engine/FileStore.h"
#include "gui/Screen.h"
#include "shell/AboutBox.h"
#include "shell/DownloadDialogs.h"
#include "shell/Viewer.h"
#include "tests/dialogs/PostedKeys.h"
#include "tests/support/NginxTestEnv.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <psapi.h>

#include <algorithm>
#include <random>

namespace {

// The process's private bytes (its commit charge).
size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

// Every line break the rich edit may read ("\r\n", "\r", "\n") as one "\n".
std::string OneBreakKind(std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += text[i] == '\r' ? '\n' : text[i];
    }
    return out;
}

class AboutViewerTest : public ::testing::Test {
  protected:
    TNginxTestEnv Env{"bdm-about-"};
    TDownloadDialogs Dialogs;
};

TEST_F(AboutViewerTest, EnterOrEscClosesTheAboutBox) {
    for (WORD key : {VK_RETURN, VK_ESCAPE}) {
        bool seen = false;
        EngineLoop()->Post([&] {
            PumpUntil([&] { return Dialogs.AboutBox() && Dialogs.AboutBox()->Visible(); });
            TForm_AboutBox& about = *Dialogs.AboutBox();
            seen = true;
            EXPECT_EQ(about.ProductName->Caption(), "Brio Downloader 1.4");
            EXPECT_TRUE(about.OKButton->Default());
            // The program's icon at the top left, the picture at the top right, and no
            // text running into the picture.
            EXPECT_NE(about.ProgramIcon->Icon().Handle(), nullptr);
            EXPECT_EQ(about.Picture->Bitmap().Width(), 48);
            EXPECT_EQ(about.Picture->Bitmap().Height(), 48);
            for (TLabel* label : {about.ProductName, about.Version})
                EXPECT_LE(label->Left() + label->Width(), about.Picture->Left())
                    << label->Caption();
            for (TLabel* label : {about.Copyright, about.WebAddress, about.Comments}) {
                EXPECT_GE(label->Top(), about.Picture->Top() + about.Picture->Height())
                    << label->Caption();
                EXPECT_LE(label->Top() + label->Height(), about.OKButton->Top());
            }
            HoldForScreenshot();
            SetForegroundWindow(about.Handle());
            PressKey(key);
        });
        Dialogs.ShowAbout();
        EXPECT_TRUE(seen);
        EXPECT_FALSE(Dialogs.AboutBox()->Visible());
    }
}

TEST_F(AboutViewerTest, TheViewerShowsTheFileAsTextAndIsFreedWhenClosed) {
    const int forms = Screen.FormCount();
    const std::string file = Env.Folder + "notes.txt";
    ASSERT_TRUE(Files().Write(file, std::string("first line\r\nsecond\0line", 23)));
    ASSERT_TRUE(Dialogs.ViewFile(file, 0xE0FFFF));
    ASSERT_EQ(Dialogs.Viewers().size(), 1u);
    TForm_Viewer& viewer = *Dialogs.Viewers().front();
    EXPECT_TRUE(viewer.Visible());
    EXPECT_EQ(viewer.Caption(), "notes.txt");
    EXPECT_EQ(viewer.RichEdit1->Text(), "first line\r\nsecond line");
    EXPECT_TRUE(GetWindowLongPtrA(viewer.RichEdit1->Handle(), GWL_STYLE) & ES_READONLY)
        << "a downloaded file is only looked at";
    EXPECT_FALSE(Dialogs.ViewFile(Env.Folder + "missing.txt", 0));
    // A download that starts like RTF is shown as the text it is.
    const std::string rtf = "{\\rtf1\\ansi {\\b bold} \\par plain}";
    ASSERT_TRUE(Files().Write(Env.Folder + "page.rtf", rtf));
    ASSERT_TRUE(Dialogs.ViewFile(Env.Folder + "page.rtf", 0xE0FFFF));
    ASSERT_EQ(Dialogs.Viewers().size(), 2u);
    EXPECT_EQ(Dialogs.Viewers().back()->RichEdit1->Text(), rtf);
    Dialogs.Viewers().back()->Close();
    // Its title bar is painted: the display's black shows where a frame was left out.
    PumpFor(300);
    RECT bounds;
    GetWindowRect(viewer.Handle(), &bounds);
    HDC screen = GetDC(nullptr);
    const COLORREF title = GetPixel(screen, (bounds.left + bounds.right) / 2,
                                    bounds.top + GetSystemMetrics(SM_CYFRAME) + 4);
    ReleaseDC(nullptr, screen);
    EXPECT_NE(title, RGB(0, 0, 0));
    HoldForScreenshot();
    SetForegroundWindow(viewer.Handle());
    viewer.RichEdit1->SetFocus();
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(
        PumpUntil([&] { return Dialogs.Viewers().empty() && Screen.FormCount() == forms; }));
}

TEST_F(AboutViewerTest, ALargeBinaryFileOpensAtOnceShowingItsBeginningAsCut) {
    std::string bytes(7600 * 1024, '\0');
    std::mt19937 random(39);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    const std::string file = Env.Folder + "setup.bin";
    ASSERT_TRUE(Files().Write(file, bytes));
    const size_t before = PrivateBytes();
    ASSERT_GT(before, 0u);
    const ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(Dialogs.ViewFile(file, 0xE0FFFF));
    ASSERT_EQ(Dialogs.Viewers().size(), 1u);
    TForm_Viewer& viewer = *Dialogs.Viewers().front();
    EXPECT_TRUE(viewer.Visible());
    UpdateWindow(viewer.Handle());
    PumpFor(50);
    EXPECT_LT(GetTickCount64() - start, 10000u) << "the program stays usable";
    const size_t shown = TForm_Viewer::MaxViewedBytes;
    // The edit keeps a few hundred bytes per character of binary data.
    EXPECT_LT(PrivateBytes() - before, 2000 * shown);
    std::string expected = bytes.substr(0, shown);
    std::replace(expected.begin(), expected.end(), '\0', ' ');
    expected += "\n" + TForm_Viewer::CutLine();
    const std::string text = OneBreakKind(viewer.RichEdit1->Text());
    EXPECT_TRUE(text == OneBreakKind(expected))
        << "shown " << text.size() << " of " << expected.size() << " characters, ends with "
        << text.substr(text.size() - std::min<size_t>(text.size(), 60));
    HoldForScreenshot();
    viewer.Close();
    EXPECT_TRUE(PumpUntil([&] { return Dialogs.Viewers().empty(); }));
}

} // namespace
