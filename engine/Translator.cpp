/*
 * Loads translation files through the file store, separates their header values from the line
 * pairs that follow, and looks English text up in the one loaded translation. TTranslator owns the
 * current TTranslation and replaces it on each successful LoadTranslation. Translate falls back to
 * the given text when nothing is loaded or no pair matches. GetTranslations reads every file in
 * the folder in full just to show its language.
 */
#include "engine/Translator.h"

#include "engine/FileStore.h"
#include "engine/IndependentGeneralFunctions.h"
#include "runtime/Exception.h"
#include "runtime/Strings.h"

TTranslator* Translator = nullptr;

namespace {

const char* const FileInfoEnd = "# FILE INFO END";

// Compared without regard to case. The name must be longer than the extension, so a file named
// just ".bdt" is not listed.
bool EndsWithTranslationExtension(const std::string& Name) {
    const std::string extension = ".bdt";
    return Name.size() > extension.size() &&
           SameText(std::string_view(Name).substr(Name.size() - extension.size()), extension);
}

} // namespace

TTranslation::TTranslation(const std::string& FileName) : FileName(FileName) {
    Guarded("constructor TTranslation.Create(FileName: string)", [&] {
        const auto text = Files().Read(FileName);
        // The throw comes before any line is kept, so Lines and the header values stay empty.
        if (!text) throw Exception("Cannot open file \"" + FileName + "\"");
        Lines = SplitLines(*text);
        ReadHeader();
    });
}

TTranslation::TTranslation(const std::string& FileName, std::vector<std::string> FileLines)
    : Lines(std::move(FileLines)), FileName(FileName) {
    ReadHeader();
}

void TTranslation::ReadHeader() {
    struct Key {
        std::string name;
        std::string* field;
    };
    const Key keys[] = {{"language=", &Language},
                        {"author=", &Author},
                        {"email=", &Email},
                        {"date=", &Date},
                        {"comment=", &Comment}};
    // Every line up to the last marker is header; a file without the marker keeps every
    // line as text.
    size_t headerLines = 0;
    for (size_t i = 0; i < Lines.size(); ++i)
        if (SameText(Lines[i], FileInfoEnd)) headerLines = i + 1;
    for (size_t i = 0; i < headerLines; ++i) {
        // Keys are found anywhere in the lowercased line, and each value is cut from the original
        // line so it keeps its case: "Language=Deutsch" sets Language to "Deutsch". A later line
        // with the same key wins.
        const std::string lower = LowerCase(Lines[i]);
        for (const auto& key : keys) {
            const size_t at = lower.find(key.name);
            if (at != std::string::npos) *key.field = Lines[i].substr(at + key.name.size());
        }
    }
    // The marker lines go with the header, so Lines starts at the first pair.
    Lines.erase(Lines.begin(), Lines.begin() + static_cast<std::ptrdiff_t>(headerLines));
}

TTranslator::TTranslator(const std::string& Folder) : Folder(Folder) {
    // The trailing backslash lets LoadTranslation and GetTranslations join Folder and a file name
    // directly; it is cut off again for MakeFolder.
    if (this->Folder.empty() || this->Folder.back() != '\\') this->Folder += '\\';
    Guarded("constructor TTranslator.Create(Folder: string)", [&] {
        TFileStore& files = Files();
        files.MakeFolder(this->Folder.substr(0, this->Folder.size() - 1));
    });
}

bool TTranslator::LoadTranslation(const std::string& FileName) {
    bool loaded = false;
    Guarded("function TTranslator.LoadTranslation(FileName: string): boolean", [&] {
        const std::string path = Folder + FileName;
        if (!Files().Exists(path)) return;
        // Replaces the loaded translation only after the file is known to exist.
        Translation = std::make_unique<TTranslation>(path);
        loaded = true;
    });
    return loaded;
}

std::optional<std::vector<std::string>> TTranslator::GetTranslations() const {
    std::optional<std::vector<std::string>> result;
    Guarded("function TTranslator.GetTranslations: TStringList", [&] {
        TFileStore& files = Files();
        if (!files.FolderExists(Folder)) return;
        result.emplace();
        for (const std::string& name : files.FileNames(Folder)) {
            if (!EndsWithTranslationExtension(name)) continue;
            const TTranslation translation(Folder + name);
            // A file without a language header gives a line that starts with the tab.
            result->push_back(translation.Language + "\t" + name);
        }
    });
    return result;
}

std::string TTranslator::Translate(const std::string& Text) const {
    std::string result = Text;
    Guarded("function TTranslator.Translate(Text: string): string", [&] {
        if (!Translation) return;
        const auto& lines = Translation->Lines;
        // Pairs are not counted: the first line equal to the text wins wherever it stands,
        // even where it is itself another text's translation.
        for (size_t i = 0; i < lines.size(); ++i) {
            // Matched without regard to case; the translation is the next line, trimmed.
            if (!SameText(lines[i], Text)) continue;
            if (i + 1 < lines.size()) {
                const std::string translated = Trim(lines[i + 1]);
                // A blank next line, or a match on the last line, keeps the English text.
                if (!translated.empty()) result = translated;
            }
            return;
        }
    });
    return result;
}

std::string Translate(const std::string& Text) {
    return Translator ? Translator->Translate(Text) : Text;
}
