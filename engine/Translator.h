#pragma once
// Translations of the user interface: ".bdt" files of English/translated line pairs in the
// "Translations" folder, read through the file store. One TTranslator serves the whole
// process (the global Translator, made by the main window at start-up); GUI thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One loaded translation file: its header values and the text lines after the header.
class TTranslation {
  public:
    // Loads FileName; an unreadable file gives an empty translation.
    explicit TTranslation(const std::string& FileName);
    // Takes the lines of a file already in memory.
    TTranslation(const std::string& FileName, std::vector<std::string> FileLines);

    std::string Language;
    std::string Author;
    std::string Email;
    std::string Date;
    std::string Comment;
    std::vector<std::string> Lines;
    std::string FileName;

  private:
    void ReadHeader();
};

class TTranslator {
  public:
    // Creates the folder when it does not exist.
    explicit TTranslator(const std::string& Folder);

    // Loads Folder + FileName when it exists; false keeps the current translation.
    bool LoadTranslation(const std::string& FileName);
    // One line per "*.bdt" file: its language, a tab and its name; empty when the folder
    // holds none, and nothing at all when the folder does not exist.
    std::optional<std::vector<std::string>> GetTranslations() const;
    std::string Translate(const std::string& Text) const;

    std::unique_ptr<TTranslation> Translation;
    std::string Folder;
};

// The process's translator; null until the main window makes it. Translate() below falls
// back to the English text while it is null.
extern TTranslator* Translator;

std::string Translate(const std::string& Text);
