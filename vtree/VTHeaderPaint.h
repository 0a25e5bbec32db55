#pragma once
// Paints the header's column buttons (caption, sort glyph, drop mark, hot and pressed looks)
// in the four header styles or the system's visual style, into one reused off-screen bitmap
// that is then copied to the target. GUI thread; Windows only.
#include "gui/Bitmap.h"
#include "gui/ImageList.h"
#include "gui/Themes.h"
#include "vtree/VTHeader.h"

#include <functional>

// Where an owner-drawn button shows a drop mark.
enum class TVTDropMarkMode : uint8_t { dmmNone, dmmLeft, dmmRight };

// Draws one owner-drawn column button (vsOwnerDraw under hoOwnerDraw) in R of Canvas.
using TVTHeaderOwnerDraw =
    std::function<void(TCanvas& Canvas, const TVirtualTreeColumn& Column, const RECT& R, bool Hot,
                       bool Pressed, TVTDropMarkMode DropMark)>;

// What the painter needs of the tree besides the header.
struct TVTHeaderPaintContext {
    TFont* Font = nullptr;           // the header's font
    HTHEME Theme = nullptr;          // the "header" theme data when the tree uses themes
    TImageList* Utilities = nullptr; // the tree's utility tiles, or none
    TImageList* Images = nullptr;    // the columns' images, when the header shows them
    TVTHeaderOwnerDraw OwnerDraw;    // set while owner drawing is on
    bool Enabled = true;             // the tree is enabled
    bool Bevel = false;              // the tree draws a bevel round itself
};

// Utility tiles the header draws.
enum TVTUtilityTile : int {
    utDropMarkLeft = 0,
    utDropMarkRight = 1,
    utSortDescending = 2,
    utSortAscending = 3,
    utThemedSortDescending = 4,
    utThemedSortAscending = 5,
    utHotUnderlineLeft = 6,
    utHotUnderlineMiddle = 7,
    utHotUnderlineRight = 8,
};
constexpr int UtilityTileSize = 16;

class TVTHeaderPainter {
  public:
    explicit TVTHeaderPainter(TVTHeader& Header) : header_(Header) {}
    const TVTHeader& Header() const { return header_; }
    // Paints the header area R (header pixels: x from the header's left, y from its top)
    // onto DC at R's place; the columns start at HOffset.
    void PaintHeader(HDC DC, const RECT& R, int HOffset, const TVTHeaderPaintContext& Context);

  private:
    struct Button;
    void PaintButton(TCanvas& Canvas, const Button& B, const TVTHeaderPaintContext& Context);
    void PaintBackground(TCanvas& Canvas, const Button& B, const TVTHeaderPaintContext& Context);
    void DrawButtonText(TCanvas& Canvas, const std::wstring& Caption, RECT Bounds, bool Enabled,
                        bool Hot, UINT Format);
    void DrawXPStyleButton(TCanvas& Canvas, const RECT& R, bool DrawDivider, bool Pressed, bool Hot,
                           TImageList* Utilities);

    TVTHeader& header_;
    TBitmap bitmap_;
};

// Draws one utility tile, or only its top Height rows.
void DrawUtilityTile(TCanvas& Canvas, TImageList& Utilities, int Tile, int X, int Y,
                     int Height = UtilityTileSize);
