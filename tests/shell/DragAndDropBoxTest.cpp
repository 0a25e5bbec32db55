// The drop box under Wine: its shape from its picture, its window styles, and URLs dropped on
// it through a data object as OLE hands them over, added to a coordinator of scripted
// downloads.
#include "shell/DragAndDropBox.h"
#include "gui/DataFormats.h"
#include "gui/DataObject.h"
#include "gui/Menus.h"
#include "gui/OleSession.h"
#include "gui/Prompt.h"
#include "shell/WindowRegion.h"
#include "shell/components/DropURLTarget.h"
#include "tests/shell/ScriptedDownloadsFixture.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class DragAndDropBoxTest : public ScriptedDownloadsFixture {
  protected:
    // The base fixture is set up first, then the scripted prompt is swapped in so any message box
    // is recorded in Answers instead of shown. The box is placed at 300,200 as a BoxSize square,
    // and the pump lets it show before a test runs.
    void SetUp() override {
        ScriptedDownloadsFixture::SetUp();
        OldPrompt = SetPrompt(&Answers);
        DownloadSystem = &StartSystem();
        Box = std::make_unique<TForm_DragAndDropBox>(nullptr, nullptr);
        Box->SetBounds(300, 200, TForm_DragAndDropBox::BoxSize, TForm_DragAndDropBox::BoxSize);
        Box->Show();
        PumpFor(50);
    }
    void TearDown() override {
        // Teardown runs in reverse order: the box is destroyed before the download system pointer
        // is cleared and the old prompt comes back, and the base fixture is torn down last.
        Box.reset();
        DownloadSystem = nullptr;
        SetPrompt(OldPrompt);
        ScriptedDownloadsFixture::TearDown();
    }
    // Enter and drop as OLE calls them, over the middle of the box.
    void Drop(const std::string& Url) {
        // The URL is stored under the registered UniformResourceLocator format as an HGLOBAL, and
        // SetData gets TRUE so the data object takes over the medium.
        auto data = MakeCom<TDataObject>();
        FORMATETC format = MakeFormatEtc(RegisteredClipboardFormat("UniformResourceLocator"));
        STGMEDIUM medium{};
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = GlobalFromText(Url);
        ASSERT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
        // OLE hands drop points over in screen coordinates, so the client point 22,22 is converted
        // to the screen and put into a POINTL.
        const POINT screen = Box->ClientToScreen({22, 22});
        const POINTL at{screen.x, screen.y};
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
        Box->DropURLTarget1->DragEnter(data.Get(), 0, at, &effect);
        // DragEnter may change the effect in place, so Drop is given the full allowed set again.
        effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
        Box->DropURLTarget1->Drop(data.Get(), 0, at, &effect);
        // Running the services loop lets the work the drop started finish before the test reads
        // the downloads or the prompts.
        Services->Loop->Run();
    }
    // Returns the URLs of the coordinator's downloads in list order, so tests can compare both
    // what was added and its order.
    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (const TLocalDownloadinfo* info : System->Downloads.FItems)
            urls.push_back(info->Url->FUrl);
        return urls;
    }

    // Members are built before SetUp and destroyed after TearDown, so the OLE session spans the
    // whole test, box included.
    TOleSession Ole;
    TScriptedPrompt Answers;
    // Held by pointer so a test can destroy the box and build another with different arguments.
    std::unique_ptr<TForm_DragAndDropBox> Box;

  private:
    TPromptService* OldPrompt = nullptr;
};

TEST_F(DragAndDropBoxTest, ItsRegionIsThePicturesPixelsThatAreNotTheKeyColour) {
    // GetWindowRgn copies into an existing region, so an empty one is made first.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(Box->Handle(), region), ERROR);
    TBitmap& picture = Box->Picture();
    int opaque = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        const uint32_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            // Only the low 24 bits (RGB) are compared with the key colour; the top byte of each
            // pixel is ignored.
            const bool shown = (row[x] & 0xFFFFFF) != RegionKeyColor;
            opaque += shown;
            EXPECT_EQ(PtInRegion(region, x, y) != 0, shown) << x << "," << y;
        }
    }
    DeleteObject(region);
    EXPECT_GT(opaque, 0);
    // If every pixel were shown the window would be a plain rectangle, and this check fails.
    EXPECT_LT(opaque, picture.Width() * picture.Height()) << "the corners are cut away";
    HoldForScreenshot();
}

TEST_F(DragAndDropBoxTest, AToolWindowOnTopAndSeeThrough) {
    const LONG_PTR ex = GetWindowLongPtrA(Box->Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW) << "no taskbar button";
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(Box->Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, TForm_DragAndDropBox::Opacity);
    EXPECT_EQ(Box->Width(), TForm_DragAndDropBox::BoxSize);
    EXPECT_EQ(Box->Height(), TForm_DragAndDropBox::BoxSize);
}

TEST_F(DragAndDropBoxTest, WithoutAStoredPlaceItOpensInTheWorkAreasBottomRightCorner) {
    // This box gets no SetBounds, so it opens wherever it places itself.
    TForm_DragAndDropBox fresh(nullptr, nullptr);
    fresh.Show();
    PumpFor(50);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // A left edge past the work area's horizontal midpoint, and a top past its vertical one, put
    // the box in the bottom right quarter.
    EXPECT_GT(fresh.Left(), (work.left + work.right) / 2) << "not over the File menu at (0,0)";
    EXPECT_GT(fresh.Top(), (work.top + work.bottom) / 2);
    EXPECT_LE(fresh.Left() + fresh.Width(), work.right) << "wholly on the screen";
    EXPECT_LE(fresh.Top() + fresh.Height(), work.bottom);
}

TEST_F(DragAndDropBoxTest, ARightClickOnThePictureShowsTheTrayMenu) {
    TPopupMenu tray(nullptr);
    int shown = 0;
    tray.OnPopup = [&](TComponent*) { ++shown; };
    // The old box is destroyed first, so only the new one, built with the tray menu, gets the
    // clicks.
    Box.reset();
    Box = std::make_unique<TForm_DragAndDropBox>(nullptr, &tray);
    Box->Show();
    // The picture is the window's caption (it drags the box): the click is a non-client one.
    const POINT middle = Box->ClientToScreen({22, 22});
    EXPECT_EQ(SendMessageA(Box->Handle(), WM_NCHITTEST, 0, MAKELPARAM(middle.x, middle.y)),
              HTCAPTION);
    // SendMessage returns only after the popup menu's loop ends, so closing is arranged before the
    // click.
    CloseMenuSoon();
    SendMessageA(Box->Handle(), WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(middle.x, middle.y));
    EXPECT_EQ(shown, 1);
    Box.reset();
}

TEST_F(DragAndDropBoxTest, DraggedNearAnEdgeItSnapsAndNeverLeavesTheScreen) {
    const int size = TForm_DragAndDropBox::BoxSize;
    struct TRow {
        const char* Name;
        int Left, Top;
        int SnappedLeft, SnappedTop;
    };
    // For example, left 4 is pulled to 0, top -3 to 0, and -100 is clamped to 0, while 200,300 is
    // too far from any edge and stays.
    const TRow rows[] = {
        {"four pixels from the left edge", 4, 300, 0, 300},
        {"three pixels over the top edge", 200, -3, 200, 0},
        {"far off the left", -100, 300, 0, 300},
        {"in the middle it stays", 200, 300, 200, 300},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        RECT moving{row.Left, row.Top, row.Left + size, row.Top + size};
        // WM_MOVING is sent synchronously and the box edits the rectangle in place. The width
        // check shows that snapping moves the box and does not resize it.
        SendMessageA(Box->Handle(), WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&moving));
        EXPECT_EQ(moving.left, row.SnappedLeft);
        EXPECT_EQ(moving.top, row.SnappedTop);
        EXPECT_EQ(moving.right - moving.left, size);
    }
}

TEST_F(DragAndDropBoxTest, DroppedUrlsOfFilesBecomeDownloads) {
    Drop("http://127.0.0.1:8080/pub/dropped.zip");
    Drop("ftp://127.0.0.1/pub/file.iso");
    EXPECT_EQ(Urls(), (std::vector<std::string>{"http://127.0.0.1:8080/pub/dropped.zip",
                                                "ftp://127.0.0.1/pub/file.iso"}));
    // Accepted URLs are added silently, with no prompt.
    EXPECT_TRUE(Answers.Asked.empty());
}

TEST_F(DragAndDropBoxTest, AnUnsupportedUrlIsRefusedWithAMessage) {
    // A URL ending in a slash, an https URL and plain text are each refused.
    for (const char* url : {"ftp://127.0.0.1/pub/", "https://127.0.0.1/a.zip", "hello"}) {
        SCOPED_TRACE(url);
        // Cleared on each pass, so the size check counts only this drop's message.
        Answers.Asked.clear();
        Drop(url);
        ASSERT_EQ(Answers.Asked.size(), 1u);
        EXPECT_EQ(Answers.Asked[0].Text, "The URL is not supported for downloading!");
        EXPECT_EQ(Answers.Asked[0].Caption, ProductName);
        EXPECT_EQ(Answers.Asked[0].Flags, UINT(MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL));
    }
    // None of the refused URLs is added as a download.
    EXPECT_TRUE(Urls().empty());
}

} // namespace
