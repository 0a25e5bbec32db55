#pragma once
// The system date-and-time picker, as a date or as a time, holding a TDateTime.
#include "gui/WinControl.h"
#include "runtime/DateTime.h"

enum class TDateTimeKind { dtkDate, dtkTime };

class TDateTimePicker : public TWinControl {
  public:
    explicit TDateTimePicker(TComponent* AOwner);
    std::string ClassName() const override { return "TDateTimePicker"; }
    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind value);
    TDateTime DateTime();
    void SetDateTime(TDateTime value);

    TNotifyEvent OnChange; // DTN_DATETIMECHANGE

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyingWnd() override;
    void WndProc(TMessage& message) override;

  private:
    TDateTimeKind kind_ = TDateTimeKind::dtkDate;
    TDateTime value_ = 0;
};
