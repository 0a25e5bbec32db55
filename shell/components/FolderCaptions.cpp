/*
 * Supplies the folder picker's built-in captions and the text helpers that choose and format them.
 * A fixed table holds, for each language id, the "New folder" button text and the label text.
 * Captions turns one column of that table into "id=text" list entries, which CaptionForLanguage
 * then searches with two fallbacks. ShortenPath uses Split to cut a backslash path into names and
 * drops leading folders until the rest fits.
 */
#include "shell/components/FolderCaptions.h"

#include <cstdio>
#include <vector>

namespace {

struct TBuiltInCaption {
    const char* Id;
    const char* NewFolder;
    const char* Label;
};

// The Polish label is in the Central European code page (1250) and carries no colon.
const TBuiltInCaption BuiltInCaptions[] = {
    {"Default", "New folder", "Current folder:"},
    {"0009", "New folder", "Current folder:"},
    {"0406", "Ny mappe", "Valgt mappe:"},
    {"0407", "Neuer Ordner", "Ausgew\xE4hlter Ordner:"},
    {"0409", "New folder", "Current folder:"},
    {"040C", "Nouveau Dossier", "Dossier Courant:"},
    {"0410", "Nuova Cartella", "Cartella selezionata:"},
    {"0413", "Nieuwe map", "Huidige map:"},
    {"0415", "Nowy folder", "Bie\xBF\xB9\x63y folder"},
    {"0416", "Nova Pasta", "Pasta Atual:"},
    {"0807", "Neuer Ordner", "Ausgew\xE4hlter Ordner:"},
    {"0809", "New folder", "Current folder:"},
    {"080C", "Nouveau Dossier", "Dossier Courant:"},
    {"0810", "Nuova Cartella", "Cartella selezionata:"},
    {"0C07", "Neuer Ordner", "Ausgew\xE4hlter Ordner:"},
    {"0C09", "New folder", "Current folder:"},
    {"0C0C", "Nouveau Dossier", "Dossier Courant:"},
    {"1007", "Neuer Ordner", "Ausgew\xE4hlter Ordner:"},
    {"1009", "New folder", "Current folder:"},
    {"100C", "Nouveau Dossier", "Dossier Courant:"},
    {"1407", "Neuer Ordner", "Ausgew\xE4hlter Ordner:"},
    {"1409", "New folder", "Current folder:"},
    {"140C", "Nouveau Dossier", "Dossier Courant:"},
    {"1809", "New folder", "Current folder:"},
    {"180C", "Nouveau Dossier", "Dossier Courant:"},
    {"1C09", "New folder", "Current folder:"},
    {"2009", "New folder", "Current folder:"},
    {"2809", "New folder", "Current folder:"},
    {"2C09", "New folder", "Current folder:"},
};

// The member pointer picks which text column becomes the value, so both public lists come from one
// table in the same order, with "Default" first.
TStringList Captions(const char* TBuiltInCaption::*text) {
    TStringList list;
    for (const TBuiltInCaption& caption : BuiltInCaptions)
        list.Add(std::string(caption.Id) + "=" + caption.*text);
    return list;
}

// Cuts at every backslash and keeps empty names, so \\server\share gives "", "", "server",
// "share", and a trailing backslash gives a last empty name.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash; (slash = path.find('\\', start)) != std::string::npos; start = slash + 1)
        parts.push_back(path.substr(start, slash - start));
    parts.push_back(path.substr(start));
    return parts;
}

} // namespace

TStringList DefaultNewFolderCaptions() {
    return Captions(&TBuiltInCaption::NewFolder);
}

TStringList DefaultLabelCaptions() {
    return Captions(&TBuiltInCaption::Label);
}

std::string CaptionForLanguage(const TStringList& captions, const std::string& languageId) {
    if (captions.Count() == 0) return {};
    if (captions.IndexOfName(languageId) >= 0) return captions.Values(languageId);
    if (captions.IndexOfName("Default") >= 0) return captions.Values("Default");
    return captions.ValueFromIndex(0);
}

std::string LanguageIdText(uint16_t languageId) {
    char text[8];
    // "%04X" pads to four upper-case digits, and a 16-bit value never needs more, so eight bytes
    // always hold it with its terminator.
    std::snprintf(text, sizeof(text), "%04X", languageId);
    return text;
}

std::string ShortenPath(const std::string& path, size_t maxLength) {
    if (path.size() <= maxLength) return path;
    const std::vector<std::string> parts = Split(path);
    // Each pass keeps parts[0] and the names from index first onward, so the second name is always
    // dropped. For example, "C:\Users\me\Documents\Projects" with maxLength 20 gives 28 and then
    // 25 characters, and then "C:\...\Projects" fits at 15. A path of fewer than three names skips
    // the loop.
    for (size_t first = 2; first < parts.size(); ++first) {
        std::string candidate = parts[0] + "\\...";
        for (size_t i = first; i < parts.size(); ++i)
            candidate += "\\" + parts[i];
        if (candidate.size() <= maxLength) return candidate;
    }
    // Keeps only the end of the path, with "..." in front only when maxLength leaves room beyond
    // those three characters; a maxLength of 0 gives "".
    if (maxLength <= 3) return path.substr(path.size() - maxLength);
    return "..." + path.substr(path.size() - (maxLength - 3));
}
