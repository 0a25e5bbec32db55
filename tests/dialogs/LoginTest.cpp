// The login window of a real 401 from nginx's Basic-protected folder: OK with the typed
// login restarts the waiting part and the file arrives (also when the URL carries a wrong
// login), Cancel fails it, the close box leaves it waiting, and the window goes with its
// download; each window is freed once closed.
#include "engine/SiteManager.h"
#include "gui/Screen.h"
#include "tests/dialogs/DialogsFixture.h"
#include "tests/dialogs/PostedKeys.h"

#include <fstream>
#include <sstream>

namespace {

constexpr size_t FileSize = 200 * 1024;

class LoginTest : public DialogsFixture {
  protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        WriteBool(OptionsSection, "ShowSaveDialog", false);
        WriteInteger(OptionsSection, "RetryTimes", 0);
        Data = DialogTestBytes(FileSize);
        Serve("auth\\locked.bin", Data);
        Forms = Screen.FormCount();
    }
    void TearDown() override {
        DialogsFixture::TearDown();
        if (SiteManager) SiteManager->FAuthInfos.clear();
    }
    std::string LockedUrl(const std::string& Login = "") const {
        return "http://" + Login + "127.0.0.1:" + Env.Port + "/auth/locked.bin";
    }
    TForm_Auth* WaitForLogin() {
        if (!PumpUntil([&] { return !Dialogs.LoginWindows().empty(); })) return nullptr;
        return Dialogs.LoginWindows().front().get();
    }
    // Every login window closed and freed.
    bool LoginsFreed() {
        return PumpUntil(
            [&] { return Dialogs.LoginWindows().empty() && Screen.FormCount() == Forms; });
    }
    void Type(TForm_Auth& Form, const std::string& User, const std::string& Password) {
        SetForegroundWindow(Form.Handle());
        Form.Edit_User->SetFocus();
        Form.Edit_User->SetText(User);
        Form.Edit_Pass->SetText(Password);
    }
    std::string ReadWhole(const std::string& Path) {
        std::ifstream in(Path, std::ios::binary);
        std::stringstream data;
        data << in.rdbuf();
        return data.str();
    }

    std::string Data;
    int Forms = 0;
};

TEST_F(LoginTest, EnterWithTheTypedLoginRestartsThePartAndTheFileArrives) {
    for (const std::string login : {"", "wrong:guess@"}) {
        SCOPED_TRACE(login);
        Start();
        TLocalDownloadinfo* info = Add(LockedUrl(login));
        TForm_Auth* form = WaitForLogin();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->lblRealm->Caption(), ServerEnv("BDM_NGINX_REALM"));
        EXPECT_EQ(form->lblHost->Caption(), "127.0.0.1");
        EXPECT_TRUE(form->SpeedButton_OK->Default());
        Type(*form, ServerEnv("BDM_NGINX_USER"), ServerEnv("BDM_NGINX_PASSWORD"));
        HoldForScreenshot();
        PressKey(VK_RETURN);
        ASSERT_TRUE(WaitForStatus(info, StatusDone)) << info->Status;
        EXPECT_EQ(ReadWhole(info->LocalFileName), Data);
        EXPECT_TRUE(LoginsFreed());
        System.reset();
        SiteManager->FAuthInfos.clear();
        TNginxTestEnv::EmptyFolder(TargetFolder);
    }
}

TEST_F(LoginTest, TabWalksUserPasswordOkCancel) {
    Start();
    Add(LockedUrl());
    TForm_Auth* form = WaitForLogin();
    ASSERT_NE(form, nullptr);
    SetForegroundWindow(form->Handle());
    form->Edit_User->SetFocus();
    const HWND walk[] = {form->Edit_Pass->Handle(), form->SpeedButton_OK->Handle(),
                         form->SpeedButton_Cancel->Handle(), form->Edit_User->Handle()};
    for (const HWND next : walk) {
        PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), next);
    }
}

TEST_F(LoginTest, EscFailsTheWaitingPart) {
    Start();
    TLocalDownloadinfo* info = Add(LockedUrl());
    TForm_Auth* form = WaitForLogin();
    ASSERT_NE(form, nullptr);
    SetForegroundWindow(form->Handle());
    form->Edit_User->SetFocus();
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return info->State == StateFailed; })) << info->Status;
    EXPECT_TRUE(LoginsFreed());
}

TEST_F(LoginTest, TheCloseBoxLeavesThePartWaiting) {
    Start();
    TLocalDownloadinfo* info = Add(LockedUrl());
    TForm_Auth* form = WaitForLogin();
    ASSERT_NE(form, nullptr);
    SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(LoginsFreed());
    ASSERT_EQ(SiteManager->FAuthInfos.size(), 1u);
    EXPECT_EQ(SiteManager->FAuthInfos[0]->WaitingCount(), 1);
    EXPECT_NE(info->State, StateFailed);
}

TEST_F(LoginTest, DeletingTheDownloadClosesItsLoginWindow) {
    Start();
    TLocalDownloadinfo* info = Add(LockedUrl());
    ASSERT_NE(WaitForLogin(), nullptr);
    System->DeleteItems({info});
    EXPECT_TRUE(LoginsFreed());
    EXPECT_EQ(SiteManager->FAuthInfos[0]->WaitingCount(), 0);
}

} // namespace
