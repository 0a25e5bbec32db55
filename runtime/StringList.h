#pragma once
// An ordered list of 8-bit texts, each with an object pointer that the list does not own, with
// name=value lookups, the text and comma-separated forms, and loading and saving as a text
// file. Texts compare without ASCII case unless CaseSensitive is set, by byte value otherwise
// (no locale collation). A sorted list puts every added text at its place, and Duplicates
// decides what adding a text equal to one already there does; an unsorted list takes every
// text. Copyable (OnChange with the items); not thread-safe.
#include "runtime/Exception.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Misuse: an index out of range, an insert into a sorted list, a refused duplicate.
class EStringListError : public Exception {
  public:
    using Exception::Exception;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
  public:
    // <0, 0 or >0 for the items at the two indexes.
    using TStringListSortCompare = std::function<int(const TStringList& list, int, int)>;

    TStringList() = default;
    TStringList(const TStringList&) = default;
    TStringList(TStringList&&) = default;
    TStringList& operator=(const TStringList&) = default;
    TStringList& operator=(TStringList&&) = default;
    virtual ~TStringList() = default;

    int Count() const { return static_cast<int>(Items.size()); }
    const std::string& operator[](int index) const { return Strings(index); }
    const std::string& Strings(int index) const;
    void SetStrings(int index, std::string_view text); // not on a sorted list
    void* Objects(int index) const;
    void SetObjects(int index, void* object);

    // Returns the index the text went to; on a sorted list that ignores duplicates, the index
    // of the equal text already there. Text, CommaText, DelimitedText and Values add through
    // it, so a list that filters what it takes overrides this one.
    virtual int Add(std::string_view text);
    int AddObject(std::string_view text, void* object);
    void AddStrings(const TStringList& other);
    void Insert(int index, std::string_view text); // not on a sorted list
    void InsertObject(int index, std::string_view text, void* object);
    void Delete(int index);
    void Clear();

    int IndexOf(std::string_view text) const; // -1 when absent
    // Binary search, meaningful on a sorted list: true with the index of the first equal text,
    // else false with the index where the text belongs.
    bool Find(std::string_view text, int& index) const;

    // Items of the form name=value (split at the first "=").
    std::string Names(int index) const; // "" for an item without "="
    int IndexOfName(std::string_view name) const;
    std::string Values(std::string_view name) const;
    // An empty value deletes the item; an absent name adds one.
    void SetValues(std::string_view name, std::string_view value);
    std::string ValueFromIndex(int index) const;

    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool caseSensitive);
    // Both leave a sorted list alone. Equal items keep their order.
    void Sort();
    void CustomSort(const TStringListSortCompare& compare);

    // Every item followed by LineBreak. Setting splits at CR LF, LF or CR; a last line without
    // a break counts, and the break after the last line adds no empty item.
    std::string Text() const;
    void SetText(std::string_view text);
    const std::string& LineBreak() const { return FLineBreak; }
    void SetLineBreak(std::string_view lineBreak) { FLineBreak = lineBreak; }

    // Items joined by Delimiter; an item holding a blank, a control character, the quote or the
    // delimiter is quoted with the quote doubled inside, and a single empty item is written as
    // two quotes. Reading splits at the delimiter and, outside quotes, at blanks too.
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    char Delimiter() const { return FDelimiter; }
    void SetDelimiter(char delimiter) { FDelimiter = delimiter; }
    char QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char quoteChar) { FQuoteChar = quoteChar; }
    // The delimited form with "," and '"' whatever Delimiter and QuoteChar hold.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    // The file's bytes as Text; throw Exception when the file cannot be read or written.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    // Changes between the outermost pair fire OnChange once, at EndUpdate.
    void BeginUpdate() { ++UpdateCount; }
    void EndUpdate();

    std::function<void()> OnChange; // after every change outside an update bracket

  private:
    struct TItem {
        std::string Text;
        void* Object = nullptr;
    };

    int CompareStrings(std::string_view a, std::string_view b) const;
    void CheckIndex(int index) const;
    void InsertItem(int index, std::string_view text, void* object);
    void SortBy(const TStringListSortCompare& compare);
    void ReadLines(std::string_view text);
    std::string JoinDelimited(char delimiter, char quote) const;
    void SplitDelimited(std::string_view text, char delimiter, char quote);
    void Changed();
    // Runs body inside an update bracket that also closes when body throws.
    template <class Body> void Updating(Body&& body) {
        BeginUpdate();
        try {
            body();
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    }

    std::vector<TItem> Items;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
    std::string FLineBreak = "\r\n";
    char FDelimiter = ',';
    char FQuoteChar = '"';
    int UpdateCount = 0;
};
