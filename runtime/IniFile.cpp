#include "runtime/IniFile.h"

#include "runtime/Strings.h"
#include "runtime/WinApi.h"

#include <string_view>

namespace {

// GetPrivateProfileStringA cuts what does not fit, leaving size - 1 characters of a value or
// size - 2 of a list of names (NUL-separated, ending in two NULs); a full buffer therefore
// means "try a larger one".
std::string ProfileString(const char* section, const char* key, const std::string& fileName) {
    const bool list = section == nullptr || key == nullptr;
    std::string buffer(1024, '\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        GetPrivateProfileStringA(section, key, "", buffer.data(), size, fileName.c_str());
        size_t length = list ? buffer.find(std::string_view("\0\0", 2)) : buffer.find('\0');
        if (length == std::string::npos) length = size;
        if (length < size - (list ? 2 : 1)) {
            // A list keeps the terminator of its last name for the split.
            buffer.resize(list && length > 0 ? length + 1 : length);
            return buffer;
        }
        buffer.assign(buffer.size() * 2, '\0');
    }
}

std::vector<std::string> SplitNulList(const std::string& list) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < list.size()) {
        const size_t end = list.find('\0', start);
        const size_t stop = end == std::string::npos ? list.size() : end;
        if (stop > start) names.push_back(list.substr(start, stop - start));
        start = stop + 1;
    }
    return names;
}

// Wine's profile writer drops a value of this length or more (or keeps only its length
// modulo 65536) and still reports success, so such a write is read back to be sure.
constexpr size_t CheckedLength = 32767;

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}
bool IsOuterBlank(char c) {
    return c == ' ' || c == '\t';
}

// A line break would end the value and start a line of its own (a key or a section of the
// text's choosing), so line breaks are written as blanks.
std::string OneLine(std::string value) {
    for (char& c : value) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return value;
}

// The profile functions drop blanks around a value and one pair of enclosing quotes when
// they read it, so such a value is written inside double quotes to come back unchanged.
std::string Protect(const std::string& value) {
    if (value.empty()) return value;
    const bool blanks = IsOuterBlank(value.front()) || IsOuterBlank(value.back());
    const bool quoted =
        value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
    return blanks || quoted ? '"' + value + '"' : value;
}

} // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
    // Passing the default through the profile function would lose its trailing blanks, and
    // an empty value must stay empty even when the default is not.
    std::string value = ProfileString(section.c_str(), ident.c_str(), fileName_);
    if (value.empty() && !defaultValue.empty() && !ValueExists(section, ident)) return defaultValue;
    return value;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) const {
    const std::string line = OneLine(value);
    const std::string stored = Protect(line);
    if (!WritePrivateProfileStringA(section.c_str(), ident.c_str(), stored.c_str(),
                                    fileName_.c_str()) ||
        (stored.size() >= CheckedLength && ReadString(section, ident, "") != line))
        throw EIniFileException("Unable to write to " + fileName_);
}

int64_t TIniFile::ReadInteger(const std::string& section, const std::string& ident,
                              int64_t defaultValue) const {
    return StrToIntDef(ReadString(section, ident, ""), defaultValue);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident,
                            int64_t value) const {
    WriteString(section, ident, IntToStr(value));
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident,
                        bool defaultValue) const {
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) const {
    WriteString(section, ident, value ? "1" : "0");
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    return SplitNulList(ProfileString(section.c_str(), nullptr, fileName_));
}

std::vector<std::string> TIniFile::ReadSections() const {
    return SplitNulList(ProfileString(nullptr, nullptr, fileName_));
}

bool TIniFile::SectionExists(const std::string& section) const {
    return !ReadSection(section).empty();
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    for (const std::string& name : ReadSection(section)) {
        if (SameText(name, ident)) return true;
    }
    return false;
}

void TIniFile::EraseSection(const std::string& section) const {
    if (!WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, fileName_.c_str()))
        throw EIniFileException("Unable to write to " + fileName_);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) const {
    WritePrivateProfileStringA(section.c_str(), ident.c_str(), nullptr, fileName_.c_str());
}

void TIniFile::UpdateFile() const {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName_.c_str());
}
