// The folder picker's captions by language and its shortened status path.
#include "shell/components/FolderCaptions.h"

#include <gtest/gtest.h>

namespace {

// Caption lists hold "language=caption" entries keyed by four hex digits. A language without an
// entry falls back to the Default entry. A list without Default falls back to its first entry, and
// an empty list gives an empty string.
TEST(FolderCaptions, TheCaptionsFollowTheLanguage) {
    const TStringList buttons = DefaultNewFolderCaptions();
    const TStringList labels = DefaultLabelCaptions();
    EXPECT_EQ(CaptionForLanguage(buttons, "0407"), "Neuer Ordner");
    EXPECT_EQ(CaptionForLanguage(labels, "0407"), "Ausgew\xE4hlter Ordner:");
    EXPECT_EQ(CaptionForLanguage(buttons, "040C"), "Nouveau Dossier");
    // Unlike the others in this list, this language's label has no trailing colon.
    EXPECT_EQ(CaptionForLanguage(labels, "0415"), "Bie\xBF\xB9\x63y folder") << "no colon";
    EXPECT_EQ(CaptionForLanguage(buttons, "0419"), "New folder") << "missing: Default";
    EXPECT_EQ(CaptionForLanguage(labels, "0419"), "Current folder:");
    TStringList own;
    own.Add("0409=Make folder");
    EXPECT_EQ(CaptionForLanguage(own, "0407"), "Make folder") << "no Default: the first";
    EXPECT_EQ(CaptionForLanguage(TStringList(), "0407"), "");
    // The identifier is written as four upper-case hex digits, so 0x0C0C gives "0C0C".
    EXPECT_EQ(LanguageIdText(0x0407), "0407");
    EXPECT_EQ(LanguageIdText(0x0C0C), "0C0C");
}

// A path that fits is returned as is. Otherwise the drive is kept and the leading folders give way
// to "...\". In the second row, dropping Users, someone and Documents gives 45 characters, while
// keeping Documents would give 55. When even the last folder is too long, "..." is followed by its
// last 47 characters, making exactly 50.
TEST(FolderCaptions, ALongPathIsShortenedInTheMiddle) {
    const struct {
        const char* path;
        size_t max;
        const char* shown;
    } rows[] = {
        {"C:\\Downloads", 50, "C:\\Downloads"},
        {"C:\\Users\\someone\\Documents\\Projects\\2026\\Brio Downloader\\Releases", 50,
         "C:\\...\\Projects\\2026\\Brio Downloader\\Releases"},
        {"C:\\a\\b\\c\\A very long folder name that alone is longer than fifty", 50,
         "...ong folder name that alone is longer than fifty"},
    };
    for (const auto& row : rows) {
        const std::string shown = ShortenPath(row.path, row.max);
        EXPECT_EQ(shown, row.shown) << row.path;
        EXPECT_LE(shown.size(), row.max) << row.path;
    }
}

} // namespace
