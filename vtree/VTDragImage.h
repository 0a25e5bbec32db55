#pragma once
// A translucent picture that follows the mouse, drawn straight onto the screen: the header
// shows a dragged column button with it. It keeps the screen pixels under itself and puts
// them back as it moves or hides. The picture is blended onto the saved background with a
// constant opacity, or with the picture's own alpha (edges fading from its centre, holes of
// the key colour) times the opacity. GUI thread; Windows only.
#include "gui/Bitmap.h"

#include <objidl.h>

#include <cstdint>

class TCustomVirtualDrawTree;

enum class TVTDragMoveRestriction : uint8_t { NoRestriction, HorizontalOnly, VerticalOnly };

class TVTDragImage {
  public:
    // Window: repainted under the image when a move asks for it (may be null).
    explicit TVTDragImage(HWND Window = nullptr) : window_(Window) {}
    TVTDragImage(const TVTDragImage&) = delete;
    TVTDragImage& operator=(const TVTDragImage&) = delete;
    ~TVTDragImage() { StopDrag(); }

    uint8_t Opacity = 128;
    int8_t ImageBias = 0;  // brightness shift of the picture when it is prepared
    int8_t ResultBias = 0; // brightness shift of the blended result
    bool FadeEdges = false;
    TVTDragMoveRestriction Restriction = TVTDragMoveRestriction::NoRestriction;
    TColor KeyColor = clNone;

    void SetWindow(HWND Window) { window_ = Window; }
    // Copies Picture; ImagePosition is the screen point of its upper-left corner, HotSpot the
    // screen point that later DragTo calls move from. With the OLE drag's data object the
    // system's drag-source image service gets the picture first: when it takes it, the
    // system draws the image and none of this object's shows. Without MMX nothing of its own
    // is prepared.
    void PrepareDrag(TBitmap& Picture, POINT ImagePosition, POINT HotSpot,
                     IDataObject* DataObject = nullptr);
    // The system draws this drag's image.
    bool SystemDragImage() const { return systemDragImage_; }
    // Tree painted (client rectangle R) while the image covers part of it: that part is
    // painted into the saved background instead of onto the screen, clipped to
    // VisibleRegion (screen coordinates), with the window's non-client area when
    // CaptureNCArea; with ReshowDragImage the image is drawn again over the new pixels.
    void RecaptureBackground(TCustomVirtualDrawTree& Tree, RECT R, HRGN VisibleRegion,
                             bool CaptureNCArea, bool ReshowDragImage);
    void ShowImage();
    void HideImage();
    // Moves the image with the mouse (screen point); true when it moved or ForceRepaint is
    // set, in which case the window under it repaints before the background is taken again.
    bool DragTo(POINT P, bool ForceRepaint);
    bool WillMove(POINT P) const;
    RECT GetImageRect() const;
    void StopDrag();
    bool IsVisible() const { return inDrag_ && prepared_ && !hidden_; }
    // The alpha (fourth byte) of the prepared picture, for tests.
    uint8_t AlphaAt(int X, int Y);
    POINT ImagePosition() const { return imagePosition_; }

  private:
    POINT Delta(POINT P) const;
    void BuildAlphaChannel();
    // Blends the picture onto the saved background and puts the result on the screen.
    void Draw(HDC Screen);

    HWND window_;
    TBitmap imageBitmap_, alphaImage_, backImage_;
    POINT imagePosition_{}, lastPosition_{};
    bool hidden_ = false, inDrag_ = false, prepared_ = false;
    bool systemDragImage_ = false;
};
