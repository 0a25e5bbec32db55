#include "tests/shell/DialogScripts.h"

#include "gui/ListControls.h"
#include "shell/AddCategory.h"
#include "shell/Configuration.h"

#include <functional>
#include <utility>

namespace {

// Runs Work once on the visible form of the window class, from a 100 ms timer.
template <class TDialog>
std::unique_ptr<TTimer> WhenShown(const char* ClassName, std::function<void(TDialog&)> Work) {
    auto timer = std::make_unique<TTimer>();
    timer->SetInterval(100);
    timer->OnTimer = [ClassName, work = std::move(Work)](TTimer* Sender) {
        HWND window = FindWindowA(ClassName, nullptr);
        auto* dialog = dynamic_cast<TDialog*>(TWinControl::FromHandle(window));
        if (!dialog || !dialog->Visible()) return;
        Sender->SetEnabled(false);
        work(*dialog);
    };
    timer->SetEnabled(true);
    return timer;
}

} // namespace

std::unique_ptr<TTimer> ChooseLanguageWhenOptionsOpen(const std::string& Language) {
    return WhenShown<TForm_Configuration>("TForm_Configuration",
                                          [Language](TForm_Configuration& Dialog) {
                                              TComboBox& combo = *Dialog.ComboBox_Language;
                                              combo.SetItemIndex(combo.Items().IndexOf(Language));
                                              Dialog.LanguageChange();
                                              Dialog.SpeedButton_OKClick();
                                          });
}

std::unique_ptr<TTimer> FillCategoryWhenItOpens(const std::string& Name,
                                                const std::string& Extensions,
                                                const std::string& Folder) {
    return WhenShown<TForm_AddCategory>("TForm_AddCategory", [=](TForm_AddCategory& Dialog) {
        Dialog.Edit_Name->SetText(Name);
        Dialog.Edit_Extensions->SetText(Extensions);
        Dialog.Edit_Folder->SetText(Folder);
        Dialog.SpeedButton_OK->Click();
    });
}
