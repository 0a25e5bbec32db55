/*
 * Shows a borderless, always-on-top window, centred on the screen, that redraws a download's
 * progress every 100 ms until the mouse moves off. The constructor sets the paint handler and
 * starts the timer. Each tick either calls Leave, once the cursor is PressSlack pixels from the
 * press point on either axis, or invalidates the window. Each paint calls the Downloader function
 * anew and draws only the frame when it returns null. FDownloader and FLeave are read by both the
 * timer and the paint; Detach empties both and stops the timer, so neither calls into an owner
 * that is going.
 */
#include "shell/TrayInfoForm.h"

#include "engine/DMDownloader.h"
#include "engine/Translator.h"
#include "gui/Screen.h"
#include "runtime/Exception.h"
#include "runtime/WideText.h"
#include "shell/DownloadBars.h"

#include <cstdlib>

namespace {

constexpr int TextLeft = 12;
constexpr int RightMargin = 14;
constexpr uint32_t RefreshMs = 100;
constexpr TColor NameColor = static_cast<TColor>(0x800000); // navy

// The text at (Left, Top), cut with "..." to end before Right.
void FittedText(TCanvas& Canvas, int Left, int Top, int Right, const std::string& Text) {
    // The rectangle is one line high: the height of "Ag", which covers both ascenders and
    // descenders.
    RECT rect{Left, Top, Right, Top + Canvas.TextHeight(L"Ag")};
    Canvas.DrawWideText(rect, AnsiToWide(Text), DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

} // namespace

TTrayInfoForm::TTrayInfoForm(const std::string& FileName, POINT PressPoint,
                             std::function<TDownloader*()> Downloader, std::function<void()> Leave)
    : TForm(nullptr), FFileName(FileName), FPressPoint(PressPoint),
      FDownloader(std::move(Downloader)), FLeave(std::move(Leave)) {
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetCaption(FileName);
    SetColor(clWhite);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetShowInTaskbar(false);
    // This centres the window; on a 1920 x 1080 screen it sits at (760, 465).
    SetBounds((Screen.Width() - FormWidth) / 2, (Screen.Height() - FormHeight) / 2, FormWidth,
              FormHeight);
    OnPaint = [this](TComponent*) { PaintInfo(); };
    FTimer.SetEnabled(false);
    FTimer.SetInterval(RefreshMs);
    FTimer.OnTimer = [this](TTimer*) { OnInfoFormTimer(); };
    FTimer.SetEnabled(true);
}

void TTrayInfoForm::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.WndParent = GetDesktopWindow();
}

void TTrayInfoForm::OnInfoFormTimer() {
    Guarded("procedure TTrayIconListItem.OnInfoFormTimer(Sender: TObject)", [&] {
        POINT at;
        // With the press at (100, 100), the cursor at (117, 100) hides the window, but (116, 116)
        // does not. If GetCursorPos fails, the window just keeps repainting.
        if (GetCursorPos(&at) && (std::abs(at.x - FPressPoint.x) >= PressSlack ||
                                  std::abs(at.y - FPressPoint.y) >= PressSlack)) {
            // The timer is stopped before Leave runs, so a further tick cannot ask a second time
            // while the window is being released.
            FTimer.SetEnabled(false);
            // A copy: the owner detaches and releases this window in it.
            if (const std::function<void()> leave = FLeave) leave();
            return;
        }
        // The cursor is still near, so the window repaints to show fresh figures.
        Invalidate();
    });
}

void TTrayInfoForm::Detach() {
    FTimer.SetEnabled(false);
    // After this, paints draw only the frame and Leave is never called.
    FDownloader = nullptr;
    FLeave = nullptr;
}

void TTrayInfoForm::PaintInfo() {
    Guarded("procedure TTrayIconListItem.PaintInfoForm", [&] {
        TCanvas& canvas = Canvas();
        const int w = Width();
        const int h = Height();
        canvas.Brush().SetColor(clWhite);
        canvas.FillRect({0, 0, w, h});
        // A frame two pixels wide.
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
        canvas.Pen().SetColor(clBlack);
        canvas.Rectangle(1, 1, w - 1, h - 1);
        canvas.Rectangle(2, 2, w - 2, h - 2);
        // The download is asked for at every paint; once it is gone, only the background and the
        // frame are drawn.
        TDownloader* downloader = FDownloader ? FDownloader() : nullptr;
        if (!downloader) return;
        const int right = w - RightMargin;
        canvas.Font().SetColor(NameColor);
        canvas.Font().SetStyle(fsBold);
        FittedText(canvas, TextLeft, 12, right, FFileName);
        // The bars need a solid brush; text afterwards goes back to a clear brush so its cells
        // leave the white background as it is.
        canvas.Brush().SetStyle(TBrushStyle::bsSolid);
        // Two bars, each 20 pixels high, at y 32 and 57, with 5 pixels between them.
        DrawDownloadBars(canvas, {TextLeft, 32, right, 52}, {TextLeft, 57, right, 77}, *downloader);
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
        canvas.Font().SetColor(clBlack);
        canvas.Font().SetStyle(0);
        // The rate line goes at y 90 and the time-left line at y 110, both cut to end before the
        // right margin.
        FittedText(canvas, TextLeft, 90, right, RateLine(*downloader));
        FittedText(canvas, TextLeft, 110, right, TimeLeftLine(*downloader));
    });
}

std::string TTrayInfoForm::RateLine(TDownloader& Downloader) {
    const std::string title = Translate("Transfer Rate:");
    // While running, the line reads "Transfer Rate: " followed by the downloader's rate text and
    // the translated "kB/s".
    return Downloader.Running()
               ? title + " " + Downloader.TransferRate() + " " + Translate("kB/s")
               : title;
}

std::string TTrayInfoForm::TimeLeftLine(TDownloader& Downloader) {
    const std::string title = Translate("Time Left:");
    return Downloader.Running() ? title + " " + Downloader.TimeLeft() : title;
}
