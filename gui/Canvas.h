#pragma once
// A drawing surface over a device context, with its own font, pen and brush that it selects
// into the context when a drawing call needs them. The canvas never owns the context it was
// given with SetHandle; subclasses that make their own context (control and bitmap canvases)
// free it themselves. Main thread only.
#include "gui/GraphicsObjects.h"

#include <string>
#include <vector>

class TCanvas;

// Something a canvas can draw: bitmaps and icons.
class TGraphic {
  public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;
    virtual void Draw(TCanvas& canvas, const RECT& rect) = 0;
};

class TCanvas {
  public:
    TCanvas();
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The context with every tool selected.
    HDC Handle();
    void SetHandle(HDC value);
    bool HandleAllocated() const { return dc_ != nullptr; }

    TFont& Font() { return font_; }
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    POINT PenPos() const;
    void SetPenPos(POINT value) { MoveTo(value.x, value.y); }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const RECT& rect) { Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Polygon(const std::vector<POINT>& points);
    void FillRect(const RECT& rect);
    void FrameRect(const RECT& rect);
    void DrawFocusRect(const RECT& rect);
    void TextOut(int x, int y, const std::string& text);
    void TextRect(const RECT& rect, int x, int y, const std::string& text);
    SIZE TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }
    // Wide text (the tree's captions and export) through the system's wide functions.
    void TextOut(int x, int y, const std::wstring& text);
    void TextRect(const RECT& rect, int x, int y, const std::wstring& text);
    SIZE TextExtent(const std::wstring& text);
    int TextWidth(const std::wstring& text) { return TextExtent(text).cx; }
    int TextHeight(const std::wstring& text) { return TextExtent(text).cy; }
    // DrawTextW with its DT_* format; with DT_CALCRECT it only measures, into rect. Returns
    // the height of the text.
    int DrawWideText(RECT& rect, const std::wstring& text, UINT format);
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const RECT& rect, TGraphic* graphic);
    // A raster copy (CopyMode) from another canvas.
    void CopyRect(const RECT& dest, TCanvas& source, const RECT& sourceRect);
    DWORD CopyMode() const { return copyMode_; }
    void SetCopyMode(DWORD value) { copyMode_ = value; }
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);
    RECT ClipRect();

    std::function<void(TCanvas* Sender)> OnChange;

  protected:
    // Subclasses make their context here when Handle() is asked for one.
    virtual void CreateHandle() {}
    // Puts the original tools back; call before the context is released.
    void DeselectTools();

  private:
    enum : unsigned { kFont = 1, kPen = 2, kBrush = 4 };
    void Require(unsigned state);
    void ToolChanged(unsigned state);

    HDC dc_ = nullptr;
    unsigned selected_ = 0;
    HGDIOBJ oldFont_ = nullptr, oldPen_ = nullptr, oldBrush_ = nullptr;
    TFont font_;
    TPen pen_;
    TBrush brush_;
    DWORD copyMode_ = SRCCOPY;
};
