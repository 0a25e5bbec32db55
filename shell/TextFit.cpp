#include "shell/TextFit.h"

#include "gui/Canvas.h"

std::string MakeTextFit(TCanvas& Canvas, const std::string& Text, int Width) {
    const int ellipsis = Canvas.TextWidth("...");
    std::string fitted = Text;
    while (!fitted.empty() && Canvas.TextWidth(fitted) + ellipsis >= Width)
        fitted.pop_back();
    return fitted.size() < Text.size() ? fitted + "..." : Text;
}
