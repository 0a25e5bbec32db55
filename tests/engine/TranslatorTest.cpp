#include "engine/Translator.h"
#include "engine/FileStore.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const Folder = "C:\\Brio\\Translations";

// Translation files in a file store of memory.
class TranslatorTest : public testing::Test {
  protected:
    void SetUp() override {
        auto files = std::make_unique<TMemoryFileStore>();
        FFiles = files.get();
        FPrevious = SetFileStore(std::move(files));
    }
    void TearDown() override {
        SetFileStore(std::move(FPrevious));
        Translator = nullptr;
    }

    void WriteFile(const std::string& name, const std::string& bytes) {
        FFiles->Write(std::string(Folder) + "\\" + name, bytes);
    }

    TMemoryFileStore* FFiles = nullptr;
    std::unique_ptr<TFileStore> FPrevious;
};

const char* const germanFile = "Language=Deutsch\r\n"
                               "author=A. Translator\r\n"
                               "EMAIL=a@example.com\r\n"
                               "date=2004-01-02\r\n"
                               "comment=first try\r\n"
                               "anything else\r\n"
                               "# file info end\r\n"
                               "paused\r\n"
                               "  Angehalten \t\r\n"
                               "Done\r\n"
                               "   \r\n"
                               "Queued\n"
                               "Wartend\n"
                               "Timeout";

TEST_F(TranslatorTest, CreatesItsFolder) {
    TTranslator translator(Folder);
    EXPECT_EQ(translator.Folder, std::string(Folder) + "\\");
    // Only a file in an existing folder can be written to the store.
    EXPECT_TRUE(FFiles->Write(translator.Folder + "x.bdt", ""));
}

TEST_F(TranslatorTest, ReadsHeaderAndTranslatesPairs) {
    TTranslator translator(std::string(Folder) + "\\");
    WriteFile("de.bdt", germanFile);
    ASSERT_TRUE(translator.LoadTranslation("de.bdt"));
    const TTranslation& t = *translator.Translation;
    EXPECT_EQ(t.Language, "Deutsch");
    EXPECT_EQ(t.Author, "A. Translator");
    EXPECT_EQ(t.Email, "a@example.com");
    EXPECT_EQ(t.Date, "2004-01-02");
    EXPECT_EQ(t.Comment, "first try");
    EXPECT_EQ(t.FileName, std::string(Folder) + "\\de.bdt");
    EXPECT_EQ(t.Lines.front(), "paused");

    struct Case {
        const char* name;
        const char* english;
        const char* shown;
    };
    const Case cases[] = {
        {"case ignored, blanks trimmed", "Paused", "Angehalten"},
        {"blank translation keeps English", "Done", "Done"},
        {"LF line ends", "Queued", "Wartend"},
        {"text on the last line", "Timeout", "Timeout"},
        {"text not in the file", "Idle", "Idle"},
        {"a translation is found as an English line too", "Wartend", "Timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translator.Translate(c.english), c.shown);
    }
}

TEST_F(TranslatorTest, LongHeaderEndsAtTheLastMarker) {
    // Read line by line from the top, 80,000 header lines once took seconds.
    std::vector<std::string> lines(200000, "filler");
    lines[5] = "language=Deutsch";
    lines[100000] = "# FILE INFO END";
    lines[150000] = "Language=Dansk";
    lines[199997] = "# file info end";
    lines[199998] = "Paused";
    lines[199999] = "Pause";
    TTranslation t("x.bdt", std::move(lines));
    EXPECT_EQ(t.Language, "Dansk");
    EXPECT_EQ(t.Lines, (std::vector<std::string>{"Paused", "Pause"}));
}

TEST_F(TranslatorTest, FileWithoutMarkerHasNoHeader) {
    TTranslation t("x.bdt", {"language=Deutsch", "Paused", "Angehalten"});
    EXPECT_EQ(t.Language, "");
    EXPECT_EQ(t.Lines.size(), 3u);
}

TEST_F(TranslatorTest, MissingFileKeepsTheCurrentTranslation) {
    TTranslator translator(Folder);
    WriteFile("de.bdt", germanFile);
    ASSERT_TRUE(translator.LoadTranslation("de.bdt"));
    EXPECT_FALSE(translator.LoadTranslation("fr.bdt"));
    EXPECT_EQ(translator.Translate("Paused"), "Angehalten");
}

TEST_F(TranslatorTest, WithoutTranslationTextsStayEnglish) {
    TTranslator translator(Folder);
    EXPECT_EQ(translator.Translate("Paused"), "Paused");
    Translator = nullptr;
    EXPECT_EQ(Translate("Paused"), "Paused");
    Translator = &translator;
    WriteFile("de.bdt", germanFile);
    translator.LoadTranslation("de.bdt");
    EXPECT_EQ(Translate("Paused"), "Angehalten");
}

TEST_F(TranslatorTest, ListsTranslationFiles) {
    TTranslator translator(Folder);
    ASSERT_TRUE(translator.GetTranslations()) << "an empty folder gives an empty list";
    EXPECT_TRUE(translator.GetTranslations()->empty());

    WriteFile("de.bdt", germanFile);
    WriteFile("FR.BDT", "LANGUAGE=Francais\n# FILE INFO END\n");
    WriteFile("notes.txt", "language=None\n# FILE INFO END\n");
    WriteFile(".bdt", "language=Nameless\n# FILE INFO END\n");
    std::vector<std::string> list =
        translator.GetTranslations().value_or(std::vector<std::string>{});
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{"Deutsch\tde.bdt", "Francais\tFR.BDT"}));
}

TEST_F(TranslatorTest, AFolderGoneGivesNoListAtAll) {
    TTranslator translator(Folder);
    // Files of another store, where the folder was never made.
    SetFileStore(std::make_unique<TMemoryFileStore>());
    EXPECT_FALSE(translator.GetTranslations());
}

TEST_F(TranslatorTest, WithoutFilesNothingBreaks) {
    SetFileStore(nullptr);
    if (FileStore()) GTEST_SKIP() << "the system's files stand in on Windows";
    TTranslator translator(Folder);
    EXPECT_FALSE(translator.LoadTranslation("de.bdt"));
    EXPECT_FALSE(translator.GetTranslations());
    EXPECT_EQ(translator.Translate("Paused"), "Paused");
}

} // namespace
