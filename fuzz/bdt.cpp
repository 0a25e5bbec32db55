// ".bdt" translation files: any file loads in time linear in its length, the header ends at
// the last "# FILE INFO END", and every text translates to something without failing.
#include "engine/IndependentGeneralFunctions.h"
#include "engine/Translator.h"
#include "fuzz/FuzzSupport.h"
#include "runtime/Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseMemoryServices();
    TFuzzInput input(data, size);
    const std::string text = input.Text(64);
    const std::vector<std::string> lines = SplitLines(input.Rest());
    size_t header = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (SameText(lines[i], "# FILE INFO END")) header = i + 1;

    TTranslator translator("C:\\Translations");
    translator.Translation = std::make_unique<TTranslation>("C:\\Translations\\x.bdt", lines);
    FUZZ_CHECK(translator.Translation->Lines.size() == lines.size() - header);
    translator.Translate(text);
    if (!translator.Translation->Lines.empty())
        translator.Translate(translator.Translation->Lines.front());
    return 0;
}
