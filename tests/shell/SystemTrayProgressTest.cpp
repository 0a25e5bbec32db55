// The tray progress icons under Wine over the coordinator with scripted downloads: the
// shell's calls are recorded instead of made, the timers step by hand.
#include "shell/SystemTrayProgress.h"
#include "engine/Translator.h"
#include "gui/ImageList.h"
#include "gui/Menus.h"
#include "runtime/Timer.h"
#include "shell/TrayInfoForm.h"
#include "shell/components/TrayIcon.h"
#include "tests/shell/ScriptedDownloadsFixture.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/Pump.h"
#include "tests/vtree/WindowPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Length every scripted part answers with, so Data(Size / 2) leaves a download at 50%.
constexpr int64_t Size = 1000;

class SystemTrayProgressTest : public ScriptedDownloadsFixture {
  protected:
    // The shell hook is swapped before StartSystem, so no icon ever reaches the real notification
    // area. Each call is recorded, and Shown mirrors the area: an add or modify sets the window's
    // tip and a delete removes it. TRUE reports success to the caller.
    void SetUp() override {
        ScriptedDownloadsFixture::SetUp();
        OldNotify = TTrayIcon::SetShellNotify([this](DWORD Message, NOTIFYICONDATAA& Data) {
            Calls.push_back({Message, Data.hWnd, Data.szTip});
            if (Message == NIM_DELETE) Shown.erase(Data.hWnd);
            if (Message == NIM_ADD || Message == NIM_MODIFY) Shown[Data.hWnd] = Data.szTip;
            return TRUE;
        });
        StartSystem();
    }
    // Tray goes first, so its icons are deleted through the recording hook while the fixture still
    // exists. The previous hook is put back last.
    void TearDown() override {
        Tray.reset();
        ScriptedDownloadsFixture::TearDown();
        TTrayIcon::SetShellNotify(OldNotify);
    }

    // One recorded shell call: the message, the icon's window and the tip it carried.
    struct TCall {
        DWORD Message;
        HWND Window;
        std::string Tip;
    };
    std::unique_ptr<TSystemTrayProgress> Tray;
    std::vector<TCall> Calls;
    std::map<HWND, std::string> Shown; // the notification area: window, tip
    TTrayIcon::TShellNotify OldNotify;
};

TEST_F(SystemTrayProgressTest, OneIconPerRunningDownloadGoneAtTheTickAfterItsEnd) {
    // An 80-character name makes the second tip longer than the 63 characters the test allows, so
    // it has to be cut.
    const std::string longName(80, 'n');
    TLocalDownloadinfo* first = Add("half.bin");
    TLocalDownloadinfo* second = Add(longName + ".bin");
    Tray = std::make_unique<TSystemTrayProgress>(*System);
    // Both downloads connect and learn their length. Only the first then receives data, so the
    // tips differ: "50%" against "0%".
    for (TLocalDownloadinfo* info : {first, second}) {
        TFakePartDownloader* part = Part(info);
        ASSERT_NE(part, nullptr);
        part->Connect();
        part->Answer(Size);
    }
    Part(first)->Data(Size / 2);
    Tick();
    ASSERT_EQ(Tray->Items().size(), 2u);
    ASSERT_EQ(Shown.size(), 2u) << "two icons of their own besides the program's";
    std::vector<std::string> tips;
    for (const auto& [window, tip] : Shown)
        tips.push_back(tip);
    EXPECT_NE(std::find(tips.begin(), tips.end(), "50% half.bin"), tips.end());
    for (const TCall& call : Calls)
        EXPECT_LE(call.Tip.size(), 63u) << call.Tip;
    // The second download got no data, so its tip is "0% " plus its name, cut to 63 characters.
    // The ".bin" and some of the n's fall off.
    EXPECT_NE(std::find(tips.begin(), tips.end(), ("0% " + longName).substr(0, 63)), tips.end());

    // The first ends (its parts joined); the next tick takes its icon away.
    ASSERT_LE(TSystemTrayProgress::IntervalMs, 1000u);
    // The last half arrives and the part ends. Running the loop lets the coordinator ask for the
    // join. EndCombining(true) finishes that join the way the combining thread would, and the
    // second Run delivers the result, which makes the status Done.
    TFakePartDownloader* part = Part(first);
    part->Data(Size / 2);
    part->End();
    Services->Loop->Run();
    Links.EndCombining(true);
    Services->Loop->Run();
    ASSERT_EQ(first->Status, StatusDone);
    Tick();
    ASSERT_EQ(Tray->Items().size(), 1u);
    EXPECT_EQ(Shown.size(), 1u);
    // The icon left belongs to the second download, which is still at 0%.
    EXPECT_EQ(Shown.begin()->second.substr(0, 3), "0% ");
    EXPECT_NE(Tray->Items()[0]->Downloader(), nullptr);
    EXPECT_EQ(Tray->Items()[0]->Downloader()->FInfo, second);

    Tray.reset();
    // Shown becomes empty only if every remaining icon was deleted through the hook.
    EXPECT_TRUE(Shown.empty()) << "freeing the icons removes them from the notification area";
}

TEST_F(SystemTrayProgressTest, AnItemWhoseDownloadWentTouchesNothing) {
    TLocalDownloadinfo* info = Add("gone.bin");
    const TDownloadForms* forms = System->GetDownloadForms(System->AssociatedDownloader(*info));
    ASSERT_NE(forms, nullptr);
    // An item that outlives its download, as one whose menu is up does.
    TTrayIconListItem item(*System, forms->Id, "gone.bin");
    ASSERT_NE(item.Downloader(), nullptr);
    System->DeleteItems({info});
    Services->Loop->Run();
    for (int i = 0; i < 3; ++i)
        Tick();
    ASSERT_TRUE(System->DownloadForms.empty()) << "the downloader is freed";
    // Every menu action below runs with no downloader. DownloadForms staying empty proves that
    // none of them brought one back.
    EXPECT_EQ(item.Downloader(), nullptr);
    item.PauseDownload();
    item.ScheduleDownload();
    item.AbortDownload();
    item.ShowHideDownloadWindow();
    EXPECT_TRUE(System->DownloadForms.empty());
}

TEST_F(SystemTrayProgressTest, TheMenuActsOnItsDownloadByTheId) {
    TLocalDownloadinfo* info = Add("menu.bin");
    Tray = std::make_unique<TSystemTrayProgress>(*System);
    Tick();
    ASSERT_EQ(Tray->Items().size(), 1u);
    // Scheduling releases the downloader, and the next tick drops the item because its download no
    // longer runs.
    Tray->Items()[0]->ScheduleDownload();
    Services->Loop->Run();
    EXPECT_EQ(info->Status, StatusScheduled);
    EXPECT_EQ(info->State, StateScheduled);
    EXPECT_EQ(System->AssociatedDownloader(*info), nullptr);
    Tick();
    EXPECT_TRUE(Tray->Items().empty());
}

TEST_F(SystemTrayProgressTest, TheInfoWindowShowsWhileTheButtonIsHeldAndOutlivesNoDownload) {
    TLocalDownloadinfo* info = Add("info.bin");
    Tray = std::make_unique<TSystemTrayProgress>(*System);
    Tick();
    ASSERT_EQ(Tray->Items().size(), 1u);
    TTrayIconListItem& item = *Tray->Items()[0];
    const HWND icon = item.Icon().Handle();
    // This sends the shell's callback message by hand, with the mouse event in lParam. Pressing
    // the button shows the info window at its fixed size, with the file name as caption. Releasing
    // it frees the window, and InfoForm returns null.
    SendMessageA(icon, TTrayIcon::WM_TRAYNOTIFY, 0, WM_LBUTTONDOWN);
    ASSERT_NE(item.InfoForm(), nullptr);
    TTrayInfoForm& form = *item.InfoForm();
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.Width(), TTrayInfoForm::FormWidth);
    EXPECT_EQ(form.Height(), TTrayInfoForm::FormHeight);
    EXPECT_EQ(form.Caption(), "info.bin");
    // Pumping lets the window paint before it is held for the screenshot.
    PumpFor(150);
    HoldForScreenshot();
    SendMessageA(icon, TTrayIcon::WM_TRAYNOTIFY, 0, WM_LBUTTONUP);
    EXPECT_EQ(item.InfoForm(), nullptr) << "releasing the button hides it";

    // Shown again, then the download goes: the window's timer finds nothing to draw.
    SendMessageA(icon, TTrayIcon::WM_TRAYNOTIFY, 0, WM_LBUTTONDOWN);
    ASSERT_NE(item.InfoForm(), nullptr);
    System->DeleteItems({info});
    Services->Loop->Run();
    // Two ticks remove the item once its download has gone, and the info window goes with it.
    // PumpFor(250) then keeps messages flowing, so any timer left behind would fire against
    // nothing.
    Tick();
    Tick();
    ASSERT_TRUE(System->DownloadForms.empty());
    EXPECT_TRUE(Tray->Items().empty()) << "the item went with its info window";
    PumpFor(250);
}

// The info window of a download that failed and counts down to its retry shows no rate and
// no time left: they would be those of the connection that ended.
TEST_F(SystemTrayProgressTest, TheInfoWindowShowsNoRateWhileARetryCountsDown) {
    TLocalDownloadinfo* info = Add("retry.bin");
    TDownloader& downloader = *System->AssociatedDownloader(*info);
    TFakePartDownloader* part = Part(info);
    ASSERT_NE(part, nullptr);
    part->Connect();
    // The download learns a 1 MiB length and receives 64 KiB. Moving the loop's clock by 1000 ms
    // gives it a rate and a time left, so both lines carry a value after their label.
    part->Answer(1 << 20);
    part->Data(64 * 1024);
    Services->Loop->Tick += 1000;
    Tick();
    EXPECT_NE(TTrayInfoForm::RateLine(downloader), Translate("Transfer Rate:"));
    EXPECT_NE(TTrayInfoForm::TimeLeftLine(downloader), Translate("Time Left:"));

    // The part ends with code 6, after which the download waits on its retry timer. Both lines
    // shrink back to their bare labels.
    part->End(6);
    Services->Loop->Run();
    ASSERT_TRUE(info->RetryTimer) << "counting down";
    EXPECT_EQ(TTrayInfoForm::RateLine(downloader), Translate("Transfer Rate:"));
    EXPECT_EQ(TTrayInfoForm::TimeLeftLine(downloader), Translate("Time Left:"));
}

TEST_F(SystemTrayProgressTest, TheMenusPauseScheduleAndAbortShowTheirPictures) {
    Add("pictures.bin");
    TImageList pictures(nullptr);
    // The picture strip is loaded from this program's own resources and given to the tray, so the
    // menus can draw from it.
    ASSERT_TRUE(pictures.LoadStrip(GetModuleHandleA(nullptr), "MAIN_POPUP", true));
    Tray = std::make_unique<TSystemTrayProgress>(*System, &pictures);
    Tick();
    ASSERT_EQ(Tray->Items().size(), 1u);
    TTrayIconListItem& item = *Tray->Items()[0];
    std::vector<uint32_t> shown;
    TTimer timer;
    timer.SetInterval(100);
    // The right click opens the menu in a modal loop, so SendMessageA does not return while the
    // menu is up. This timer fires inside that loop, copies the menu's pixels from the screen and
    // closes the menu with EndMenu, which lets SendMessageA return.
    timer.OnTimer = [&](TTimer* sender) {
        sender->SetEnabled(false);
        if (const HWND menu = OwnMenuWindow()) shown = ScreenPixels(menu);
        HoldForScreenshot();
        EndMenu();
    };
    timer.SetEnabled(true);
    SendMessageA(item.Icon().Handle(), TTrayIcon::WM_TRAYNOTIFY, 0, WM_RBUTTONDOWN);
    ASSERT_FALSE(shown.empty()) << "the menu came up";

    EXPECT_EQ(item.Menu().Images(), &pictures);
    const struct {
        const char* Caption;
        int Picture;
    } rows[] = {
        {"Show/Hide Download Window", -1}, {"-", -1}, {"Pause", 0}, {"Schedule", 1}, {"Abort", 2}};
    TMenuItem& items = *item.Menu().Items();
    ASSERT_EQ(items.Count(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < items.Count(); ++i) {
        EXPECT_EQ(items.Items(i)->Caption(), rows[i].Caption);
        EXPECT_EQ(items.Items(i)->ImageIndex(), rows[i].Picture) << rows[i].Caption;
    }
    // The pause picture's blue and the abort picture's red are on the screen.
    for (const uint32_t colour : {0x286EC8u, 0xD22828u})
        EXPECT_NE(std::find(shown.begin(), shown.end(), colour), shown.end()) << std::hex << colour;
    Tray.reset();
}

TEST_F(SystemTrayProgressTest, IconsSwitchedOffWhileAMenuIsUpKeepThatItemTillItCloses) {
    TLocalDownloadinfo* info = Add("menu-off.bin");
    Tray = std::make_unique<TSystemTrayProgress>(*System);
    Tick();
    ASSERT_EQ(Tray->Items().size(), 1u);
    TTrayIconListItem& item = *Tray->Items()[0];
    bool menuKept = false, ran = false;
    TTimer timer;
    timer.SetInterval(100);
    // The tray is freed from inside the menu's modal loop. Its item must stay alive while the menu
    // is up, so the menu handle stays valid and the icon stays in Shown.
    timer.OnTimer = [&](TTimer* sender) {
        sender->SetEnabled(false);
        ran = true;
        const HMENU menu = item.Menu().Handle();
        // The options' OK switches the icons off while the menu is up.
        Tray.reset();
        menuKept = IsMenu(menu) != FALSE;
        EndMenu();
    };
    timer.SetEnabled(true);
    SendMessageA(item.Icon().Handle(), TTrayIcon::WM_TRAYNOTIFY, 0, WM_RBUTTONDOWN);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(menuKept) << "the item and its menu outlive their list while the menu is up";
    EXPECT_EQ(Shown.size(), 1u) << "its icon stays until the menu has closed";
    // Running the loop after the menu has closed frees the kept item and removes its icon. The
    // download itself is not touched.
    Services->Loop->Run();
    EXPECT_TRUE(Shown.empty()) << "then the item is freed";
    EXPECT_NE(System->AssociatedDownloader(*info), nullptr) << "and its download left alone";
}

} // namespace
