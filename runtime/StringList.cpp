/*
 * Implements an ordered list of texts, each paired with an untyped pointer. It has an optional
 * sorted mode in which Find's binary search places new items and applies the duplicate rule. The
 * same list can be read as name=value pairs, as line text, or as delimited text. Every mutation
 * ends in Changed, which calls OnChange unless UpdateCount is above zero. CompareStrings, chosen
 * by FCaseSensitive, drives sorting, searching and name lookup alike.
 */
#include "runtime/StringList.h"

#include "runtime/Strings.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>

namespace {

bool IsBlank(char c) {
    // The unsigned cast keeps bytes 128 to 255 from counting as blanks. Control characters and
    // space do count.
    return static_cast<unsigned char>(c) <= ' ';
}

// The quoted form of an item: quote, the text with every quote doubled, quote.
std::string QuotedStr(std::string_view text, char quote) {
    // Example: with quote '"', the text a"b becomes "a""b".
    std::string out(1, quote);
    for (const char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
    return out += quote;
}

} // namespace

const std::string& TStringList::Strings(int index) const {
    CheckIndex(index);
    return Items[static_cast<size_t>(index)].Text;
}

void TStringList::SetStrings(int index, std::string_view text) {
    // Replacing text in place could break the sorted order that Find relies on.
    if (FSorted) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    Items[static_cast<size_t>(index)].Text = text;
    Changed();
}

void* TStringList::Objects(int index) const {
    CheckIndex(index);
    return Items[static_cast<size_t>(index)].Object;
}

void TStringList::SetObjects(int index, void* object) {
    CheckIndex(index);
    Items[static_cast<size_t>(index)].Object = object;
    Changed();
}

int TStringList::Add(std::string_view text) {
    return AddObject(text, nullptr);
}

int TStringList::AddObject(std::string_view text, void* object) {
    // An unsorted list appends at Count. A sorted one uses the index Find returns: the first equal
    // item or the insertion point.
    int index = Count();
    if (FSorted) {
        if (Find(text, index)) {
            if (FDuplicates == dupIgnore) return index;
            if (FDuplicates == dupError)
                throw EStringListError("String list does not allow duplicates");
            // An accepted duplicate goes after the equal items, so equal texts keep the order
            // in which they came.
            while (index < Count() &&
                   CompareStrings(Items[static_cast<size_t>(index)].Text, text) == 0)
                ++index;
        }
    }
    InsertItem(index, text, object);
    return index;
}

void TStringList::AddStrings(const TStringList& other) {
    Updating([&] {
        // Each item passes through AddObject, so a sorted target places items and applies its
        // duplicate rule to them.
        for (const TItem& item : other.Items)
            AddObject(item.Text, item.Object);
    });
}

void TStringList::Insert(int index, std::string_view text) {
    InsertObject(index, text, nullptr);
}

void TStringList::InsertObject(int index, std::string_view text, void* object) {
    if (FSorted) throw EStringListError("Operation not allowed on sorted list");
    // index may equal Count, which appends.
    if (index < 0 || index > Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    InsertItem(index, text, object);
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Items.erase(Items.begin() + index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list raises no change.
    if (Items.empty()) return;
    Items.clear();
    Changed();
}

int TStringList::IndexOf(std::string_view text) const {
    // The binary search needs the list sorted by the current CompareStrings.
    if (FSorted) {
        int index = 0;
        return Find(text, index) ? index : -1;
    }
    // The linear search uses the same comparison, so the case rule applies here too.
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Items[static_cast<size_t>(i)].Text, text) == 0) return i;
    return -1;
}

// Example: with items "a" and "c", "b" sets index 1 and returns false, while "c" sets index 1 and
// returns true.
bool TStringList::Find(std::string_view text, int& index) const {
    const auto at = std::lower_bound(Items.begin(), Items.end(), text,
                                     [this](const TItem& item, std::string_view wanted) {
                                         return CompareStrings(item.Text, wanted) < 0;
                                     });
    index = static_cast<int>(at - Items.begin());
    return at != Items.end() && CompareStrings(at->Text, text) == 0;
}

// The name is the text before the first '=': "k=v=w" gives "k", and ValueFromIndex gives "v=w". An
// item without '=' gives "".
std::string TStringList::Names(int index) const {
    const std::string& item = Strings(index);
    const size_t equals = item.find('=');
    return equals == std::string::npos ? std::string() : item.substr(0, equals);
}

// Items without '=' are skipped, and the first matching name wins.
int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& item = Items[static_cast<size_t>(i)].Text;
        const size_t equals = item.find('=');
        if (equals != std::string::npos &&
            CompareStrings(std::string_view(item).substr(0, equals), name) == 0)
            return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    const int index = IndexOfName(name);
    // A missing name and an empty value both read as "".
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValues(std::string_view name, std::string_view value) {
    const int index = IndexOfName(name);
    // An empty value removes the pair, so this method never stores "name=".
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    const std::string item = std::string(name) + "=" + std::string(value);
    if (index < 0) {
        Add(item);
    } else if (FSorted) {
        // The new value may move the item; delete and add again as one change.
        Updating([&] {
            Delete(index);
            Add(item);
        });
    } else {
        // An unsorted list keeps the item at its position.
        SetStrings(index, item);
    }
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& item = Strings(index);
    const size_t equals = item.find('=');
    return equals == std::string::npos ? std::string() : item.substr(equals + 1);
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == FSorted) return;
    // The list is sorted while FSorted is still false. Turning sorting off keeps the current
    // order.
    if (sorted) SortBy({});
    FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive == FCaseSensitive) return;
    FCaseSensitive = caseSensitive;
    // A sorted list's order depends on the comparison, so it is sorted again under the new rule.
    if (FSorted) SortBy({});
}

void TStringList::Sort() {
    // A sorted list is already in order, and a custom order would break the binary search of Find.
    if (!FSorted) SortBy({});
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
    if (!FSorted) SortBy(compare);
}

std::string TStringList::Text() const {
    // Every item, the last included, is followed by FLineBreak: "a" and "b" with "\r\n" give
    // "a\r\nb\r\n".
    std::string out;
    for (const TItem& item : Items)
        out.append(item.Text).append(FLineBreak);
    return out;
}

void TStringList::SetText(std::string_view text) {
    Updating([&] { ReadLines(text); });
}

// CR, LF and CRLF each end a line, and a final break adds no item: "a\r\n\r\nb" gives "a", "" and
// "b".
void TStringList::ReadLines(std::string_view text) {
    Clear();
    size_t at = 0;
    while (at < text.size()) {
        // find_first_of returns npos when no break is left; min clamps it to the end of the text.
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        Add(text.substr(at, end - at));
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
    }
}

std::string TStringList::DelimitedText() const {
    return JoinDelimited(FDelimiter, FQuoteChar);
}

void TStringList::SetDelimitedText(std::string_view text) {
    Updating([&] { SplitDelimited(text, FDelimiter, FQuoteChar); });
}

std::string TStringList::CommaText() const {
    return JoinDelimited(',', '"');
}

void TStringList::SetCommaText(std::string_view text) {
    Updating([&] { SplitDelimited(text, ',', '"'); });
}

void TStringList::LoadFromFile(const std::string& fileName) {
    // Binary mode passes line ends to ReadLines unchanged.
    std::ifstream file(fileName, std::ios::binary);
    if (!file) throw Exception("Cannot open file \"" + fileName + "\"");
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) throw Exception("Cannot read file \"" + fileName + "\"");
    SetText(content.str());
}

void TStringList::SaveToFile(const std::string& fileName) const {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file) throw Exception("Cannot create file \"" + fileName + "\"");
    const std::string text = Text();
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // close flushes the buffered text, so a failed write can show up only after it.
    file.close();
    // A full disk shows only here; a short file must not pass for a saved one.
    if (!file) throw Exception("Cannot write file \"" + fileName + "\"");
}

void TStringList::EndUpdate() {
    // Only the call that brings UpdateCount to zero raises one change. A call at zero does
    // nothing.
    if (UpdateCount > 0 && --UpdateCount == 0) Changed();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    // The case-sensitive result is normalized to -1, 0 or 1 by byte order.
    if (!FCaseSensitive) return CompareText(a, b);
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStringList::InsertItem(int index, std::string_view text, void* object) {
    // Callers have already checked index, which may equal Count.
    Items.insert(Items.begin() + index, TItem{std::string(text), object});
    Changed();
}

void TStringList::SortBy(const TStringListSortCompare& compare) {
    // Fewer than two items raise no change.
    if (Items.size() < 2) return;
    // The comparison sees the list as it was, by index, so sort a permutation and apply it.
    std::vector<int> order(Items.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so equal items keep their relative order. compare gets the list and two
    // indexes, so items stay in place until the permutation is applied.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compare ? compare(*this, a, b) < 0
                       : CompareStrings(Items[static_cast<size_t>(a)].Text,
                                        Items[static_cast<size_t>(b)].Text) < 0;
    });
    std::vector<TItem> sorted;
    sorted.reserve(Items.size());
    for (const int i : order)
        sorted.push_back(std::move(Items[static_cast<size_t>(i)]));
    Items = std::move(sorted);
    Changed();
}

std::string TStringList::JoinDelimited(char delimiter, char quote) const {
    // A single empty item is written as two quotes, because otherwise it would join to "" like an
    // empty list, which splits back into no items.
    if (Items.size() == 1 && Items[0].Text.empty()) return std::string(2, quote);
    std::string out;
    for (size_t i = 0; i < Items.size(); ++i) {
        const TItem& item = Items[i];
        if (i > 0) out += delimiter;
        // Items containing a blank, the quote or the delimiter are quoted so that splitting reads
        // them back whole. An empty item among others stays plain: "a" and "" give "a,", and the
        // rule for a trailing delimiter restores the "".
        const bool plain = std::none_of(item.Text.begin(), item.Text.end(), [&](char c) {
            return IsBlank(c) || c == quote || c == delimiter;
        });
        out += plain ? item.Text : QuotedStr(item.Text, quote);
    }
    return out;
}

// Example: a, "b""c" ,d gives a, b"c and d. Blanks also end an unquoted item, so "a b" gives two
// items.
void TStringList::SplitDelimited(std::string_view text, char delimiter, char quote) {
    Clear();
    size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
    };
    skipBlanks();
    while (at < text.size()) {
        std::string item;
        if (text[at] == quote) {
            // A doubled quote stands for one; a missing closing quote takes the rest.
            for (++at; at < text.size(); ++at) {
                if (text[at] == quote) {
                    // For a doubled quote, the first quote is skipped and the second is appended
                    // as text.
                    if (at + 1 < text.size() && text[at + 1] == quote) {
                        ++at;
                    } else {
                        ++at;
                        break;
                    }
                }
                item += text[at];
            }
        } else {
            const size_t start = at;
            while (at < text.size() && !IsBlank(text[at]) && text[at] != delimiter)
                ++at;
            item = text.substr(start, at - start);
        }
        Add(item);
        skipBlanks();
        if (at < text.size() && text[at] == delimiter) {
            // A delimiter at the very end stands for one more, empty item.
            if (at + 1 == text.size()) Add("");
            ++at;
            skipBlanks();
        }
    }
}

void TStringList::Changed() {
    // While an update is open, changes are held back until EndUpdate reports them once.
    if (UpdateCount == 0 && OnChange) OnChange();
}
