#pragma once
// A small tree's content with hostile texts (the separator, quotes, a line break, markup,
// RTF control characters, CJK and Hangul text above U+7FFF), as the export tests and the
// string tree tests use it; and the golden files that hold its exports.
#include "vtree/VTExport.h"

#include <fstream>
#include <iterator>
#include <string>

// Name (main), Size (right-aligned), Note; rows at levels 0, 1, 1, 0.
inline const wchar_t* const ExportColumns[3] = {L"Name", L"Size", L"Note \"n\""};
inline const wchar_t* const ExportCells[4][3] = {
    {L"a,b", L"1", L"say \"hi\""},
    {L"line1\r\nline2", L"2", L"<b>&"},
    {L"{braces} \\ back", L"", L"\x65E5\x672C \xD55C"},
    {L"plain", L"3", L"x;y"},
};
inline const uint32_t ExportLevels[4] = {0, 1, 1, 0};

inline TVTExportTable HostileTable() {
    TVTExportTable table;
    for (int c = 0; c < 3; ++c) {
        TVTExportColumn column;
        column.Text = ExportColumns[c];
        column.Main = c == 0;
        column.Width = c == 0 ? 120 : 80;
        if (c == 1) column.Alignment = TVTAlignment::taRightJustify;
        table.Columns.push_back(column);
    }
    for (int r = 0; r < 4; ++r) {
        TVTExportRow row;
        row.Level = ExportLevels[r];
        for (int c = 0; c < 3; ++c)
            row.Cells.push_back(ExportCells[r][c]);
        table.Rows.push_back(row);
    }
    return table;
}

inline std::string GoldenPath(const std::string& Name) {
    return std::string(VTREE_GOLDEN_DIR) + "/" + Name;
}

inline std::string ReadGolden(const std::string& Name) {
    std::ifstream in(GoldenPath(Name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
