#pragma once
// The drop box: a small, always-on-top, picture-shaped window without border or taskbar
// button that takes URLs dragged from a browser and adds them as downloads. It snaps to the
// screen's and the taskbar's edges, can be dragged anywhere by its picture, and offers the
// main window's tray menu on a right click. Its place is stored like every window's. GUI
// thread only.
#include "gui/Bitmap.h"
#include "gui/Form.h"

#include <string>

class TDropURLTarget;
class TPopupMenu;
class TSnapForm;

class TForm_DragAndDropBox : public TForm {
  public:
    static constexpr int BoxSize = 45;
    static constexpr BYTE Opacity = 170;

    // Menu is the main window's tray menu (not owned, outlives the box).
    TForm_DragAndDropBox(TComponent* AOwner, TPopupMenu* Menu);
    ~TForm_DragAndDropBox() override;
    std::string ClassName() const override { return "TForm_DragAndDropBox"; }

    // A dropped URL: an "http" or "ftp" URL of a file is added as a download; anything else
    // is refused with a message.
    void DropURLTarget1Drop(const std::string& Url);

    TBitmap& Picture() { return FPicture; }
    TDropURLTarget* DropURLTarget1;
    TSnapForm* SnapForm1;

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;

  private:
    TBitmap FPicture;
    TPopupMenu* FMenu; // not owned
};

// The box's picture: a round badge with an arrow into a tray, on the key colour.
void DrawDropBoxPicture(TBitmap& Picture);
