/*
 * Checks TComponent ownership and free notification, and that forms and controls free their
 * windows along with themselves. TTracked logs its name into the shared freed list when it is
 * destroyed and keeps the last component reported as removed, so a test can see the order of
 * freeing and who was told.
 */
#include "gui/Component.h"
#include "gui/Buttons.h"
#include "gui/Form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> freed;

class TTracked : public TComponent {
  public:
    TTracked(TComponent* owner, std::string name) : TComponent(owner) { SetName(name); }
    // This body runs before the base destructor, so a component's name is logged before anything
    // it owns is freed.
    ~TTracked() override { freed.push_back(Name()); }

    TComponent* told = nullptr;

  protected:
    void Notification(TComponent* component, TOperation operation) override {
        if (operation == TOperation::opRemove) told = component;
    }
};

TEST(Component, OwnerFreesWhatItOwnsNewestFirst) {
    // freed is shared by all the tests, so each test clears it first.
    freed.clear();
    auto* owner = new TTracked(nullptr, "owner");
    new TTracked(owner, "a");
    auto* b = new TTracked(owner, "b");
    new TTracked(b, "b1");
    EXPECT_EQ(owner->ComponentCount(), 2);
    // Looking up "B" finds the component named "b", so names are matched without regard to case.
    EXPECT_EQ(owner->FindComponent("B"), b);
    // The owner's name comes first, then its newest component b with b's own b1, then a.
    delete owner;
    // Each destructor body runs before it frees what it owns.
    EXPECT_EQ(freed, (std::vector<std::string>{"owner", "b", "b1", "a"}));
}

TEST(Component, FreedEarlyLeavesItsOwner) {
    freed.clear();
    TTracked owner(nullptr, "owner");
    auto* a = new TTracked(&owner, "a");
    // Deleting an owned component removes it from its owner, so the owner will not free it a
    // second time.
    delete a;
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Component, FreeNotificationTellsTheOtherSide) {
    TTracked listener(nullptr, "listener");
    auto* other = new TTracked(nullptr, "other");
    listener.FreeNotification(other);
    delete other;
    EXPECT_EQ(listener.told, other);
}

TEST(Component, FormFreesItsControlsWhileTheirWindowsExist) {
    auto* form = new TForm(nullptr);
    auto* button = new TButton(form);
    button->SetParent(form);
    form->HandleNeeded();
    HWND buttonWindow = button->Handle();
    ASSERT_TRUE(IsWindow(buttonWindow));
    // Destroying the form destroys the button's window as well, not only the button object.
    delete form;
    EXPECT_FALSE(IsWindow(buttonWindow));
}

TEST(Component, WindowClassIsNamedAfterTheControlClass) {
    TForm form(nullptr);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    char name[64] = "";
    GetClassNameA(button->Handle(), name, sizeof(name));
    EXPECT_STREQ(name, "TButton");
    GetClassNameA(form.Handle(), name, sizeof(name));
    EXPECT_STREQ(name, "TForm");
    // FromHandle maps a window back to its control and gives null for a window the program did not
    // create.
    EXPECT_EQ(TWinControl::FromHandle(button->Handle()), button);
    EXPECT_EQ(TWinControl::FromHandle(GetDesktopWindow()), nullptr);
}

} // namespace
