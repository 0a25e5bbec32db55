// Actions run on the focused control: the standard edit actions work an edit control through
// its clipboard messages, are enabled by its state, and leave what they are not meant for to
// OnExecute.
#include "gui/Actions.h"
#include "gui/Edit.h"
#include "gui/Form.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both edits are owned by the form, which frees them, and the form is shown so the edits have
// windows and can take focus.
struct TwoEdits {
    TForm form{nullptr};
    TEdit* a = new TEdit(&form);
    TEdit* b = new TEdit(&form);
    TwoEdits() {
        form.SetBounds(100, 100, 200, 100);
        a->SetBounds(8, 8, 150, 21);
        a->SetParent(&form);
        b->SetBounds(8, 40, 150, 21);
        b->SetParent(&form);
        form.Show();
    }
};

TEST(Actions, EditActionsCopyAndPasteBetweenTheFocusedEdits) {
    TwoEdits s;
    s.a->SetText("hello");
    s.a->SetFocus();
    TEditSelectAll selectAll(nullptr);
    TEditCopy copy(nullptr);
    TEditPaste paste(nullptr);
    copy.Update();
    EXPECT_FALSE(copy.Enabled()) << "nothing selected yet";
    // Execute returns true when the action has acted on the focused edit.
    ASSERT_TRUE(selectAll.Execute());
    EXPECT_EQ(s.a->SelLength(), 5);
    copy.Update();
    EXPECT_TRUE(copy.Enabled());
    ASSERT_TRUE(copy.Execute());

    s.b->SetFocus();
    paste.Update();
    EXPECT_TRUE(paste.Enabled());
    // Paste goes to the edit that has focus now, b, and inserts the text that copy put on the
    // clipboard.
    ASSERT_TRUE(paste.Execute());
    EXPECT_EQ(s.b->Text(), "hello");
    s.b->SetReadOnly(true);
    paste.Update();
    EXPECT_FALSE(paste.Enabled()) << "a read-only edit takes no paste";
}

TEST(Actions, AnActionForAnotherControlOrNoneFallsToOnExecute) {
    TwoEdits s;
    s.a->SetText("keep");
    s.a->SetFocus();
    int executed = 0;
    {
        TEditDelete erase(nullptr);
        // Binding the action to b means that a is not its target, though a is focused and has a
        // selection; the call goes to OnExecute, and Execute still returns true.
        erase.SetControl(s.b);
        erase.OnExecute = [&](TComponent*) { ++executed; };
        s.a->SelectAll();
        EXPECT_TRUE(erase.Execute());
        EXPECT_EQ(s.a->Text(), "keep") << "bound to the other edit";
        EXPECT_EQ(executed, 1);

        erase.SetEnabled(false);
        EXPECT_FALSE(erase.Execute());
        EXPECT_EQ(executed, 1) << "a disabled action does nothing";

        // Deleting b tells the action, which drops its pointer instead of keeping a freed one; the
        // form no longer frees b.
        delete s.b;
        s.b = nullptr;
        EXPECT_EQ(erase.Control(), nullptr) << "the freed control is forgotten";
        erase.SetEnabled(true);
        // With no bound control, the action works on the focused edit, a, and deletes its selected
        // text.
        EXPECT_TRUE(erase.Execute());
        EXPECT_EQ(s.a->Text(), "") << "now the focused edit's";
    }
    TBasicAction plain(nullptr);
    EXPECT_FALSE(plain.Execute()) << "nobody takes it and it has no handler";
}

} // namespace
