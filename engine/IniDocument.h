#pragma once
// The text of an INI-format file ("[Section]" lines and "Key=Value" lines) held in memory,
// read and changed like the platform's private-profile functions do, and written back with
// every line it does not change kept as it was. Portable; no length limit on values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A value as a TIniDocument gives it back once written: control characters become blanks,
// blanks around it are removed.
std::string IniStoredValue(std::string_view Value);

class TIniDocument {
  public:
    TIniDocument() = default;
    // Splits a file's text at CR LF, CR or LF; a UTF-8 byte-order mark before it is skipped.
    explicit TIniDocument(std::string_view Text);

    // The value of the first line of the key in the first section of that name (both
    // without regard to letter case), blanks around it removed; nothing when missing.
    std::optional<std::string> Value(const std::string& Section, const std::string& Key) const;
    std::string ReadString(const std::string& Section, const std::string& Key,
                           const std::string& Default) const;
    // Replaces the key's line, or adds one at the end of the section (the section at the end
    // of the file when it is missing). Line breaks and other control characters in the value
    // become blanks, so a value can never start a line of its own.
    void WriteString(const std::string& Section, const std::string& Key, const std::string& Value);
    void DeleteKey(const std::string& Section, const std::string& Key);

    // The file's text, lines ended by CR LF.
    std::string Text() const;

    // Whether every line is blank, a comment, a section line or a "Key=Value" line under a
    // section: a text that is no INI file has lines that are none of these.
    bool WellFormed() const;
    // Whether the first section of the name holds a key.
    bool HasKeys(const std::string& Section) const;

  private:
    struct TLine {
        std::string Raw;
        bool IsSection = false;
        std::string Name; // the section's name, or the key of a "Key=Value" line
        std::string Value;
    };
    static TLine Parse(const std::string& raw);
    // Index of the section's line, or nothing.
    std::optional<size_t> FindSection(const std::string& Section) const;
    // Index of the key's line within the section starting at that line, or nothing.
    std::optional<size_t> FindKey(size_t SectionLine, const std::string& Key) const;
    size_t SectionEnd(size_t SectionLine) const;

    std::vector<TLine> FLines;
};
