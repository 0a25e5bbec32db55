// String lists: the text and comma forms read back as the same items, any delimited text is
// read without failing, and sorted lists stay sorted and find what they hold.
#include "fuzz/FuzzSupport.h"
#include "runtime/StringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const bool caseSensitive = input.Bool();
    const char delimiter = static_cast<char>(input.Byte());
    const char quote = static_cast<char>(input.Byte());
    const std::string text(input.Rest());

    TStringList list;
    list.SetText(text);
    TStringList again;
    again.SetText(list.Text());
    FUZZ_CHECK(again.Text() == list.Text());

    TStringList comma;
    comma.SetCommaText(list.CommaText());
    FUZZ_CHECK(comma.CommaText() == list.CommaText());

    TStringList delimited;
    delimited.SetDelimiter(delimiter);
    delimited.SetQuoteChar(quote);
    delimited.SetDelimitedText(text);
    delimited.DelimitedText();

    list.SetCaseSensitive(caseSensitive);
    list.SetSorted(true);
    for (int i = 0; i < list.Count(); ++i) {
        int at = -1;
        FUZZ_CHECK(list.Find(list[i], at));
        if (i > 0) FUZZ_CHECK(list.IndexOf(list[i]) <= i);
        list.Names(i);
        list.ValueFromIndex(i);
    }
    return 0;
}
