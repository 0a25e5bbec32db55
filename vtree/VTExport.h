#pragma once
// A tree's content as plain text, CSV, HTML and RTF. The string tree takes a snapshot of the
// rows and columns it exports (TVTExportTable); these functions only format it, so they are
// portable and know nothing of windows or fonts. Cell texts are UTF-16 (a character above
// U+FFFF may also come as one wchar_t where wchar_t is 32 bits wide).
#include "vtree/VTTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TVTExportFont {
    std::wstring Name = L"Tahoma"; // the face name, as the system's code page reads it
    int32_t Size = 8; // points
    bool Bold = false, Italic = false, Underline = false;
    uint32_t Color = 0; // 0x00BBGGRR
};

struct TVTExportColumn {
    std::wstring Text;
    TVTAlignment Alignment = TVTAlignment::taLeftJustify;
    bool RightToLeft = false;
    bool Main = false;
    int32_t Width = 50;
    uint32_t Color = 0xFFFFFF;
};

struct TVTExportRow {
    uint32_t Level = 0; // 0 for top-level nodes
    uint32_t Height = 18;
    std::vector<std::wstring> Cells; // one per column; one alone for a tree without columns
    // Per cell, the font its owner chose for it; none (or a shorter list): the table's.
    std::vector<std::optional<TVTExportFont>> Fonts;
};

struct TVTExportTable {
    std::vector<TVTExportColumn> Columns; // the visible ones in display order; empty: none
    std::vector<TVTExportRow> Rows;
    // Looks, for HTML and RTF.
    TVTExportFont Font, HeaderFont;
    uint32_t TreeColor = 0xFFFFFF;
    int32_t Indent = 18, Margin = 4, HeaderHeight = 17;
    int32_t BorderWidth = 0;
    bool Border = true;
    bool HorzGridLines = false, VertGridLines = false, SolidLines = false;
    std::wstring Caption;

    uint32_t MaxLevel() const;
};

// Rows as lines ending in CR LF, cells joined by Separator; the main column keeps its level
// by separators before and after it so the next columns line up. With Quote (CSV), a cell
// holding the separator, a double quote or a line break is quoted (RFC 4180).
std::wstring ContentToUnicode(const TVTExportTable& Table, wchar_t Separator, bool Quote = false);
// The clipboard's "HTML Format": the envelope header with its offsets, then a UTF-8
// document whose fragment is one table. Texts are escaped.
std::string ContentToHTML(const TVTExportTable& Table);
// An RTF document: a table with one row per node, or tabbed lines without columns.
// Backslashes and braces are escaped, characters beyond ASCII written as \uN with N a
// signed 16-bit number.
std::string ContentToRTF(const TVTExportTable& Table);

// The "HTML Format" header for a document of three pieces: what comes before the fragment,
// the fragment, and what follows it. Offsets take eight digits, or more when they need them.
std::string HtmlClipboardHeader(std::size_t StartSize, std::size_t FragmentSize,
                                std::size_t EndSize);

// Pieces the exports share with their tests.
std::string WideToUtf8(const std::wstring& Text);
std::string HtmlEscape(const std::wstring& Text);
std::string RtfEscape(const std::wstring& Text);
