#pragma once
// Shortens a caption with "..." so that it fits a width in the canvas's font: the main
// window's buttons, the completion window's buttons, the
// dialogs' buttons and labels, the download window's status. GUI thread only.
#include <string>

class TCanvas;
class TControl;

// Text itself when it and "..." together are narrower than Width; else as many of its first
// characters as are, with "..." behind them ("..." alone when none are).
std::string MakeTextFit(TCanvas& Canvas, const std::string& Text, int Width);

// What a button's frame and margins leave of its width for the caption.
constexpr int ButtonCaptionRoom = 20;

// The control's caption := Text fitted, in the control's own font, to its width less Room
// (the room a button's frame and margins take) and less Tail, then Tail, whole.
void FitCaption(TControl& Control, const std::string& Text, int Room, const std::string& Tail = "");
