#pragma once
// A settings file in the platform's INI format, read and written through the private-profile
// functions at every call (nothing is cached). Values never come back cut: long values
// (URLs of thousands of characters) are read whole, and values with outer blanks or
// enclosing quotes survive a round trip. Line breaks in a value are written as blanks, so a
// value stays on its own line. A value the system cannot store raises instead of being
// lost. Any thread; the file name should be a full path (the profile functions look for a
// bare name in the Windows folder).
#include "runtime/Exception.h"

#include <cstdint>
#include <string>
#include <vector>

class EIniFileException : public Exception {
  public:
    using Exception::Exception;
};

class TIniFile {
  public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }

    // A missing key gives the default; a key with an empty value gives "".
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) const;
    // Throws EIniFileException when the file cannot be written.
    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value) const;
    // A value that is not a decimal number gives the default.
    int64_t ReadInteger(const std::string& section, const std::string& ident,
                        int64_t defaultValue) const;
    void WriteInteger(const std::string& section, const std::string& ident, int64_t value) const;
    // Stored as "1" and "0"; any other number reads as true.
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;
    void WriteBool(const std::string& section, const std::string& ident, bool value) const;

    // The key names of a section, in file order; the section names of the file.
    std::vector<std::string> ReadSection(const std::string& section) const;
    std::vector<std::string> ReadSections() const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;

    void EraseSection(const std::string& section) const;
    void DeleteKey(const std::string& section, const std::string& ident) const;
    // Writes the system's cached copy of the file to disk.
    void UpdateFile() const;

  private:
    std::string fileName_;
};
