// Window positions of real forms through the registry under Wine.
#include "gui/Form.h"
#include "engine/Registry.h"
#include "engine/RegistryBackend.h"
#include "shell/FormPosition.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class FormPositionForm : public ::testing::Test {
  protected:
    // The key removed is the settings key joined with the section name, so a position one test
    // stores cannot reach the next test.
    void TearDown() override {
        RegistryBackend()->DeleteKey(std::string(SettingsKey) + "Form_Viewer Position");
    }
    // Every form starts named Form_Viewer, so all tests here read and write the one "Form_Viewer
    // Position" section.
    static std::unique_ptr<TForm> MakeForm(int left, int top, int width, int height) {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetName("Form_Viewer");
        form->SetBounds(left, top, width, height);
        return form;
    }
};

TEST_F(FormPositionForm, AFormOpensWhereItWasClosed) {
    auto first = MakeForm(120, 90, 420, 310);
    first->Show();
    // The shown window gets its messages handled before its bounds are saved.
    PumpFor(30);
    SavePosition(*first);
    first.reset();
    auto second = MakeForm(0, 0, 200, 100);
    // The trailing "_2" is trimmed from the section name, so this form reads the section the first
    // one wrote.
    second->SetName("Form_Viewer_2"); // a further instance shares the section
    // The defaults go in as left, top, height, width, the same order as in the call further down.
    // The stored 120, 90, 420, 310 win over them.
    LoadPosition(*second, second->Left(), second->Top(), second->Height(), second->Width());
    EXPECT_EQ(second->Left(), 120);
    EXPECT_EQ(second->Top(), 90);
    EXPECT_EQ(second->Width(), 420);
    EXPECT_EQ(second->Height(), 310);
    EXPECT_EQ(ReadInteger("Form_Viewer Position", "Width", 0), 420) << "in the registry";
}

TEST_F(FormPositionForm, AMaximisedFormKeepsItsNormalBoundsAndOpensMaximised) {
    auto first = MakeForm(150, 100, 400, 300);
    first->Show();
    PumpFor(30);
    // The first save, in the normal state, stores the normal bounds of 400 by 300. The second
    // save, while maximised, sets the Maximized flag and leaves Width at 400.
    SavePosition(*first);
    first->SetWindowState(TWindowState::wsMaximized);
    PumpFor(30);
    SavePosition(*first);
    first.reset();
    EXPECT_TRUE(ReadBool("Form_Viewer Position", "Maximized", false));
    EXPECT_EQ(ReadInteger("Form_Viewer Position", "Width", 0), 400);
    auto second = MakeForm(0, 0, 200, 100);
    LoadPosition(*second, 0, 0, 100, 200);
    second->Show();
    PumpFor(30);
    EXPECT_EQ(second->WindowState(), TWindowState::wsMaximized);
}

TEST_F(FormPositionForm, AStoredPlaceOffTheScreenOrOfNoSizeIsRescued) {
    // The left edge is put 200 pixels past the right end of the virtual screen. The zero width and
    // the height of -5 are sizes the load must refuse.
    const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    WriteInteger("Form_Viewer Position", "Left", screenWidth + 200);
    WriteInteger("Form_Viewer Position", "Top", 40);
    WriteInteger("Form_Viewer Position", "Width", 0);
    WriteInteger("Form_Viewer Position", "Height", -5);
    auto form = MakeForm(0, 0, 300, 200);
    // The load keeps the 300 by 200 defaults in place of the bad sizes. The off-screen left then
    // makes the rescue move the form to 1, 1, as in the "right of the screen" row of the placement
    // tests.
    LoadPosition(*form, 10, 10, 200, 300);
    form->Show();
    MakeSureFormIsOnScreen(*form);
    EXPECT_EQ(form->Left(), 1);
    EXPECT_EQ(form->Top(), 1);
    EXPECT_EQ(form->Width(), 300) << "the stored zero width was refused";
    EXPECT_EQ(form->Height(), 200);
}

} // namespace
