/*
 * Wraps the system date-and-time picker control around a TDateTime: value_ holds the value while
 * no window exists, and the window holds it while one does. CreateWnd pushes value_ into each new
 * window, and DestroyingWnd reads it back before the window goes, so the RecreateWnd in SetKind
 * keeps the chosen date. Conversion to and from SYSTEMTIME goes through the runtime's date and
 * time encode and decode routines.
 */
#include "gui/DateTimePicker.h"

#include <commctrl.h>

#include <cmath>

namespace {

SYSTEMTIME ToSystemTime(TDateTime value) {
    int year, month, day, hour, min, sec, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(min);
    st.wSecond = static_cast<WORD>(sec);
    st.wMilliseconds = static_cast<WORD>(msec);
    return st;
}

TDateTime FromSystemTime(const SYSTEMTIME& st) {
    return EncodeDate(st.wYear, st.wMonth, st.wDay) +
           EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

} // namespace

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner), value_(Now()) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 186, 21);
}

void TDateTimePicker::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, DATETIMEPICK_CLASSA);
    params.Style |= kind_ == TDateTimeKind::dtkTime ? DTS_TIMEFORMAT : DTS_SHORTDATEFORMAT;
}

void TDateTimePicker::CreateWnd() {
    TWinControl::CreateWnd();
    SetDateTime(value_);
}

void TDateTimePicker::DestroyingWnd() {
    // Called only for its side effect: it copies the window's current value into value_ so the
    // value outlives this window.
    DateTime();
    TWinControl::DestroyingWnd();
}

void TDateTimePicker::SetKind(TDateTimeKind value) {
    if (value == kind_) return;
    kind_ = value;
    RecreateWnd();
}

TDateTime TDateTimePicker::DateTime() {
    if (HandleAllocated()) {
        SYSTEMTIME st{};
        // When the control reports no valid time, value_ keeps its earlier value.
        if (SendMessageA(handle_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID)
            value_ = FromSystemTime(st);
    }
    return value_;
}

void TDateTimePicker::SetDateTime(TDateTime value) {
    value_ = value;
    if (!HandleAllocated()) return;
    SYSTEMTIME st = ToSystemTime(value);
    SendMessageA(handle_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

void TDateTimePicker::WndProc(TMessage& message) {
    // Every reflected notification ends here without the default handling; only a date or time
    // change raises OnChange.
    if (message.Msg == CN_NOTIFY) {
        if (reinterpret_cast<NMHDR*>(message.LParam)->code == DTN_DATETIMECHANGE && OnChange)
            OnChange(this);
        return;
    }
    TWinControl::WndProc(message);
}
