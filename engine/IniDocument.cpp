/*
 * Holds an INI text as a list of lines, each keeping its raw text beside the section name or key
 * and value parsed from it, so writing back leaves comments, blank lines and order as they were.
 * Section and key names match without regard to letter case, by a linear scan. A section runs from
 * its header to the next header. WriteString and DeleteKey change only the line concerned, and
 * Text joins the raw lines with CR LF.
 */
#include "engine/IniDocument.h"

#include "engine/IndependentGeneralFunctions.h"
#include "runtime/Strings.h"

#include <algorithm>

// Turns control characters into blanks and trims, so a value holding a line break cannot split
// into an extra line: "a\r\nb" is stored as "a  b".
std::string IniStoredValue(std::string_view Value) {
    std::string value(Value);
    for (char& c : value)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    return Trim(value);
}

namespace {

// Some editors begin the files they save with it; it is no part of the first line.
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

} // namespace

// The mark is removed only at the very start of the text.
TIniDocument::TIniDocument(std::string_view Text) {
    if (Text.substr(0, Utf8ByteOrderMark.size()) == Utf8ByteOrderMark)
        Text.remove_prefix(Utf8ByteOrderMark.size());
    for (const std::string& line : SplitLines(Text))
        FLines.push_back(Parse(line));
}

TIniDocument::TLine TIniDocument::Parse(const std::string& raw) {
    TLine line;
    line.Raw = raw;
    const std::string trimmed = Trim(raw);
    // Text after the "]" is ignored. A "[" with no "]" falls through and is read as a key line, or
    // as a line with no name.
    if (trimmed.size() >= 2 && trimmed.front() == '[') {
        const size_t close = trimmed.find(']');
        if (close != std::string::npos) {
            line.IsSection = true;
            line.Name = Trim(std::string_view(trimmed).substr(1, close - 1));
            return line;
        }
    }
    // Comments keep no key, so they are never matched.
    if (trimmed.empty() || trimmed.front() == ';') return line;
    // The name ends at the first "=", so values may hold "=". A line without one gets no name and
    // is never matched.
    const size_t equals = raw.find('=');
    if (equals == std::string::npos) return line;
    line.Name = Trim(std::string_view(raw).substr(0, equals));
    line.Value = Trim(std::string_view(raw).substr(equals + 1));
    return line;
}

// Only the first section of a name is found; a later duplicate is never read or written.
std::optional<size_t> TIniDocument::FindSection(const std::string& Section) const {
    for (size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].IsSection && SameText(FLines[i].Name, Trim(Section))) return i;
    return std::nullopt;
}

size_t TIniDocument::SectionEnd(size_t SectionLine) const {
    size_t end = SectionLine + 1;
    while (end < FLines.size() && !FLines[end].IsSection)
        ++end;
    return end;
}

// An empty key matches nothing, so lines such as "=5", which parse to an empty name, are never
// found.
std::optional<size_t> TIniDocument::FindKey(size_t SectionLine, const std::string& Key) const {
    const std::string key = Trim(Key);
    if (key.empty()) return std::nullopt;
    const size_t end = SectionEnd(SectionLine);
    for (size_t i = SectionLine + 1; i < end; ++i)
        if (SameText(FLines[i].Name, key)) return i;
    return std::nullopt;
}

bool TIniDocument::HasKeys(const std::string& Section) const {
    const auto section = FindSection(Section);
    if (!section) return false;
    const auto first = FLines.begin() + static_cast<std::ptrdiff_t>(*section + 1);
    const auto end = FLines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(*section));
    return std::any_of(first, end, [](const TLine& Line) { return !Line.Name.empty(); });
}

// Absent is kept distinct from an empty value, so ReadString falls back only when the key is
// missing.
std::optional<std::string> TIniDocument::Value(const std::string& Section,
                                               const std::string& Key) const {
    const auto section = FindSection(Section);
    if (!section) return std::nullopt;
    const auto line = FindKey(*section, Key);
    if (!line) return std::nullopt;
    return FLines[*line].Value;
}

std::string TIniDocument::ReadString(const std::string& Section, const std::string& Key,
                                     const std::string& Default) const {
    return Value(Section, Key).value_or(Default);
}

void TIniDocument::WriteString(const std::string& Section, const std::string& Key,
                               const std::string& Value) {
    // Parsed from its own text, so Raw and the parsed fields agree, and Text writes the new line
    // as "key=value".
    const TLine line = Parse(Trim(Key) + "=" + IniStoredValue(Value));
    auto section = FindSection(Section);
    if (!section) {
        // A new section goes at the end of the document.
        FLines.push_back(Parse("[" + Trim(Section) + "]"));
        section = FLines.size() - 1;
    }
    if (const auto existing = FindKey(*section, Key)) {
        FLines[*existing] = line;
        return;
    }
    // After the section's last key, so blank lines before the next section stay there.
    size_t at = SectionEnd(*section);
    // For a section at 0, a key at 1, a blank at 2 and the next section at 3, SectionEnd is 3;
    // stepping back past the blank gives 2, and the key goes in there.
    while (at > *section + 1 && Trim(FLines[at - 1].Raw).empty())
        --at;
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), line);
}

void TIniDocument::DeleteKey(const std::string& Section, const std::string& Key) {
    const auto section = FindSection(Section);
    if (!section) return;
    // Only the first matching key in the section is removed.
    if (const auto line = FindKey(*section, Key))
        FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(*line));
}

std::string TIniDocument::Text() const {
    std::string text;
    for (const TLine& line : FLines)
        text += line.Raw + "\r\n";
    return text;
}

bool TIniDocument::WellFormed() const {
    bool inSection = false;
    for (const TLine& line : FLines) {
        if (line.IsSection) {
            inSection = true;
            continue;
        }
        const std::string trimmed = Trim(line.Raw);
        if (trimmed.empty() || trimmed.front() == ';') continue;
        // A key line before any section, or a line with no "=" outside a comment, makes the
        // document not well formed.
        if (!inSection || line.Name.empty()) return false;
    }
    return true;
}
