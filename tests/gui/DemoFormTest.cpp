/*
 * Shows the demonstration form and checks two things: every parented windowed control got a
 * window, and the aligned controls tile the client area and the parts page as laid out. When
 * asked, it then keeps the form on screen.
 */
#include "DemoForm.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DemoForm, EveryControlIsShownInItsPlace) {
    TDemoForm form(nullptr);
    form.Show();
    PumpFor(100);
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(form.Components(i));
        // Skips components that are not windowed or have no parent.
        if (!control || control->Parent() == nullptr) continue;
        EXPECT_TRUE(control->HandleAllocated()) << control->ClassName();
    }
    RECT client = form.ClientRect();
    // The client rectangle starts at 0, so its right edge is its width.
    EXPECT_EQ(form.ToolBar->Width(), client.right);
    EXPECT_EQ(form.StatusBar->Top() + form.StatusBar->Height(), client.bottom);
    EXPECT_EQ(form.Tree->Left(), 0);
    EXPECT_EQ(form.Splitter->Left(), form.Tree->Width());
    EXPECT_EQ(form.Pages->Left(), form.Tree->Width() + form.Splitter->Width());
    EXPECT_EQ(form.Pages->Left() + form.Pages->Width(), client.right);
    EXPECT_TRUE(form.GeneralPage->Visible());
    EXPECT_FALSE(form.ListPage->Visible());

    // Switching pages hides the general sheet and lays out the parts sheet.
    form.Pages->SetActivePage(form.ListPage);
    EXPECT_FALSE(form.GeneralPage->Visible());
    // Top before left: the grid spans the page, the list and the log share what is below.
    EXPECT_EQ(form.Parts->Width(), form.ListPage->ClientWidth());
    EXPECT_EQ(form.Mirrors->Top(), form.Parts->Height());
    EXPECT_EQ(form.Log->Left(), form.Mirrors->Width());
    EXPECT_EQ(form.Log->Top(), form.Parts->Height());
    EXPECT_EQ(form.Log->Left() + form.Log->Width(), form.ListPage->ClientWidth());

    // Kept on screen for a screenshot when asked (tests/gui/screenshot.sh), on the page named.
    if (const char* hold = getenv("BDM_GUI_DEMO_HOLD_MS")) {
        const char* page = getenv("BDM_GUI_DEMO_PAGE");
        // Without the page variable, page 0 is shown; atoi also gives 0 for text that is not a
        // number.
        form.Pages->SetActivePageIndex(page ? atoi(page) : 0);
        PumpFor(static_cast<DWORD>(atoi(hold)));
    }
}

} // namespace
