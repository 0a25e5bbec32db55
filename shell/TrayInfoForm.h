#pragma once
// The info window of a tray progress icon, shown while the left button is held on the icon:
// the download's file name, its two bars, its rate and its time left, redrawn every 100 ms.
// It asks for its download by a function each time, so a download that went shows nothing
// more; moving the mouse 17 pixels away from where it was pressed asks for it to be hidden.
// GUI thread only.
#include "gui/Form.h"
#include "runtime/Timer.h"

#include <functional>
#include <string>

class TDownloader;

class TTrayInfoForm : public TForm {
  public:
    static constexpr int FormWidth = 400;
    static constexpr int FormHeight = 150;
    // How far the mouse may move from the press before the window goes.
    static constexpr int PressSlack = 17;

    // Downloader: the running download, or null once it went. Leave: asked once the mouse
    // moved away; it may hide and release the window.
    TTrayInfoForm(const std::string& FileName, POINT PressPoint,
                  std::function<TDownloader*()> Downloader, std::function<void()> Leave);
    std::string ClassName() const override { return "TTrayInfoForm"; }

    // One step of the 100 ms timer.
    void OnInfoFormTimer();
    // Stops the timer and forgets both functions: the window's owner is going.
    void Detach();
    // The rate and time-left lines: only their titles while the download is not running (it
    // failed, or counts down to a retry), when its values would be stale.
    static std::string RateLine(TDownloader& Downloader);
    static std::string TimeLeftLine(TDownloader& Downloader);

  protected:
    void CreateParams(TCreateParams& params) override;

  private:
    void PaintInfo();

    const std::string FFileName;
    const POINT FPressPoint;
    std::function<TDownloader*()> FDownloader;
    std::function<void()> FLeave;
    TTimer FTimer;
};
