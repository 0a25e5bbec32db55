#pragma once
// The drop target of URLs: takes a URL and a title from what browsers (a link), the desktop
// (an Internet shortcut file) and editors (text) drag. By default only an http or ftp URL of
// a file is accepted and anything else is refused (no effect, no OnDrop); a window that
// answers every dropped text itself turns that off. Dropped content is read as text only:
// nothing dropped is run or opened. Main thread only.
#include "shell/components/DropTarget.h"

#include <string>

class TDropURLTarget : public TDropTarget {
  public:
    // Dragtypes [dtLink], GetDataOnEnter on.
    explicit TDropURLTarget(TComponent* AOwner);

    // Off: any URL or text that one of the formats gives reaches OnDrop.
    bool DownloadableOnly() const { return downloadableOnly_; }
    void SetDownloadableOnly(bool value) { downloadableOnly_ = value; }

    // Valid in OnEnter, OnDragOver and OnDrop.
    const std::string& URL() const { return url_; }
    const std::string& Title() const { return title_; }

  protected:
    // "UniformResourceLocator", "FileContents", CF_HDROP or CF_TEXT is offered.
    bool HasValidFormats() override;
    // The URL from the first of "UniformResourceLocator", CF_TEXT, "FileContents" (an
    // Internet shortcut's text) and CF_HDROP (a ".url" file) that answers; the title from
    // "FileGroupDescriptor", the shortcut's name, or the URL.
    bool DoGetData() override;
    void ClearData() override;

  private:
    // The text of a format in global memory; false when it is not offered, or not in
    // global memory (which ends the reading).
    enum class TRead { Text, Missing, WrongMedium };
    TRead ReadText(CLIPFORMAT format, LONG index, std::string& text);
    TRead ReadDroppedShortcut();

    std::string url_;
    std::string title_;
    bool downloadableOnly_ = true;
};
