#include "shell/TextFit.h"

#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Control.h"

std::string MakeTextFit(TCanvas& Canvas, const std::string& Text, int Width) {
    const int ellipsis = Canvas.TextWidth("...");
    std::string fitted = Text;
    while (!fitted.empty() && Canvas.TextWidth(fitted) + ellipsis >= Width)
        fitted.pop_back();
    return fitted.size() < Text.size() ? fitted + "..." : Text;
}

void FitCaption(TControl& Control, const std::string& Text, int Room) {
    TBitmap measure;
    measure.Canvas().Font().Assign(Control.Font());
    Control.SetCaption(MakeTextFit(measure.Canvas(), Text, Control.Width() - Room));
}
