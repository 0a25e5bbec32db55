// Where the add-URL, add-category and download windows open: at the place stored when they
// last closed, and centred only when none is stored.
#include "gui/Screen.h"
#include "shell/AddCategory.h"
#include "shell/AddURL.h"
#include "shell/Download.h"
#include "shell/DownloadWindowLinks.h"
#include "shell/FormPosition.h"
#include "tests/dialogs/DialogsFixture.h"

#include <functional>
#include <memory>

namespace {

class WindowPlacesTest : public DialogsFixture {
  protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        // Options are written before Start, so the system reads them when it starts.
        WriteBool(OptionsSection, "ShowSaveDialog", false);
        WriteBool(OptionsSection, "ShowDownloadWindow", true);
        Start();
    }
    // The window of a new download, shown by the coordinator.
    TForm* OpenDownloadWindow() {
        // Each call raises Downloads, which gives the served file a new name and is the id looked
        // up in FindDownloadForms; this assumes ids start at 1 and follow the order of adding.
        TForm_Download* form = nullptr;
        Add(Serve("slow\\place" + std::to_string(++Downloads) + ".bin",
                  DialogTestBytes(4 * 1024 * 1024)));
        // PumpUntil's result is ignored; if no window shows, this returns null and the caller's
        // ASSERT_NE fails.
        PumpUntil([&] {
            TDownloadForms* forms = System->FindDownloadForms(Downloads);
            auto* link =
                forms ? dynamic_cast<TDownloadWindowLink*>(forms->DownloadForm.get()) : nullptr;
            form = link && link->Form().Visible() ? &link->Form() : nullptr;
            return form != nullptr;
        });
        return form;
    }
    // Replacing Dialog destroys the dialog from the previous pass, so each pass shows a newly
    // created window.
    template <class TWindow> TForm* OpenDialog() {
        Dialog = std::make_unique<TWindow>(nullptr);
        Dialog->Show();
        return Dialog.get();
    }

    TDownloadId Downloads = 0;
    std::unique_ptr<TForm> Dialog;
};

TEST_F(WindowPlacesTest, AStoredPlaceIsKeptAndOnlyAWindowWithoutOneIsCentred) {
    struct Row {
        const char* name;
        const char* form;
        std::function<TForm*()> open;
    };
    const Row rows[] = {
        {"add URL", "Form_AddURL", [this] { return OpenDialog<TForm_AddURL>(); }},
        {"add category", "Form_AddCategory", [this] { return OpenDialog<TForm_AddCategory>(); }},
        {"download", "Form_Download", [this] { return OpenDownloadWindow(); }},
    };
    // Left, top, width and height of the place written for a window that has one.
    const TFormPlacement stored{137, 91, 420, 330};
    for (const Row& row : rows) {
        const std::string section = PositionSection(row.form);
        // Each window opens twice: once with a stored place, then with none.
        for (const bool hasPlace : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (hasPlace ? ", stored" : ", none stored"));
            // Left, top and width are written in both passes, so only the height decides whether
            // the window counts as having a place.
            WriteInteger(section, "Left", stored.Left);
            WriteInteger(section, "Top", stored.Top);
            WriteInteger(section, "Width", stored.Width);
            // A height of 2 marks a window that never stored its place.
            WriteInteger(section, "Height", hasPlace ? stored.Height : 2);
            WriteBool(section, "Maximized", false);
            TForm* form = row.open();
            ASSERT_NE(form, nullptr);
            ASSERT_TRUE(form->Visible());
            RECT frame{};
            GetWindowRect(form->Handle(), &frame);
            if (hasPlace) {
                EXPECT_EQ(frame.left, stored.Left);
                EXPECT_EQ(frame.top, stored.Top);
                EXPECT_EQ(frame.right - frame.left, stored.Width);
                EXPECT_EQ(frame.bottom - frame.top, stored.Height);
            } else {
                // Centring uses integer halves of the free space; with a screen 1920 wide and a
                // form 420 wide, the left edge is at 750.
                EXPECT_EQ(frame.left, (Screen.Width() - form->Width()) / 2);
                EXPECT_EQ(frame.top, (Screen.Height() - form->Height()) / 2);
            }
            HoldForScreenshot();
            // Hidden before the next pass, so the window opened in that pass is a different one.
            form->Hide();
        }
    }
}

} // namespace
