#pragma once
// The common dialogs as components: open and save file, colour, and the base for the folder
// picker. Execute goes through the prompt service; the service runs ExecuteNative for real.
// The system shows Title; without one, the translated default title (DialogText) when the
// translation knows it, else its own.
#include "gui/Component.h"
#include "gui/GraphicsObjects.h"
#include "runtime/WinApi.h"

#include <string>

class TCommonDialog : public TComponent {
  public:
    using TComponent::TComponent;
    virtual std::string ClassName() const = 0;
    std::string Title() const { return title_; }
    void SetTitle(const std::string& value) { title_ = value; }
    // Shows the dialog; false when the user cancelled.
    bool Execute();
    // Runs the system dialog itself (used by the real prompt service).
    virtual bool ExecuteNative() = 0;

  protected:
    // The window that owns the dialog: the owner component's window when it has one, else
    // the active window.
    HWND OwnerWindow() const;
    // The system's own title in English ("Open"...); empty when there is none to replace.
    virtual std::string DefaultTitle() const { return ""; }
    // The title handed to the system; empty: the system's own.
    std::string SystemTitle() const;

  private:
    std::string title_;
};

using TOpenOptions = unsigned;
constexpr TOpenOptions ofOverwritePrompt = 1;
constexpr TOpenOptions ofHideReadOnly = 2;
constexpr TOpenOptions ofNoChangeDir = 4;
constexpr TOpenOptions ofPathMustExist = 8;
constexpr TOpenOptions ofFileMustExist = 16;
constexpr TOpenOptions ofEnableSizing = 32;

class TOpenDialog : public TCommonDialog {
  public:
    using TCommonDialog::TCommonDialog;
    std::string ClassName() const override { return "TOpenDialog"; }
    std::string FileName() const { return fileName_; }
    void SetFileName(const std::string& value) { fileName_ = value; }
    // "Text files|*.txt|All files|*.*"
    std::string Filter() const { return filter_; }
    void SetFilter(const std::string& value) { filter_ = value; }
    int FilterIndex() const { return filterIndex_; } // 1-based
    void SetFilterIndex(int value) { filterIndex_ = value; }
    std::string InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& value) { initialDir_ = value; }
    std::string DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& value) { defaultExt_ = value; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions value) { options_ = value; }
    bool ExecuteNative() override;

  protected:
    std::string DefaultTitle() const override { return "Open"; }
    bool Run(bool save);

  private:
    std::string fileName_, filter_, initialDir_, defaultExt_;
    int filterIndex_ = 1;
    TOpenOptions options_ = ofHideReadOnly | ofEnableSizing;
};

class TSaveDialog : public TOpenDialog {
  public:
    using TOpenDialog::TOpenDialog;
    std::string ClassName() const override { return "TSaveDialog"; }
    bool ExecuteNative() override;

  protected:
    std::string DefaultTitle() const override { return "Save As"; }
};

class TColorDialog : public TCommonDialog {
  public:
    using TCommonDialog::TCommonDialog;
    std::string ClassName() const override { return "TColorDialog"; }
    TColor Color() const { return color_; }
    void SetColor(TColor value) { color_ = value; }
    bool ExecuteNative() override;

  protected:
    std::string DefaultTitle() const override { return "Color"; }

  private:
    TColor color_ = clBlack;
    COLORREF custom_[16]{};
};
