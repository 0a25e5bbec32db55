// The toolbar: a 16-pixel column with the two arrows that switch between the large buttons
// (picture above the caption) and the small ones (picture only), then the seven buttons of
// the chosen size.
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Translator.h"
#include "shell/TextFit.h"
#include "shell/main.h"

namespace {

// Sizes are in pixels. LargeHeight and SmallHeight are both the buttons' height and the toolbar
// panel's height for that size.
constexpr int LargeHeight = 60;
constexpr int SmallWidth = 16;
constexpr int SmallHeight = 17;
constexpr int ArrowColumnWidth = 16;
constexpr int ArrowSize = 15;
constexpr int LargeGlyph = 32;
constexpr int SmallGlyph = 16;

// The index into ButtonDesigns is also the tile index in both strips and the position in
// LargeButtons and SmallButtons, which other code indexes, such as btHangUp.
struct TButtonDesign {
    const char* Caption;
    int Width; // of the large button
    const char* Hint;
};
// The large lefts come out as 0, 56, 112, 168, 224, 288 and 344, ending at 413. The small ones are
// i*16, from 0 to 96.
constexpr TButtonDesign ButtonDesigns[] = {
    {"Add", 56, "Add a new URL to download"},
    {"Delete", 56, "Delete all selected files from list (not from disk!)"},
    {"Pause", 56, "Pause all selected downloads"},
    {"Resume", 56, "Resume all selected downloads"},
    {"Scheduler", 64, "Change scheduler settings"},
    {"Hang Up", 56, "Hang up on completion of downloads (modem users only)"},
    {"Options...", 69, "Change program settings"},
};
constexpr const char* UpArrowHint = "Show small buttons";
constexpr const char* DownArrowHint = "Show large buttons with text";

HINSTANCE ProgramInstance() {
    // A null name gives the handle of the executable itself, so the bitmaps come from its
    // resources.
    return GetModuleHandleA(nullptr);
}

// Tile Index of a strip of square tiles as a speed button's glyph: the strip's magenta
// stays out (the glyph's bottom-left pixel is its transparent colour).
void CutGlyph(TBitmap& Strip, int Index, TBitmap& Glyph) {
    // The tile size is the strip's height, and tile Index spans x from Index*size. With height 32,
    // tile 2 covers x 64 to 96 and needs a strip at least 96 wide. An empty strip or a missing
    // tile leaves the glyph as it was.
    const int size = Strip.Height();
    if (Strip.Empty() || (Index + 1) * size > Strip.Width()) return;
    Glyph.SetSize(size, size);
    Glyph.Canvas().CopyRect({0, 0, size, size}, Strip.Canvas(),
                            {Index * size, 0, (Index + 1) * size, size});
}

TPanel* NewPanel(TComponent* Owner, TWinControl* Parent, TAlign Align) {
    auto* panel = new TPanel(Owner);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetAlign(Align);
    panel->SetParent(Parent);
    return panel;
}

} // namespace

void TMainForm::BuildToolbar() {
    // The strips are locals: each glyph gets its own copy of its tile, so the strips can go when
    // this returns.
    TBitmap largeStrip, smallStrip, arrows;
    largeStrip.LoadFromResourceName(ProgramInstance(), "MAIN_BUTTONS_LARGE");
    smallStrip.LoadFromResourceName(ProgramInstance(), "MAIN_BUTTONS_SMALL");
    arrows.LoadFromResourceName(ProgramInstance(), "MAIN_ARROWS");
    {
        Panel_Buttons = NewPanel(this, this, TAlign::alTop);
        Panel_Buttons->SetHeight(LargeHeight);
    }
    {
        Panel_Arrows = NewPanel(this, Panel_Buttons, TAlign::alLeft);
        Panel_Arrows->SetWidth(ArrowColumnWidth);
    }
    {
        SpeedButton_Up = new TSpeedButton(this);
        // Both arrows sit at 0,0 in the same column, and only one is visible at a time. Down
        // starts hidden, and SetButtonSize later picks the pair from the setting.
        CutGlyph(arrows, 0, SpeedButton_Up->Glyph());
        SpeedButton_Up->SetHint(UpArrowHint);
        SpeedButton_Up->SetBounds(0, 0, ArrowSize, ArrowSize);
        SpeedButton_Up->SetParent(Panel_Arrows);
    }
    {
        SpeedButton_Down = new TSpeedButton(this);
        CutGlyph(arrows, 1, SpeedButton_Down->Glyph());
        SpeedButton_Down->SetHint(DownArrowHint);
        SpeedButton_Down->SetBounds(0, 0, ArrowSize, ArrowSize);
        SpeedButton_Down->SetVisible(false);
        SpeedButton_Down->SetParent(Panel_Arrows);
    }
    {
        Panel_LargeButtons = NewPanel(this, Panel_Buttons, TAlign::alClient);
        int left = 0;
        for (int i = 0; i < static_cast<int>(std::size(ButtonDesigns)); ++i) {
            const TButtonDesign& design = ButtonDesigns[i];
            auto* button = new TSpeedButton(this);
            button->SetCaption(design.Caption);
            button->SetHint(design.Hint);
            button->SetLayout(TButtonLayout::blGlyphTop);
            CutGlyph(largeStrip, i, button->Glyph());
            button->SetBounds(left, 0, design.Width, LargeHeight);
            button->SetParent(Panel_LargeButtons);
            LargeButtons.push_back(button);
            left += design.Width;
        }
    }
    {
        Panel_SmallButtons = NewPanel(this, Panel_Buttons, TAlign::alClient);
        // The small set starts hidden and the large set shown, matching the arrows. SetButtonSize
        // applies the stored choice afterwards.
        Panel_SmallButtons->SetVisible(false);
        for (int i = 0; i < static_cast<int>(std::size(ButtonDesigns)); ++i) {
            auto* button = new TSpeedButton(this);
            button->SetHint(ButtonDesigns[i].Hint);
            CutGlyph(smallStrip, i, button->Glyph());
            button->SetBounds(i * SmallWidth, 0, SmallWidth, SmallHeight);
            button->SetParent(Panel_SmallButtons);
            SmallButtons.push_back(button);
        }
    }
    // Each arrow stores the choice first, then SetButtonSize reads it back, so the setting and the
    // display stay the same.
    SpeedButton_Up->OnClick = [this](TComponent*) {
        WriteBool(OptionsSection, "LargeButtons", false);
        SetButtonSize();
    };
    SpeedButton_Down->OnClick = [this](TComponent*) {
        WriteBool(OptionsSection, "LargeButtons", true);
        SetButtonSize();
    };
}

void TMainForm::SetButtonSize() {
    // With no stored choice, the large buttons are used.
    const bool large = ReadBool(OptionsSection, "LargeButtons", true);
    SpeedButton_Up->SetVisible(large);
    SpeedButton_Down->SetVisible(!large);
    Panel_LargeButtons->SetVisible(large);
    Panel_SmallButtons->SetVisible(!large);
    Panel_Buttons->SetHeight(large ? LargeHeight : SmallHeight);
}

void TMainForm::TranslateButtons() {
    // BuildToolbar must run first: this walks LargeButtons and indexes SmallButtons and
    // ButtonDesigns at the same i. Only the large buttons get captions, cut to their own widths,
    // while the small ones get hints only.
    for (size_t i = 0; i < LargeButtons.size(); ++i) {
        TSpeedButton* button = LargeButtons[i];
        button->SetCaption(MakeTextFit(Translate(ButtonDesigns[i].Caption), button->Width()));
        button->SetHint(Translate(ButtonDesigns[i].Hint));
        SmallButtons[i]->SetHint(Translate(ButtonDesigns[i].Hint));
    }
    SpeedButton_Up->SetHint(Translate(UpArrowHint));
    SpeedButton_Down->SetHint(Translate(DownArrowHint));
}

std::string TMainForm::MakeTextFit(const std::string& Text, int Width) {
    // The form's font is copied to its canvas before the caption is measured and cut there.
    Canvas().Font().Assign(Font());
    return ::MakeTextFit(Canvas(), Text, Width);
}
