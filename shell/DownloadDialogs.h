#pragma once
// The program's windows around its downloads, behind one object the main window owns: the
// windows the coordinator makes for a download (the save-as window, the window of a
// running download), the login windows (owned here and freed after they closed), and the
// add-URL and properties windows (made on first use and kept). The main window's units
// see none of the window classes. The text viewers and the about box are here too. A modal
// window asked for while it is open is brought to the front and the call returns as
// cancelled. GUI thread only.
#include "shell/DownloadWindows.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TCategory;
class TForm_AboutBox;
class TForm_AddCategory;
class TForm_AddURL;
class TForm_Auth;
class TForm_Properties;
class TForm_Viewer;
class TLocalDownloadinfo;
struct TCategoryNode;

class TDownloadDialogs : public TDownloadWindowFactory, public TLoginWindows {
  public:
    TDownloadDialogs();
    ~TDownloadDialogs() override;
    TDownloadDialogs(const TDownloadDialogs&) = delete;
    TDownloadDialogs& operator=(const TDownloadDialogs&) = delete;

    std::unique_ptr<TFileInfoWindow> CreateFileInfoWindow(TDownloadId Id,
                                                          TDownloader& Downloader) override;
    std::unique_ptr<TDownloadWindow> CreateDownloadWindow(TDownloadId Id,
                                                          TDownloader& Downloader) override;
    std::unique_ptr<TCompleteWindow> CreateCompleteWindow(TDownloadId Id,
                                                          TDownloader& Downloader) override;

    // A login window per asking part.
    void AskLogin(TDownloadId Id, TDownloader& Downloader, TPartDownloadSlot& Slot) override;
    void CloseLogins(TDownloadId Id) override;
    const std::vector<std::unique_ptr<TForm_Auth>>& LoginWindows() const { return FLogins; }

    // The add-URL window, modal: the URL to download ("http://" put in front when it has no
    // "://", also in the window), "" for a text that is no http or ftp URL with a host, or
    // nothing when cancelled.
    std::optional<std::string> AskUrl();
    // The properties window of the record, modal; on OK true with the window's target,
    // description and whether that target may replace a file there.
    bool EditProperties(TLocalDownloadinfo& Info, std::string& Target, std::string& Description,
                        bool& OverwriteTarget);
    // The add-category window for a new category under Parent (the tree's root when null):
    // on OK the category is made, added to the list and the tree, and stored; null when
    // cancelled. Its switches start from "ShowSaveDialog" and "ShowCompletedDialog".
    TCategory* NewCategory(TCategoryNode* Parent);
    // The same window for a category that exists: on OK it takes the window's entries
    // (its tree node the new name) and is stored.
    bool EditCategory(TCategory& Category);
    // The about box, modal (made on first use and kept).
    void ShowAbout();
    // A new text viewer of the file, in the colour, shown without waiting; each is freed
    // once closed. False when the file cannot be read.
    bool ViewFile(const std::string& FileName, uint32_t Color);
    const std::vector<std::unique_ptr<TForm_Viewer>>& Viewers() const { return FViewers; }
    TForm_AboutBox* AboutBox() const { return FAbout.get(); }
    TForm_AddURL* AddUrlWindow() const { return FAddUrl.get(); }
    // Made per use, freed after it.
    TForm_AddCategory* CategoryWindow() const { return FCategory.get(); }
    TForm_Properties* PropertiesWindow() const { return FProperties.get(); }

    // Handed to each save-as window: the program's first command-line argument and the
    // normal end of the program. Its "New..." button opens NewCategory.
    std::string CommandLineArgument;
    std::function<void()> OnEndProgram;
    // The categories changed (a category was made or edited here).
    std::function<void()> OnCategoriesChanged;
    // Handed to each download window: the properties window of a record.
    std::function<void(TLocalDownloadinfo& Info)> OnShowProperties;

  private:
    void LoginClosed(TForm_Auth* Form);
    void ViewerClosed(TForm_Viewer* Form);

    std::vector<std::unique_ptr<TForm_Auth>> FLogins;
    std::unique_ptr<TForm_AddURL> FAddUrl;
    std::unique_ptr<TForm_Properties> FProperties;
    std::unique_ptr<TForm_AddCategory> FCategory;
    std::unique_ptr<TForm_AboutBox> FAbout;
    std::vector<std::unique_ptr<TForm_Viewer>> FViewers;
};
