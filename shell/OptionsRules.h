#pragma once
// The rules of the options dialog that need no window: how stored words map to its combo
// items, the connection types, the scheduler's half-hour slots, the extension list as
// stored, the proxy found in the system's settings, the numbers its numeric edits accept,
// and the settings it writes, gathered first and written together. Portable.
#include "runtime/DateTime.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

constexpr const char* DefaultLanguageName = "English <default>";

// The connection types of the combo, in order; the last, "Other", takes the speed typed.
constexpr int ConnectionTypeCount = 11;
constexpr int OtherConnectionType = 10;
const char* ConnectionTypeName(int Index);
int ConnectionTypeBps(int Index); // 0 for "Other"
// The item of a stored type (exact text); "Other" when none has it.
int ConnectionTypeIndex(const std::string& Stored);

// Date-folder parts: item 0 is empty ("none"), then "Year", "Month", "Day".
int DatePartIndex(const std::string& Stored);
std::string DatePartWord(int Index);
// Dividers: item 0 is empty ("none"), then "-" and "_".
int DividerIndex(const std::string& Stored);
std::string DividerWord(int Index);

// Scheduler slots: slot k is k x 30 minutes after midnight, 0 to 47.
constexpr int TimeSlotCount = 48;
TDateTime TimeSlotTime(int Slot);
// A stored slot index, slot 0 when out of range.
int ValidTimeSlot(int Stored);

// The extension memo as stored: runs of blanks made one, trimmed, lower case.
std::string NormaliseExtensions(const std::string& Text);

// The proxy named for one protocol ("http" or "ftp") in the system's "ProxyServer" text:
// its "<protocol>=" entry up to the next ";", or the whole text when it has no "=" at all;
// a scheme prefix and a path are dropped, a bracketed IPv6 address is read whole (without its
// brackets). Nothing when neither gives an address or a port.
struct TProxyAddress {
    std::string Address;
    std::string Port;
};
std::optional<TProxyAddress> FindSystemProxy(const std::string& ProxyServer,
                                             const std::string& Protocol);

// A numeric edit's text as the number stored: one or more digits whose value times Factor
// fits a 32-bit signed number. Nothing for anything else (empty, too large).
std::optional<int> OptionNumber(const std::string& Text, int Factor = 1);

// Settings gathered before any is written, so that a refusal leaves all of them unwritten.
// Keys of the "Options" section; a key listed as protected is written protected.
class TOptionWrites {
  public:
    void Bool(const std::string& Key, bool Value);
    void Integer(const std::string& Key, int Value);
    void String(const std::string& Key, const std::string& Value);
    void DateTime(const std::string& Key, TDateTime Value);
    // Writes every value, in the order given.
    void Apply() const;
    size_t Count() const { return FValues.size(); }

  private:
    std::vector<std::pair<std::string, std::variant<bool, int, std::string, TDateTime>>> FValues;
};
