/*
 * Maps the options dialog's stored words to combo items and back, turns scheduler slots into times
 * of day, flattens the extension list, reads one protocol's proxy out of the system's proxy text,
 * checks numeric edits and queues option writes. The word lookups never fail: an unknown word
 * gives item 0, or "Other" for connection types. TOptionWrites holds typed values in a vector
 * until Apply, which writes each to the "Options" section with the writer of its type.
 */
#include "shell/OptionsRules.h"

#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/Strings.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// A combo item's text and its speed in bits per second; "Other" has 0, its speed being typed.
struct TConnectionType {
    const char* Name;
    int Bps;
};
// Index order is combo order, and "Other" must stay at OtherConnectionType, the last index,
// because ConnectionTypeIndex searches only the entries before it.
constexpr TConnectionType ConnectionTypes[ConnectionTypeCount] = {
    {"14.4k", 14400},
    {"28.8k", 28800},
    {"33.6k", 33600},
    {"56.6k", 56600},
    {"ISDN 64k", 64000},
    {"ISDN 128k", 128000},
    {"256k Cable/DSL", 256000},
    {"300k Cable/DSL", 300000},
    {"512k Cable/DSL", 512000},
    {"T1", 1500000},
    {"Other", 0},
};

// Item 0 is only ever written as "none" and never matched on reading, so "none", an empty word and
// an unknown word all give item 0.
const char* const DateParts[] = {"none", "Year", "Month", "Day"};
const char* const Dividers[] = {"none", "-", "_"};

// The search starts at 1, so item 0 is only the fallback: IndexIn(Dividers, "_") is 2, while
// IndexIn(Dividers, "none") is 0.
template <size_t N> int IndexIn(const char* const (&Words)[N], const std::string& Stored) {
    for (size_t i = 1; i < N; ++i)
        if (Stored == Words[i]) return static_cast<int>(i);
    return 0;
}

} // namespace

// No range check: Index must lie in 0 to ConnectionTypeCount - 1.
const char* ConnectionTypeName(int Index) {
    return ConnectionTypes[Index].Name;
}

int ConnectionTypeBps(int Index) {
    return ConnectionTypes[Index].Bps;
}

// An exact, case-sensitive match: "56.6K" gives "Other".
int ConnectionTypeIndex(const std::string& Stored) {
    for (int i = 0; i < OtherConnectionType; ++i)
        if (Stored == ConnectionTypes[i].Name) return i;
    return OtherConnectionType;
}

int DatePartIndex(const std::string& Stored) {
    return IndexIn(DateParts, Stored);
}

// An index out of 1 to 3 is written as "none".
std::string DatePartWord(int Index) {
    return Index >= 1 && Index <= 3 ? DateParts[Index] : "none";
}

int DividerIndex(const std::string& Stored) {
    return IndexIn(Dividers, Stored);
}

std::string DividerWord(int Index) {
    return Index >= 1 && Index <= 2 ? Dividers[Index] : "none";
}

// A fraction of a day: slot 3 gives 3 / 48 = 0.0625, that is 90 of the day's 1440 minutes.
TDateTime TimeSlotTime(int Slot) {
    return Slot / static_cast<double>(TimeSlotCount);
}

int ValidTimeSlot(int Stored) {
    return Stored >= 0 && Stored < TimeSlotCount ? Stored : 0;
}

// Tabs and line ends become blanks, and a blank after a blank is dropped: "PDF\r\n\tZIP " gives
// "PDF ZIP ", then trimmed and lowered, "pdf zip".
std::string NormaliseExtensions(const std::string& Text) {
    std::string flat;
    for (const char c : Text) {
        const char blank = c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
        if (blank == ' ' && !flat.empty() && flat.back() == ' ') continue;
        flat += blank;
    }
    return LowerCase(Trim(flat));
}

std::optional<TProxyAddress> FindSystemProxy(const std::string& ProxyServer,
                                             const std::string& Protocol) {
    // The entry is searched for in the lowered copy, and its value is cut from the original text
    // at the same offset, so the host keeps its letter case.
    const std::string lower = LowerCase(ProxyServer);
    const std::string entry = Protocol + "=";
    std::string text;
    // With "ftp=p:21;http=[::1]:8080" and "http", the text becomes "[::1]:8080", and the bracket
    // branch below gives address "::1" and port "8080".
    if (const size_t at = lower.find(entry); at != std::string::npos) {
        text = ProxyServer.substr(at + entry.size());
        text = text.substr(0, text.find(';'));
    } else if (ProxyServer.find('=') == std::string::npos) {
        text = ProxyServer;
    }
    // Windows also stores the entries as URLs ("http://host:port/"): the scheme and a path
    // are no part of the address.
    if (const size_t scheme = text.find("://"); scheme != std::string::npos)
        text.erase(0, scheme + 3);
    // find gives npos when there is no "/", and substr(0, npos) keeps the whole text.
    text = text.substr(0, text.find('/'));
    TProxyAddress proxy;
    // A bracketed IPv6 address holds colons of its own.
    const size_t close = text.starts_with('[') ? text.find(']') : std::string::npos;
    // "[::1" with no closing bracket falls through to the colon split.
    if (close != std::string::npos) {
        proxy.Address = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        proxy.Port = rest.starts_with(':') ? rest.substr(1) : rest;
    } else if (const size_t colon = text.find(':'); colon != std::string::npos) {
        proxy.Address = text.substr(0, colon);
        proxy.Port = text.substr(colon + 1);
    } else {
        proxy.Port = text;
    }
    // An empty text, for instance no entry for the protocol, ends here.
    if (proxy.Address.empty() && proxy.Port.empty()) return std::nullopt;
    return proxy;
}

// Only digits pass, so no sign or blank reaches stoll and it cannot throw; ten digits at most.
// With Factor 1024, "3000000" gives 3072000000, above 2147483647, and so nothing.
std::optional<int> OptionNumber(const std::string& Text, int Factor) {
    if (Text.empty() || Text.size() > 10 ||
        !std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; }))
        return std::nullopt;
    const int64_t value = std::stoll(Text) * Factor;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int>(value);
}

// Each adder only appends, so a key added twice is written twice, in the order added; nothing
// reaches the registry before Apply.
void TOptionWrites::Bool(const std::string& Key, bool Value) {
    FValues.emplace_back(Key, Value);
}

void TOptionWrites::Integer(const std::string& Key, int Value) {
    FValues.emplace_back(Key, Value);
}

void TOptionWrites::String(const std::string& Key, const std::string& Value) {
    FValues.emplace_back(Key, Value);
}

void TOptionWrites::DateTime(const std::string& Key, TDateTime Value) {
    FValues.emplace_back(Key, Value);
}

// The variant's type picks the writer. A string is written protected only when FindOptionKey lists
// the key as protected; a key it does not know is written plain.
void TOptionWrites::Apply() const {
    for (const auto& [key, value] : FValues) {
        if (const bool* flag = std::get_if<bool>(&value)) {
            WriteBool(OptionsSection, key, *flag);
        } else if (const int* number = std::get_if<int>(&value)) {
            WriteInteger(OptionsSection, key, *number);
        } else if (const TDateTime* time = std::get_if<TDateTime>(&value)) {
            WriteDateTime(OptionsSection, key, *time);
        } else {
            // std::get cannot throw here, because the other three types were ruled out above.
            const std::string& text = std::get<std::string>(value);
            const TOptionKey* entry = FindOptionKey(key);
            if (entry && entry->Protected)
                WriteProtectedString(OptionsSection, key, text);
            else
                WriteString(OptionsSection, key, text);
        }
    }
}
