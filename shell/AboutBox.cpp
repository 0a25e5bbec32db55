/*
 * Builds the about box in code at a fixed client size. The icon sits at the top left and the
 * picture at the top right, with a column of labels stacked down from the top and OK centred at
 * the bottom. OK is both the default and the cancel button, so Enter and Esc each close the box
 * with mrOk.
 */
#include "shell/AboutBox.h"

#include "engine/Constants.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "engine/Translator.h"

#include <algorithm>

namespace {

constexpr int ClientW = 340;
constexpr int ClientH = 170;
constexpr int Margin = 12;
// The text column starts right of the 32-pixel icon after a 14-pixel gap: 12 + 32 + 14 = 58.
constexpr int TextLeft = Margin + 32 + 14;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int PictureSize = 48;
// Flush with the right margin: 340 - 12 - 48 = 280.
constexpr int PictureLeft = ClientW - Margin - PictureSize;

} // namespace

TForm_AboutBox::TForm_AboutBox(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form_AboutBox");
    SetCaption(Translate("About"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(TPosition::poMainFormCenter);
    SetKeyPreview(true);
    // The client size counts only once the window with its frame exists.
    HandleNeeded();
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    {
        ProgramIcon = new TImage(this);
        ProgramIcon->Icon().SetHandle(LoadIconA(GetModuleHandleA(nullptr), "MAINICON"));
        ProgramIcon->SetBounds(Margin, Margin, 32, 32);
        ProgramIcon->SetParent(this);
    }
    {
        Picture = new TImage(this);
        Picture->Bitmap().LoadFromResourceName(GetModuleHandleA(nullptr), "ABOUT_PICTURE");
        Picture->SetBounds(PictureLeft, Margin, PictureSize, PictureSize);
        Picture->SetParent(this);
    }
    int top = Margin;
    // Stacks each label under the one before through the shared top, at its real height plus Gap.
    const auto label = [&](TLabel*& Label, const std::string& Text, int Gap) {
        Label = new TLabel(this);
        Label->SetCaption(Text);
        Label->SetBounds(TextLeft, top, ClientW - TextLeft - Margin, 13);
        Label->SetParent(this);
        top += Label->Height() + Gap;
    };
    label(ProductName, std::string(::ProductName) + " 1.4", 4);
    ProductName->Font().SetStyle(fsBold);
    label(Version, Translate("Version") + " 1.4", 4);
    // The longer lines go below the picture.
    top = std::max(top, Margin + PictureSize + 4);
    label(Copyright, "Copyright (c) the Brio Downloader authors", 10);
    label(WebAddress, ReadString("Options", HomePageAddressKey, DefaultHomePageAddress), 10);
    WebAddress->Font().SetColor(clBlue);
    WebAddress->Font().SetStyle(fsUnderline);
    WebAddress->SetCursor(crHandPoint);
    WebAddress->OnClick = [this](TComponent*) { Callbrowser(WebAddress->Caption()); };
    label(Comments, Translate("Downloads each file in several parts at once."), 0);
    {
        OKButton = new TButton(this);
        OKButton->SetCaption(Translate("OK"));
        OKButton->SetDefault(true);
        OKButton->SetCancel(true);
        OKButton->SetModalResult(mrOk);
        // Centred: (340 - 75) / 2 = 132 across, and 170 - 12 - 25 = 133 down.
        OKButton->SetBounds((ClientW - ButtonWidth) / 2, ClientH - Margin - ButtonHeight,
                            ButtonWidth, ButtonHeight);
        OKButton->SetParent(this);
    }
}
