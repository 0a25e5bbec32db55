/*
 * Builds and runs the drop box window. DrawDropBoxPicture paints the picture once into FPicture.
 * The constructor sets up the borderless, translucent, stay-on-top form with its snapping and drop
 * components, restores its stored place, and cuts the window to the picture's shape with RegionOf.
 * Painting copies FPicture to the canvas, so the shape and what is drawn come from one bitmap. A
 * drop reaches DropURLTarget1Drop, which checks the URL and hands it to the download system, and
 * WndProc opens the given menu on a right click on the picture.
 */
#include "shell/DragAndDropBox.h"

#include "engine/Constants.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/Translator.h"
#include "engine/Url.h"
#include "gui/Menus.h"
#include "gui/Prompt.h"
#include "runtime/Exception.h"
#include "shell/Downloads.h"
#include "shell/FormPosition.h"
#include "shell/WindowRegion.h"
#include "shell/components/DropURLTarget.h"
#include "shell/components/SnapForm.h"

#include <memory>
#include <vector>

namespace {

constexpr TColor KeyColor = static_cast<TColor>(RegionKeyColor);
constexpr TColor BadgeColor = static_cast<TColor>(0x8B4513); // a dark blue, as BGR
constexpr TColor ArrowColor = clWhite;
// Without a stored place the box stands this far inside the work area's bottom right
// corner, by the notification area, rather than over the menu of a window at the top left.
constexpr int FirstPlaceInset = 40;

// The window's region from the picture's pixels.
HRGN RegionOf(TBitmap& Picture) {
    // OpaqueRuns takes the whole picture as one array with its width, so the bitmap's rows are
    // copied one after another into a single buffer of width × height values. For the 45 × 45 box
    // that is 2025 values.
    const int width = Picture.Width();
    const int height = Picture.Height();
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = Picture.ScanLine(y);
        pixels.insert(pixels.end(), row, row + width);
    }
    // The region starts empty and each run's rectangle is OR-ed into it. Each temporary part is
    // deleted at once, so only the returned region remains.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const TRegionRect& run : OpaqueRuns(pixels, width, height)) {
        HRGN part = CreateRectRgn(run.Left, run.Top, run.Right, run.Bottom);
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    }
    return region;
}

} // namespace

void DrawDropBoxPicture(TBitmap& Picture) {
    const int size = TForm_DragAndDropBox::BoxSize;
    // The picture is always BoxSize square, the same size the constructor forces on the window.
    Picture.SetSize(size, size);
    TCanvas& canvas = Picture.Canvas();
    canvas.Brush().SetColor(KeyColor);
    // The whole square is first filled with the key colour, so only the corners outside the
    // rounded badge keep it.
    canvas.FillRect({0, 0, size, size});
    canvas.Brush().SetColor(BadgeColor);
    canvas.Pen().SetColor(clBlack);
    canvas.RoundRect(0, 0, size, size, 18, 18);
    // An arrow pointing down into a tray.
    canvas.Brush().SetColor(ArrowColor);
    canvas.Pen().SetColor(ArrowColor);
    canvas.Polygon({{18, 8}, {27, 8}, {27, 20}, {34, 20}, {22, 32}, {11, 20}, {18, 20}});
    canvas.Rectangle(9, 35, 36, 38);
    canvas.Rectangle(9, 29, 12, 38);
    canvas.Rectangle(33, 29, 36, 38);
}

TForm_DragAndDropBox::TForm_DragAndDropBox(TComponent* AOwner, TPopupMenu* Menu)
    : TForm(AOwner), FMenu(Menu) {
    SetName("Form_DragAndDropBox");
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetBorderIcons(0);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetShowInTaskbar(false);
    SetAlphaBlendValue(Opacity);
    SetAlphaBlend(true);
    // This gives the form its box size at once; its place is set later from the stored position.
    SetBounds(Left(), Top(), BoxSize, BoxSize);
    DrawDropBoxPicture(FPicture);
    {
        SnapForm1 = new TSnapForm(this);
        SnapForm1->SetMargin({-5, 5, -5, 5, -5, 5, 5, 5, true});
        SnapForm1->SetAlwaysOnScreen(true);
        SnapForm1->SetAlwaysMoveable(true);
        SnapForm1->SetDetectTaskbar(true);
    }
    {
        DropURLTarget1 = new TDropURLTarget(this);
        DropURLTarget1->SetGetDataOnEnter(false);
        // The box says which drops it cannot take.
        DropURLTarget1->SetDownloadableOnly(false);
        // The handler ignores the event's arguments and reads the dropped URL from the target
        // itself.
        DropURLTarget1->OnDrop = [this](TComponent*, TShiftState, POINT, DWORD&) {
            DropURLTarget1Drop(DropURLTarget1->URL());
        };
        DropURLTarget1->Register(this);
    }
    OnPaint = [this](TComponent*) { Canvas().Draw(0, 0, &FPicture); };
    OnShow = [this](TComponent*) { MakeSureFormIsOnScreen(*this); };
    OnClose = [this](TComponent*, TCloseAction&) { SavePosition(*this); };
    // Without a stored place the box opens near the work area's bottom right. With a work area
    // ending at 1920 × 1040, the default is Left 1920 − 45 − 40 = 1835 and Top 1040 − 45 − 40 =
    // 955.
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    LoadPosition(*this, work.right - BoxSize - FirstPlaceInset,
                 work.bottom - BoxSize - FirstPlaceInset, BoxSize, BoxSize);
    // LoadPosition may restore a stored width and height other than BoxSize, so the size is forced
    // back here while the restored Left and Top stay. The region below is cut after this, on the
    // final size.
    SetBounds(Left(), Top(), BoxSize, BoxSize);
    SetWindowRegion(RegionOf(FPicture));
}

TForm_DragAndDropBox::~TForm_DragAndDropBox() = default;

void TForm_DragAndDropBox::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // A tool window of the desktop: no taskbar button.
    params.WndParent = GetDesktopWindow();
    // WS_EX_APPWINDOW is cleared as well as WS_EX_TOOLWINDOW set, since that style would bring a
    // taskbar button back.
    params.ExStyle = (params.ExStyle | WS_EX_TOOLWINDOW) & ~WS_EX_APPWINDOW;
}

void TForm_DragAndDropBox::WndProc(TMessage& message) {
    // The picture drags the window, so a right click on it arrives as a non-client one.
    if (message.Msg == WM_NCRBUTTONDOWN && FMenu) {
        POINT at;
        GetCursorPos(&at);
        FMenu->Popup(at.x, at.y);
        return;
    }
    TForm::WndProc(message);
}

void TForm_DragAndDropBox::DropURLTarget1Drop(const std::string& Url) {
    Guarded("procedure TForm_DragAndDropBox.DropURLTarget1Drop", [&] {
        auto url = std::make_unique<TUrl>(Url);
        // A URL whose parsed FFileName is empty is refused even with the right protocol. Any
        // protocol string other than exactly "http" or "ftp" is refused as well.
        const bool supported =
            (url->FProtocol == "http" || url->FProtocol == "ftp") && !url->FFileName.empty();
        if (!supported) {
            Prompt().MessageBox(Translate("The URL is not supported for downloading!"), ProductName,
                                MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
            return;
        }
        // Without a download system an accepted URL is dropped without a message. Otherwise the
        // parsed URL moves into the new download info with an empty second argument.
        if (DownloadSystem)
            DownloadSystem->AddDownload(std::make_unique<TLocalDownloadinfo>(std::move(url), ""));
    });
}
