#pragma once
// A window side that logs what the tree asks of it.
#include "vtree/VTWindow.h"

#include <string>
#include <vector>

class FakeWindow : public TVTWindow {
  public:
    // One entry per request, in the order the tree made them.
    std::vector<std::string> Log;
    // Client size the tree sees; tests may change it before the step they check.
    int32_t Width = 200;
    int32_t Height = 100;
    bool HorizontalBar = false;

    bool HandleAllocated() const override { return true; }
    bool Visible() const override { return true; }
    int32_t ClientWidth() const override { return Width; }
    int32_t ClientHeight() const override { return Height; }
    void Invalidate() override { Log.push_back("Invalidate"); }
    void InvalidateRect(const TVTRect&, bool) override { Log.push_back("InvalidateRect"); }
    void UpdateWindow() override { Log.push_back("UpdateWindow"); }
    void InvalidateHeader() override { Log.push_back("InvalidateHeader"); }
    // Returned as is by HeaderArea; InvalidateHeaderArea logs the rectangle it is given, so a test
    // can check which part of the header is repainted.
    TVTRect HeaderBand; // window coordinates
    TVTRect HeaderArea() override { return HeaderBand; }
    void InvalidateHeaderArea(const TVTRect& R) override {
        Log.push_back("InvalidateHeaderArea " + std::to_string(R.Left) + " " +
                      std::to_string(R.Top) + " " + std::to_string(R.Right) + " " +
                      std::to_string(R.Bottom));
    }
    void UpdateScrollBars(bool) override { Log.push_back("UpdateScrollBars"); }
    void UpdateScrollBar(bool Horizontal, bool DoRepaint) override {
        Log.push_back(std::string("UpdateScrollBar ") + (Horizontal ? "horizontal" : "vertical") +
                      (DoRepaint ? " repaint" : ""));
    }
    void ScrollContent(int32_t DeltaX, int32_t DeltaY, const TVTRect* ClipRect) override {
        Log.push_back("ScrollContent " + std::to_string(DeltaX) + " " + std::to_string(DeltaY) +
                      (ClipRect ? " clipped" : ""));
    }
    // Does nothing and logs nothing, so hot tracking never appears in Log.
    void HotTrackAtCursor() override {}
    bool HorizontalScrollBarShown() const override { return HorizontalBar; }
    // Fixed scroll bar height, counted by the tree only while HorizontalBar is true.
    int32_t HorizontalScrollBarHeight() const override { return 16; }
    void SetRedraw(bool On) override { Log.push_back(On ? "RedrawOn" : "RedrawOff"); }
    void RecreateWindow() override { Log.push_back("RecreateWindow"); }
    void ThemeChanged() override { Log.push_back("ThemeChanged"); }
    void SetOLEDropTarget(bool On) override { Log.push_back(On ? "RegisterDrop" : "RevokeDrop"); }
    void PrepareBitmaps(bool Buttons, bool Lines) override {
        Log.push_back(std::string("PrepareBitmaps") + (Buttons ? " buttons" : "") +
                      (Lines ? " lines" : ""));
    }
    // Logs only the timer id and drops the interval, so a test can look for "StartTimer 5"
    // whatever delay was set.
    void StartTimer(int Id, uint32_t) override {
        Log.push_back("StartTimer " + std::to_string(Id));
    }
    void StopTimer(int Id) override { Log.push_back("StopTimer " + std::to_string(Id)); }
    void FlushClipboard() override { Log.push_back("FlushClipboard"); }
    void FinishCancelledEdit() override { Log.push_back("FinishCancelledEdit"); }
    void CancelHint() override { Log.push_back("CancelHint"); }
    void ScrollToggleArea(int32_t Top, int32_t DeltaY) override {
        Log.push_back("ScrollToggleArea " + std::to_string(Top) + " " + std::to_string(DeltaY));
    }
    void ScrollColumnArea(int32_t Left, int32_t DeltaX) override {
        Log.push_back("ScrollColumnArea " + std::to_string(Left) + " " + std::to_string(DeltaX));
    }
};
