#pragma once
// The edit controls: TEdit (one line), TMemo (several lines) and a read-only rich edit.
// Read-only, colour, password character, a digits-only filter, selection, and OnChange
// from EN_CHANGE.
#include "gui/ScrollStyle.h"
#include "gui/WinControl.h"

#include <string>

class TCustomEdit : public TWinControl {
  public:
    explicit TCustomEdit(TComponent* AOwner);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value);
    // Only the digits and backspace get through (typed keys).
    bool NumbersOnly() const { return numbersOnly_; }
    void SetNumbersOnly(bool value) { numbersOnly_ = value; }
    void SelectAll();
    int SelStart();
    void SetSelStart(int value);
    int SelLength();
    void SetSelLength(int value);
    void Clear() { SetText(""); }

    TNotifyEvent OnChange; // EN_CHANGE

    void KeyPress(char& key) override;

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;

  private:
    bool readOnly_ = false;
    int maxLength_ = 0;
    bool numbersOnly_ = false;
};

class TEdit : public TCustomEdit {
  public:
    explicit TEdit(TComponent* AOwner);
    std::string ClassName() const override { return "TEdit"; }
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char value);

  protected:
    void CreateParams(TCreateParams& params) override;

  private:
    char passwordChar_ = 0;
};

class TMemo : public TCustomEdit {
  public:
    explicit TMemo(TComponent* AOwner);
    std::string ClassName() const override { return "TMemo"; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    int LineCount();
    std::string Lines(int index);
    void AddLine(const std::string& line);

  protected:
    void CreateParams(TCreateParams& params) override;

  private:
    TScrollStyle scrollBars_ = TScrollStyle::ssNone;
    bool wordWrap_ = true;
};

class TRichEdit : public TCustomEdit {
  public:
    explicit TRichEdit(TComponent* AOwner);
    std::string ClassName() const override { return "TRichEdit"; }
    // Appends a line in the given colour.
    void AddLine(const std::string& line, TColor color);
    // Replaces the content with text read as plain text: set as the window text, a text that
    // starts with "{\rtf" would be read as RTF.
    void SetPlainText(const std::string& text);

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
};
