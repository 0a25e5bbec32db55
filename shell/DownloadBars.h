#pragma once
// A running download's two bars, as the download list's status cell and the tray icon's
// info window show them: the whole file's progress in the upper box (done colour), one
// segment per active part in the lower box (downloading colour). Windows only; GUI thread.
#include "gui/Canvas.h"

class TDownloader;

void DrawDownloadBars(TCanvas& Canvas, const RECT& Upper, const RECT& Lower,
                      TDownloader& Downloader);
