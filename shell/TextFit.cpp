/*
 * Fits captions by dropping one character at a time, measured on a throwaway bitmap's canvas that
 * carries the control's font.
 */
#include "shell/TextFit.h"

#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Control.h"

std::string MakeTextFit(TCanvas& Canvas, const std::string& Text, int Width) {
    const int ellipsis = Canvas.TextWidth("...");
    std::string fitted = Text;
    // The test uses >=, so the kept text plus "..." must be strictly narrower than Width.
    while (!fitted.empty() && Canvas.TextWidth(fitted) + ellipsis >= Width)
        fitted.pop_back();
    return fitted.size() < Text.size() ? fitted + "..." : Text;
}

void FitCaption(TControl& Control, const std::string& Text, int Room, const std::string& Tail) {
    TBitmap measure;
    TCanvas& canvas = measure.Canvas();
    canvas.Font().Assign(Control.Font());
    const int tail = Tail.empty() ? 0 : canvas.TextWidth(Tail);
    Control.SetCaption(MakeTextFit(canvas, Text, Control.Width() - Room - tail) + Tail);
}
