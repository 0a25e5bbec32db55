/*
 * Keeps one process-wide list of clipboard formats, each tied to a tree class and a priority, and
 * gives each tree a sorted list of chosen format names. ClipboardFormatList fills the list on its
 * first call. EnterNamed registers the named formats with the system and records their ids in
 * formatIds, and EnterById enters CF_TEXT and CF_UNICODETEXT by id. Entries stay sorted by
 * ascending priority, so EnumerateFormats yields them lowest priority first, while FindFormat
 * searches from the other end. TClipboardFormats::Add accepts a name only when FindFormat knows it
 * and the owner's class inherits from the class it was entered for.
 */
#include "vtree/VTClipboardFormats.h"

#include <algorithm>
#include <array>

namespace {

// The descriptions of the predefined formats 1 to 16.
constexpr std::array<const char*, 17> StandardDescriptions = {"",
                                                              "Plain text",
                                                              "Windows bitmap",
                                                              "Windows metafile",
                                                              "Symbolic link",
                                                              "Data interchange format",
                                                              "Tiff image",
                                                              "OEM text",
                                                              "DIB image",
                                                              "Palette data",
                                                              "Pen data",
                                                              "Riff audio data",
                                                              "Wav audio data",
                                                              "Unicode text",
                                                              "Enhanced metafile image",
                                                              "File name(s)",
                                                              "Locale descriptor"};

// Folds only 'A' to 'Z' to lower case, so other bytes must match exactly. The four-iterator
// std::equal compares the lengths too, so "CSV" and "CSVX" are unequal.
bool SameText(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Holds zeros until RegisterStandardFormats runs, so read it only through TreeClipboardFormats,
// which forces the list to be filled first.
TVTClipboardFormatIds formatIds{};

// Only cfFormat of the caller's template is replaced, by the id the system gives for Description;
// target device, aspect, lindex and tymed are kept. The id is returned so callers can store it.
CLIPFORMAT EnterNamed(TClipboardFormatList& List, const std::string& Description,
                      const TVTTreeClass& TreeClass, uint32_t Priority, const FORMATETC& Format) {
    FORMATETC entry = Format;
    entry.cfFormat = RegisteredClipboardFormat(Description);
    List.Add(Description, TreeClass, Priority, entry);
    return entry.cfFormat;
}

// Id 0 enters nothing. Ids below the table size take the table's text, so CF_TEXT takes "Plain
// text" from slot 1; higher ids take the system's registered name.
std::string EnterById(TClipboardFormatList& List, CLIPFORMAT Format, const TVTTreeClass& TreeClass,
                      uint32_t Priority) {
    if (Format == 0) return "";
    const std::string description = Format < StandardDescriptions.size()
                                        ? StandardDescriptions[Format]
                                        : ClipboardFormatName(Format);
    List.Add(description, TreeClass, Priority, MakeFormatEtc(Format));
    return description;
}

void RegisterStandardFormats(TClipboardFormatList& List) {
    // EnterNamed overwrites only cfFormat, so all five named formats share the other fields of
    // this template.
    const FORMATETC global = MakeFormatEtc(0);
    formatIds.VirtualTree = EnterNamed(List, "Virtual Tree Data", BaseVirtualTreeClass, 50, global);
    formatIds.Html = EnterNamed(List, "HTML Format", CustomVirtualStringTreeClass, 80, global);
    formatIds.RtfNoObjects = EnterNamed(List, "Rich Text Format Without Objects",
                                        CustomVirtualStringTreeClass, 84, global);
    formatIds.Rtf = EnterNamed(List, "Rich Text Format", CustomVirtualStringTreeClass, 85, global);
    formatIds.Csv = EnterNamed(List, "CSV", CustomVirtualStringTreeClass, 90, global);
    // With these priorities the list reads Virtual Tree Data (50), HTML (80), RTF without objects
    // (84), RTF (85), CSV (90), Unicode text (95), Plain text (100).
    EnterById(List, CF_TEXT, CustomVirtualStringTreeClass, 100);
    EnterById(List, CF_UNICODETEXT, CustomVirtualStringTreeClass, 95);
    // Answered by every data object itself, so it is not entered in the list.
    formatIds.Reference = RegisteredClipboardFormat("Virtual Tree Reference");
}

} // namespace

void TClipboardFormatList::Add(const std::string& Description, const TVTTreeClass& TreeClass,
                               uint32_t Priority, const FORMATETC& FormatEtc) {
    // Re-sorting after each append keeps the vector ordered, and stable_sort leaves entries of
    // equal priority in the order they were added. A repeated description is not checked and is
    // kept as a second entry.
    entries_.push_back({Description, &TreeClass, Priority, FormatEtc});
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const TClipboardFormatEntry& a, const TClipboardFormatEntry& b) {
                         return a.Priority < b.Priority;
                     });
}

std::vector<FORMATETC> TClipboardFormatList::EnumerateFormats(const TVTTreeClass& TreeClass) const {
    std::vector<FORMATETC> formats;
    // Keeps every entry whose class TreeClass inherits from, in the list's priority order.
    for (const TClipboardFormatEntry& entry : entries_)
        if (TreeClass.InheritsFrom(*entry.TreeClass)) formats.push_back(entry.FormatEtc);
    return formats;
}

const TVTTreeClass* TClipboardFormatList::FindFormat(const std::string& Description,
                                                     CLIPFORMAT& FormatId) const {
    // Walking from the end means that, for a description entered twice, the entry with the higher
    // priority wins, or the later one on equal priority.
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        if (SameText(entry->Description, Description)) {
            FormatId = entry->FormatEtc.cfFormat;
            return entry->TreeClass;
        }
    return nullptr;
}

TClipboardFormatList& ClipboardFormatList() {
    static TClipboardFormatList list;
    // The comma expression runs RegisterStandardFormats exactly once, on the first call and after
    // list is constructed; the bool exists only to carry that one-time initialisation.
    static const bool filled = (RegisterStandardFormats(list), true);
    (void)filled;
    return list;
}

const TVTClipboardFormatIds& TreeClipboardFormats() {
    // Called only for its side effect of filling formatIds on first use.
    ClipboardFormatList();
    return formatIds;
}

CLIPFORMAT RegisterTreeClipboardFormat(const std::string& Description,
                                       const TVTTreeClass& TreeClass, uint32_t Priority,
                                       DWORD Tymed, DVTARGETDEVICE* Ptd, DWORD Aspect,
                                       LONG Lindex) {
    // The zero cfFormat in this FORMATETC (field order cfFormat, ptd, aspect, lindex, tymed) is
    // replaced by the registered id inside EnterNamed.
    return EnterNamed(ClipboardFormatList(), Description, TreeClass, Priority,
                      FORMATETC{0, Ptd, Aspect, Lindex, Tymed});
}

std::string ClipboardFormatToDescription(CLIPFORMAT Format, const TVTTreeClass& TreeClass,
                                         uint32_t Priority) {
    return EnterById(ClipboardFormatList(), Format, TreeClass, Priority);
}

// Refuses a name, returning -1, when it is not registered or is registered for a class the owner
// does not inherit from. Otherwise it searches names_ by byte order. For example, with {"CSV",
// "HTML Format"}, adding "CSV" returns 0 and inserts nothing, while adding "Plain text" is
// inserted at index 2 and returns 2.
int TClipboardFormats::Add(const std::string& Name) {
    CLIPFORMAT id = 0;
    const TVTTreeClass* registered = ClipboardFormatList().FindFormat(Name, id);
    if (!registered || !ownerClass_().InheritsFrom(*registered)) return -1;
    const auto at = std::lower_bound(names_.begin(), names_.end(), Name);
    if (at != names_.end() && *at == Name) return int(at - names_.begin());
    const auto added = names_.insert(at, Name);
    return int(added - names_.begin());
}

void TClipboardFormats::Insert(int, const std::string& Name) {
    Add(Name);
}

// Refused names are dropped without notice, and repeated names collapse into one.
void TClipboardFormats::Assign(const std::vector<std::string>& Names) {
    names_.clear();
    for (const std::string& name : Names)
        Add(name);
}
