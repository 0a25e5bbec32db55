// Formatting a tree's content snapshot. Cell texts are outside input as far as the formats
// go: a text may hold the separator, quotes, markup or RTF control characters, and each
// format escapes what it must so the text reads back as it was.
#include "vtree/VTExport.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const Dtd = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";

// CR and LF each count as a break, so texts from any line-ending convention are handled alike.
bool IsLineBreak(wchar_t C) {
    return C == L'\r' || C == L'\n';
}

// Calls OnChar with the index of each character but line breaks, and OnBreak once per
// break (CR LF is one).
template <class Text, class Plain, class Break>
void ForEachBreak(const Text& Source, Plain OnChar, Break OnBreak) {
    for (std::size_t i = 0; i < Source.size(); ++i) {
        if (!IsLineBreak(Source[i])) {
            OnChar(i);
            continue;
        }
        // Only CR directly followed by LF is taken as one pair, so "a\n\rb" still gives two breaks
        // and a lone CR gives one.
        if (Source[i] == L'\r' && i + 1 < Source.size() && Source[i + 1] == L'\n') ++i;
        OnBreak();
    }
}

// RFC 4180: a field with the separator, a quote or a line break is quoted, its quotes doubled.
std::wstring CsvField(const std::wstring& Text, wchar_t Separator) {
    // Only these four characters force quoting; any other field goes out unchanged, even an empty
    // one.
    if (Text.find_first_of(std::wstring{Separator, L'"', L'\r', L'\n'}) == std::wstring::npos)
        return Text;
    std::wstring quoted = L"\"";
    for (wchar_t c : Text) {
        // Each quote is doubled before being copied. With a comma separator, the text a"b becomes
        // "a""b" once it is wrapped.
        if (c == L'"') quoted += L'"';
        quoted += c;
    }
    return quoted + L"\"";
}

// Colours are 0x00BBGGRR, so the low byte is red: 0x000000FF gives "#FF0000". The buffer holds
// '#', six hex digits and the terminator.
std::string HtmlColor(uint32_t Color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", Color & 0xFF, (Color >> 8) & 0xFF,
                  (Color >> 16) & 0xFF);
    return text;
}

// At least eight digits, more when the value needs them.
std::string OffsetDigits(std::size_t Value) {
    // "%.8zu" pads with leading zeros up to eight digits, so 123 gives "00000123"; 32 bytes hold
    // any size_t.
    char text[32];
    std::snprintf(text, sizeof text, "%.8zu", Value);
    return text;
}

std::string HtmlHeaderWith(std::size_t StartHtml, std::size_t EndHtml, std::size_t StartFragment,
                           std::size_t EndFragment) {
    // While every offset fits in eight digits, the header is 97 bytes: 13 for the version line,
    // then 20, 18, 24 and 22 for the four offset lines.
    return "Version:1.0\r\nStartHTML:" + OffsetDigits(StartHtml) +
           "\r\nEndHTML:" + OffsetDigits(EndHtml) +
           "\r\nStartFragment:" + OffsetDigits(StartFragment) +
           "\r\nEndFragment:" + OffsetDigits(EndFragment) + "\r\n";
}

// The font the owner chose for a cell, null for the table's.
const TVTExportFont* CellFont(const TVTExportRow& Row, std::size_t Cell) {
    // A font list shorter than the cells, or an empty entry, both fall back to the table's font.
    return Cell < Row.Fonts.size() && Row.Fonts[Cell] ? &*Row.Fonts[Cell] : nullptr;
}

std::string HtmlFont(const TVTExportFont& Font) {
    // The face name is escaped because this style text also goes inside a quoted style attribute.
    std::string style = "font: " + std::to_string(Font.Size) + "pt " + HtmlEscape(Font.Name) + ";";
    if (Font.Bold) style += " font-weight: bold;";
    if (Font.Italic) style += " font-style: italic;";
    if (Font.Underline) style += " text-decoration: underline;";
    return style + " color: " + HtmlColor(Font.Color) + ";";
}

std::string HtmlAlign(TVTAlignment Alignment) {
    switch (Alignment) {
    case TVTAlignment::taRightJustify:
        return " align=right";
    case TVTAlignment::taCenter:
        return " align=center";
    default:
        // taLeftJustify and any other value land here.
        return " align=left";
    }
}

std::string HtmlCell(const std::wstring& Text) {
    // An empty text becomes a non-breaking space, so the cell still has content.
    return Text.empty() ? "&nbsp;" : HtmlEscape(Text);
}

std::string HtmlFragment(const TVTExportTable& Table) {
    // maxLevel sets how many table cells the main column takes in every row and in the header.
    const uint32_t maxLevel = Table.MaxLevel();
    const std::string lineStyle = Table.SolidLines ? "solid;" : "dotted;";
    const std::string padding = "padding-left:" + std::to_string(Table.Margin) +
                                "px;padding-right:" + std::to_string(Table.Margin) + "px;";
    std::string html = "<style type=\"text/css\">\r\n";
    html += ".default{" + HtmlFont(Table.Font) + "}\r\n";
    html += ".header{" + HtmlFont(Table.HeaderFont) + "}\r\n";
    // With horizontal grid lines, the indent cells get only a bottom border; otherwise they have
    // none.
    if (Table.HorzGridLines)
        html += ".noborder{border-style:" + lineStyle +
                " border-bottom:1;border-left:0;border-right:0; border-top:0;" + padding + "}\r\n";
    else
        html += ".noborder{border-style:none;" + padding + "}\r\n";
    html += ".normalborder {border-top:none; border-left:none; ";
    html += Table.VertGridLines ? "border-right:1 " + lineStyle : std::string("border-right:none;");
    html +=
        Table.HorzGridLines ? "border-bottom:1 " + lineStyle : std::string("border-bottom:none;");
    html += padding + "}\r\n</style>\r\n";

    std::string attributes = " ";
    if (!Table.Caption.empty()) attributes += "caption=\"" + HtmlEscape(Table.Caption) + "\" ";
    if (Table.Border)
        attributes += "border=\"" + std::to_string(Table.BorderWidth + 1) + "\" frame=box";
    html += "<table class=\"default\" bgcolor=" + HtmlColor(Table.TreeColor) + attributes +
            " cellspacing=\"0\" cellpadding=\"0\">\r\n";

    if (!Table.Columns.empty()) {
        html += "<tr class=\"header\" style=\"" + HtmlFont(Table.HeaderFont) + "\">";
        for (const TVTExportColumn& column : Table.Columns) {
            html += "<th height=" + std::to_string(Table.HeaderHeight) + "px";
            if (column.RightToLeft) html += " dir=rtl";
            html += HtmlAlign(column.Alignment);
            // The main header spans the indent cells and the text cell below it: maxLevel 2 gives
            // colspan=3.
            if (column.Main && maxLevel > 0) html += " colspan=" + std::to_string(maxLevel + 1);
            html += " bgcolor=" + HtmlColor(column.Color) +
                    " width=" + std::to_string(column.Width) + "px>" + HtmlCell(column.Text) +
                    "</th>";
        }
        html += "</tr>\r\n";
    }
    for (const TVTExportRow& row : Table.Rows) {
        html += "<tr class=\"default\">";
        // A table without columns prints only a row's first cell. A row with fewer cells than
        // columns stops early.
        const std::size_t cells = std::max<std::size_t>(Table.Columns.size(), 1);
        for (std::size_t i = 0; i < cells && i < row.Cells.size(); ++i) {
            const bool main = Table.Columns.empty() || Table.Columns[i].Main;
            std::string cell = "<td class=\"normalborder\"";
            if (!Table.Columns.empty()) cell += HtmlAlign(Table.Columns[i].Alignment);
            if (main) {
                // Each level adds one empty indent cell of width Indent. It goes into html at
                // once, ahead of the text cell that is still being built.
                for (uint32_t l = 0; l < row.Level; ++l)
                    html += "<td class=\"noborder\" width=\"" + std::to_string(Table.Indent) +
                            "px\" height=\"" + std::to_string(row.Height) + "px\">&nbsp;</td>";
                // The text cell spans the levels left over, so every row fills maxLevel+1 cells.
                // With maxLevel 2, a level-1 row has one indent cell and colspan=2, and a level-2
                // row has two indent cells and no colspan.
                if (maxLevel > row.Level)
                    cell += " colspan=" + std::to_string(maxLevel - row.Level + 1);
            }
            if (const TVTExportFont* font = CellFont(row, i))
                cell += " style=\"" + HtmlFont(*font) + "\"";
            html += cell + ">" + HtmlCell(row.Cells[i]) + "</td>";
        }
        html += " </tr>\r\n";
    }
    return html + "</table>";
}

std::string RtfFontSwitches(const TVTExportFont& Font, bool On) {
    std::string s;
    // The same switches go on before the text and off after it, so one cell's style does not carry
    // into the next.
    if (Font.Bold) s += On ? "\\b" : "\\b0";
    if (Font.Italic) s += On ? "\\i" : "\\i0";
    if (Font.Underline) s += On ? "\\ul" : "\\ul0";
    return s;
}

// The fonts and colours an RTF document uses: the table's first, then those of its cells.
struct TRtfTables {
    // A font's index here is its \f number; a colour's index plus one is its \cf number.
    std::vector<std::wstring> Names;
    std::vector<uint32_t> Colors;

    explicit TRtfTables(const TVTExportTable& Table) {
        // The table font is used first so it becomes \f0, which \deff0 in ContentToRTF names as
        // the default font.
        Use(Table.Font);
        for (const TVTExportRow& row : Table.Rows)
            for (const auto& font : row.Fonts)
                if (font) Use(*font);
    }
    void Use(const TVTExportFont& Font) {
        // The linear search drops repeats, so a name or colour shared by many cells is listed
        // once.
        if (std::find(Names.begin(), Names.end(), Font.Name) == Names.end())
            Names.push_back(Font.Name);
        if (std::find(Colors.begin(), Colors.end(), Font.Color) == Colors.end())
            Colors.push_back(Font.Color);
    }
    std::string Header() const {
        std::string rtf = "{\\fonttbl";
        for (std::size_t i = 0; i < Names.size(); ++i)
            rtf += "{\\f" + std::to_string(i) + " " + RtfEscape(Names[i]) + ";}";
        // The ';' straight after \colortbl forms entry 0; the collected colours follow from entry
        // 1.
        rtf += "}{\\colortbl;";
        for (uint32_t color : Colors)
            rtf += "\\red" + std::to_string(color & 0xFF) + "\\green" +
                   std::to_string((color >> 8) & 0xFF) + "\\blue" +
                   std::to_string((color >> 16) & 0xFF) + ";";
        return rtf + "}\r\n";
    }
    std::string Text(const TVTExportFont& Font, const std::wstring& Text) const {
        // Every font that reaches here is the table's or a cell's own, and the constructor
        // collected both, so both searches find a match.
        const auto name = std::find(Names.begin(), Names.end(), Font.Name) - Names.begin();
        // Colour 0 is the default colour: the table's entries start at 1.
        const auto color = std::find(Colors.begin(), Colors.end(), Font.Color) - Colors.begin() + 1;
        // \fs counts half-points: an 8 pt font gives \fs16.
        return "\\f" + std::to_string(name) + "\\cf" + std::to_string(color) + "\\fs" +
               std::to_string(Font.Size * 2) + RtfFontSwitches(Font, true) + " " + RtfEscape(Text) +
               RtfFontSwitches(Font, false);
    }
};

} // namespace

uint32_t TVTExportTable::MaxLevel() const {
    // An empty table gives 0.
    uint32_t level = 0;
    for (const TVTExportRow& row : Rows)
        level = std::max(level, row.Level);
    return level;
}

std::string WideToUtf8(const std::wstring& Text) {
    std::string utf8;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(Text[i]);
        // A high surrogate followed by a low one is joined into one code point: D83D DE00 gives
        // 0x1F600, and the low unit is consumed.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size() &&
            static_cast<uint32_t>(Text[i + 1]) >= 0xDC00 &&
            static_cast<uint32_t>(Text[i + 1]) <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(Text[++i]) - 0xDC00);
        else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD; // a lone surrogate stands for nothing
        // The value range picks the sequence length (1 to 4 bytes); U+00E9 gives the two bytes C3
        // A9.
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | c >> 18);
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::string HtmlEscape(const std::wstring& Text) {
    std::wstring escaped;
    // Escaping runs on wide characters and converts to UTF-8 only at the end; each break becomes
    // <br>.
    ForEachBreak(
        Text,
        [&](std::size_t i) {
            // These four would otherwise be read as markup or would end a quoted attribute; single
            // quotes pass through unchanged.
            switch (Text[i]) {
            case L'&':
                escaped += L"&amp;";
                break;
            case L'<':
                escaped += L"&lt;";
                break;
            case L'>':
                escaped += L"&gt;";
                break;
            case L'"':
                escaped += L"&quot;";
                break;
            default:
                escaped += Text[i];
            }
        },
        [&] { escaped += L"<br>"; });
    return WideToUtf8(escaped);
}

std::string RtfEscape(const std::wstring& Text) {
    std::string rtf;
    auto unit = [&](uint32_t u) {
        // \u takes a signed 16-bit number; "?" stands in for readers without Unicode.
        rtf += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(u))) + "\\'3f";
    };
    ForEachBreak(
        Text,
        [&](std::size_t i) {
            uint32_t c = static_cast<uint32_t>(Text[i]);
            // Backslash and braces are RTF's own syntax characters, so each is written after a
            // backslash.
            if (c == '\\' || c == '{' || c == '}') {
                rtf += '\\';
                rtf += static_cast<char>(c);
            } else if (c == '\t') {
                rtf += "\\tab ";
            } else if (c >= 0x20 && c < 0x7F) {
                rtf += static_cast<char>(c);
            } else if (c > 0xFFFF) {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else if (c >= 0x80) {
                // With a 16-bit wchar_t, each surrogate unit arrives here on its own and is
                // written unchanged.
                unit(c);
            }
        },
        [&] { rtf += "\\line "; });
    return rtf;
}

std::wstring ContentToUnicode(const TVTExportTable& Table, wchar_t Separator, bool Quote) {
    const uint32_t maxLevel = Table.MaxLevel();
    // Without Quote, texts go out as they are, even when they hold the separator.
    auto field = [&](const std::wstring& Text) { return Quote ? CsvField(Text, Separator) : Text; };
    std::wstring text;
    if (!Table.Columns.empty()) {
        for (std::size_t i = 0; i < Table.Columns.size(); ++i) {
            text += field(Table.Columns[i].Text);
            // The main header is followed by maxLevel empty fields, matching the indent slots the
            // rows use.
            if (Table.Columns[i].Main) text.append(maxLevel, Separator);
            if (i + 1 < Table.Columns.size()) text += Separator;
        }
        text += L"\r\n";
    }
    for (const TVTExportRow& row : Table.Rows) {
        const std::size_t cells = std::max<std::size_t>(Table.Columns.size(), 1);
        for (std::size_t i = 0; i < cells && i < row.Cells.size(); ++i) {
            const bool main = Table.Columns.empty() || Table.Columns[i].Main;
            // With maxLevel 2, a level-1 row in main column A with a second column B gives
            // ",x,,y": one separator before x, one after it, then the column separator.
            if (main) text.append(row.Level, Separator);
            text += field(row.Cells[i]);
            // A table without columns adds nothing after the cell, so deeper rows end up with more
            // fields than shallow ones.
            if (main && !Table.Columns.empty()) text.append(maxLevel - row.Level, Separator);
            if (i + 1 < cells) text += Separator;
        }
        text += L"\r\n";
    }
    return text;
}

std::string ContentToHTML(const TVTExportTable& Table) {
    const std::string start =
        std::string(Dtd) + "\r\n<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                           "charset=utf-8\"></head><body><!--StartFragment-->";
    const std::string fragment = HtmlFragment(Table);
    const std::string end = "<!--EndFragment--></body></html>";
    // The header comes last in building but first in output, because its offsets need the UTF-8
    // byte lengths of all three pieces.
    return HtmlClipboardHeader(start.size(), fragment.size(), end.size()) + start + fragment + end;
}

std::string HtmlClipboardHeader(std::size_t StartSize, std::size_t FragmentSize,
                                std::size_t EndSize) {
    // The offsets count the header itself, whose length grows with a wider offset: widen
    // until the header is as long as the offsets assumed (a few rounds at most).
    std::string header = HtmlHeaderWith(0, 0, 0, 0);
    // The zero header is 97 bytes. The first round counts its offsets from 97, and while they stay
    // below 100000000 the length does not change, so the next check ends the loop.
    for (std::size_t assumed = 0; assumed != header.size();) {
        assumed = header.size();
        // StartHTML is the header length, because the document begins right after it. The fragment
        // follows the start piece, and EndHTML adds the end piece.
        const std::size_t startFragment = assumed + StartSize;
        const std::size_t endFragment = startFragment + FragmentSize;
        header = HtmlHeaderWith(assumed, endFragment + EndSize, startFragment, endFragment);
    }
    return header;
}

std::string ContentToRTF(const TVTExportTable& Table) {
    const TVTExportFont& font = Table.Font;
    // The font and colour tables are collected from every row before any output, so the header
    // lists each one before it is used.
    const TRtfTables tables(Table);
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1043" + tables.Header();
    auto cellText = [&](const TVTExportRow& Row, std::size_t Cell) {
        const TVTExportFont* own = CellFont(Row, Cell);
        // A missing cell gives an empty text, for example a row without cells in a table without
        // columns.
        return tables.Text(own ? *own : font, Cell < Row.Cells.size() ? Row.Cells[Cell] : L"");
    };
    for (const TVTExportRow& row : Table.Rows) {
        if (Table.Columns.empty()) {
            rtf += "\\pard";
            // Without columns, each level is one tab in front of the paragraph.
            for (uint32_t l = 0; l < row.Level; ++l)
                rtf += "\\tab";
            rtf += cellText(row, 0) + "\\par\r\n";
            continue;
        }
        // Every row carries its own row definition and cell boundaries.
        rtf += "\\uc1\\trowd\\trgaph70";
        int32_t right = 0;
        for (const TVTExportColumn& column : Table.Columns) {
            right += column.Width * 15; // pixels at 96 dpi to twips
            // \cellx takes each cell's right edge from the row's start, so widths add up: 50 and
            // 80 pixels give 750 and 1950.
            rtf += "\\cellx" + std::to_string(right);
        }
        for (std::size_t i = 0; i < Table.Columns.size() && i < row.Cells.size(); ++i) {
            const TVTExportColumn& column = Table.Columns[i];
            rtf += "\\pard\\intbl";
            if (column.Alignment == TVTAlignment::taRightJustify) rtf += "\\qr";
            if (column.Alignment == TVTAlignment::taCenter) rtf += "\\qc";
            if (column.Main && row.Level > 0)
                rtf += "\\li" + std::to_string(row.Level * Table.Indent * 15);
            rtf += cellText(row, i) + "\\cell";
        }
        rtf += "\\row\r\n";
    }
    return rtf + "}";
}
