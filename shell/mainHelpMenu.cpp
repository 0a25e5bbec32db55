// The Help menu's two donation items: each is drawn as its picture and opens its page. The
// pages are settings of "Options" with the maker's pages as defaults, so they can be moved
// without a new release.
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "shell/main.h"

namespace {

struct TDonation {
    const char* Caption;
    const char* AddressKey;
    const char* DefaultAddress;
};
constexpr TDonation Donations[] = {
    {"Donate", "DonationAddress1", "http://www.brio-downloader.example/donate.html"},
    {"Buy Us a Coffee", "DonationAddress2", "http://www.brio-downloader.example/coffee.html"},
};
// Room around a picture inside its item.
constexpr int PictureMargin = 3;

} // namespace

void TMainForm::AddDonationItems(TMenuItem* Help) {
    ImageList_Donate = new TImageList(this);
    ImageList_Donate->LoadStrip(GetModuleHandleA(nullptr), "HELP_DONATE", false,
                                DonationPictureWidth);
    for (int index = 0; index < 2; ++index) {
        const TDonation& donation = Donations[index];
        auto* item = new TMenuItem(this);
        item->SetCaption(donation.Caption);
        item->OnMeasureItem = [this](TComponent*, TCanvas*, int& Width, int& Height) {
            Width = ImageList_Donate->Width() + 2 * PictureMargin;
            Height = ImageList_Donate->Height() + 2 * PictureMargin;
        };
        item->OnDrawItem = [this, index](TComponent*, TCanvas* Canvas, RECT Rect, bool Selected) {
            Canvas->Brush().SetColor(Selected ? clHighlight : clMenu);
            Canvas->FillRect(Rect);
            ImageList_Donate->Draw(
                *Canvas, (Rect.left + Rect.right - ImageList_Donate->Width()) / 2,
                (Rect.top + Rect.bottom - ImageList_Donate->Height()) / 2, index);
        };
        item->OnClick = [donation](TComponent*) {
            Callbrowser(ReadString(OptionsSection, donation.AddressKey, donation.DefaultAddress));
        };
        Help->Add(item);
        (index == 0 ? Donate1 : Donate2) = item;
    }
}
