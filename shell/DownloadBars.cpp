/*
 * Paints a download's progress into two boxes. The upper box shows the whole file's bytes done as
 * one bar, and the lower one shows each active part's range and progress as segments placed by
 * PartSegments.
 */
#include "shell/DownloadBars.h"

#include "engine/DMDownloader.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/LocalDownloadInfo.h"
#include "shell/ProgressBars.h"

#include <vector>

namespace {

// The segments end this far inside the lower box's right edge.
constexpr int SegmentRightGap = 2;

void Box(TCanvas& Canvas, const RECT& R) {
    Canvas.Brush().SetColor(clWhite);
    Canvas.Pen().SetColor(clBlack);
    Canvas.Rectangle(R);
}

void Bar(TCanvas& Canvas, const RECT& R, TColor Color) {
    // A zero or negative width draws nothing, so a bar with no bytes done leaves the box white.
    if (R.right <= R.left) return;
    Canvas.Brush().SetColor(Color);
    Canvas.Pen().SetColor(Color);
    Canvas.Rectangle(R);
}

} // namespace

void DrawDownloadBars(TCanvas& Canvas, const RECT& Upper, const RECT& Lower,
                      TDownloader& Downloader) {
    const int64_t size = Downloader.FInfo->FileSize;
    Box(Canvas, Upper);
    // Both bars sit 2 pixels inside their box on every side.
    const int inner = Upper.right - Upper.left - 4;
    const int done = ProgressWidth(Downloader.TransferCount(), size, inner);
    Bar(Canvas, {Upper.left + 2, Upper.top + 2, Upper.left + 2 + done, Upper.bottom - 2},
        static_cast<TColor>(ColorDone));

    Box(Canvas, Lower);
    std::vector<TPartProgress> parts;
    for (const auto& slot : Downloader.FSlots.FActive) {
        // An end byte of 0 or less means the part runs to the end of the file; for a 1000-byte
        // file that is byte 999.
        const int64_t end = slot->FEndByte > 0 ? slot->FEndByte : size - 1;
        parts.push_back({slot->FStartByte, end, slot->TransferCount()});
    }
    for (const TPartSegment& segment :
         PartSegments(parts, size, Lower.left + 2, Lower.right - SegmentRightGap,
                      static_cast<int>(Lower.right - Lower.left) - 2))
        Bar(Canvas, {segment.Left, Lower.top + 2, segment.FillRight, Lower.bottom - 2},
            static_cast<TColor>(ColorDownloading));
}
