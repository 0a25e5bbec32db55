#pragma once
// The clipboard formats tree classes can offer: one registry per process, filled on first
// use with the tree's native format and the string tree's text formats, sorted by priority
// (lower first). TClipboardFormats is one tree's list of chosen format names. GUI thread;
// Windows only (formats are the system's registered ids).
#include "gui/DataFormats.h"
#include "vtree/VTTreeClass.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TClipboardFormatEntry {
    std::string Description;
    const TVTTreeClass* TreeClass;
    uint32_t Priority;
    FORMATETC FormatEtc;
};

class TClipboardFormatList {
  public:
    // Appends and keeps the list sorted by priority.
    void Add(const std::string& Description, const TVTTreeClass& TreeClass, uint32_t Priority,
             const FORMATETC& FormatEtc);
    void Clear() { entries_.clear(); }
    // The formats of every entry whose class is TreeClass or one of its ancestors, in order.
    std::vector<FORMATETC> EnumerateFormats(const TVTTreeClass& TreeClass) const;
    // The class registered for a name (ASCII case ignored) and its format id; null when the
    // name is not registered.
    const TVTTreeClass* FindFormat(const std::string& Description, CLIPFORMAT& FormatId) const;
    const std::vector<TClipboardFormatEntry>& Entries() const { return entries_; }

  private:
    std::vector<TClipboardFormatEntry> entries_;
};

// The process's registry, filled on first use.
TClipboardFormatList& ClipboardFormatList();

// Registers a named format with the system and enters it for TreeClass; returns its id.
CLIPFORMAT RegisterTreeClipboardFormat(const std::string& Description,
                                       const TVTTreeClass& TreeClass, uint32_t Priority,
                                       DWORD Tymed = TYMED_HGLOBAL, DVTARGETDEVICE* Ptd = nullptr,
                                       DWORD Aspect = DVASPECT_CONTENT, LONG Lindex = -1);
// Enters a format known by id: the predefined ones (1 to 16) under their descriptions,
// others under the system's name. Returns the description; "" for id 0, which enters
// nothing.
std::string ClipboardFormatToDescription(CLIPFORMAT Format, const TVTTreeClass& TreeClass,
                                         uint32_t Priority);

// The ids of the formats the tree renders itself.
struct TVTClipboardFormatIds {
    CLIPFORMAT VirtualTree;  // "Virtual Tree Data"
    CLIPFORMAT Reference;    // "Virtual Tree Reference"
    CLIPFORMAT Html;         // "HTML Format"
    CLIPFORMAT Rtf;          // "Rich Text Format"
    CLIPFORMAT RtfNoObjects; // "Rich Text Format Without Objects"
    CLIPFORMAT Csv;          // "CSV"
};
const TVTClipboardFormatIds& TreeClipboardFormats();

// A tree's chosen format names: sorted, no duplicates, and only names registered for the
// tree's class (or an ancestor of it).
class TClipboardFormats {
  public:
    // OwnerClass answers the owning tree's class when a name is added.
    explicit TClipboardFormats(std::function<const TVTTreeClass&()> OwnerClass)
        : ownerClass_(std::move(OwnerClass)) {}
    // The index of the name, or -1 when it is refused.
    int Add(const std::string& Name);
    // The same filter as Add. The list stays sorted, so the name takes its sorted place
    // whatever Index says; a name refused is not inserted.
    void Insert(int Index, const std::string& Name);
    // Clears the list and adds each name through the same filter.
    void Assign(const std::vector<std::string>& Names);
    void Clear() { names_.clear(); }
    const std::vector<std::string>& Names() const { return names_; }

  private:
    std::function<const TVTTreeClass&()> ownerClass_;
    std::vector<std::string> names_;
};
