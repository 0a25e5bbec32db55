#pragma once
// Shortens a caption with "..." so that it fits a width in the canvas's font: the main
// window's buttons, the completion window's buttons. GUI thread only.
#include <string>

class TCanvas;

// Text itself when it and "..." together are narrower than Width; else as many of its first
// characters as are, with "..." behind them ("..." alone when none are).
std::string MakeTextFit(TCanvas& Canvas, const std::string& Text, int Width);
