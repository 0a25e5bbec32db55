/*
 * Adapts each download's forms to the coordinator's window interfaces. Each link owns its form
 * through a unique_ptr, so the form is destroyed with the link. The inline members pass each call
 * straight on to the form's own method.
 */
#pragma once
// The coordinator's interfaces of a download's windows over the program's windows: each
// link owns its window, so the window's own class keeps the class library's names. GUI
// thread only.
#include "shell/Download.h"
#include "shell/DownloadFileInfo.h"
#include "shell/DownloadWindows.h"

#include <memory>
#include <string>

class TFileInfoWindowLink : public TFileInfoWindow {
  public:
    // The form must not be null, because the inline members dereference FForm without a check.
    explicit TFileInfoWindowLink(std::unique_ptr<TForm_DownloadFileInfo> Form);
    void Show() override;
    void BringToFront() override;
    bool Visible() const override { return FForm->Visible(); }
    void SetSizeText(const std::string& Text) override { FForm->SetSizeText(Text); }
    void ShowError(const std::string& Text, uint32_t Color) override {
        FForm->ShowError(Text, Color);
    }
    void CategoriesChanged() override { FForm->CategoriesChanged(); }
    // Gives the concrete form for what the interface does not reach. The reference is valid only
    // while the link lives.
    TForm_DownloadFileInfo& Form() { return *FForm; }

  private:
    std::unique_ptr<TForm_DownloadFileInfo> FForm;
};

class TDownloadWindowLink : public TDownloadWindow {
  public:
    explicit TDownloadWindowLink(std::unique_ptr<TForm_Download> Form);
    void Show(bool Activate) override;
    void Hide() override { FForm->Hide(); }
    void Close() override { FForm->Close(); }
    bool Visible() const override { return FForm->Visible(); }
    void Refresh() override { FForm->UpdateInfo(); }
    void SetCaption(const std::string& Text) override { FForm->SetCaption(Text); }
    void SetStatusText(const std::string& Text, uint32_t Color) override {
        FForm->SetStatusText(Text, Color);
    }
    void RefreshSlot(TPartDownloadSlot& Slot) override { FForm->UpdatePartDownloadSlotInfo(Slot); }
    void RemoveSlot(TPartDownloadSlot& Slot) override { FForm->DeletePartDownloadSlotInfo(Slot); }
    TForm_Download& Form() { return *FForm; }

  private:
    std::unique_ptr<TForm_Download> FForm;
    bool FPlaced = false;
};
