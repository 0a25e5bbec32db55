#pragma once
// One source of a download's file (a URL with its ping, failure and server statistics) and
// the list of such sources that a download keeps sorted by ping. Portable.
#include "engine/Url.h"

#include <cstdint>
#include <string>
#include <vector>

// Why a mirror failed for this download; any value but fmeNone excludes it from choice.
enum TFileMirrorError : uint8_t {
    fmeNone = 0,
    fmeLostConnection = 1,
    fmeCouldntConnect = 2,
    fmeCouldntLogin = 3,
    fmeFileNotFound = 4,
    fmeResumeNotSupported = 5,
    fmeFilesizeMismatch = 6,
    // The download's own URL now serves another version of the file than the download
    // started on (its validators or size changed).
    fmeFileChanged = 7,
    // The part file would not take the data (a full disk): a fault of this computer, never
    // set on a mirror.
    fmeLocalWrite = 8,
};

// Ping of a mirror not yet measured or that did not answer in time.
constexpr int32_t NoPing = 9999;

class TFileMirror {
  public:
    explicit TFileMirror(const std::string& Url) : FUrl(Url) {}

    TUrl FUrl;
    std::string FListField1; // the first two fields of its "mirrors.lst" line, if any
    std::string FListField2;
    int32_t FPing = NoPing;
    TFileMirrorError FError = fmeNone;
    int32_t FHostSpeed = 0;
    int32_t FDomainSpeed = 0;
    int32_t FHostPing = 0;
    int32_t FDomainPing = 0;
};

// A plain list of mirrors: it frees them only when told (DeleteAndFreeAllMirrors), since
// a download's temporary lists hand their mirrors on to the download's own list.
class TMirrorList {
  public:
    TMirrorList() = default;
    TMirrorList(const TMirrorList&) = delete;
    TMirrorList& operator=(const TMirrorList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TFileMirror* Get(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void Add(TFileMirror* Mirror) { FItems.push_back(Mirror); }
    void Insert(int Index, TFileMirror* Mirror);
    // Takes the mirror out without freeing it; false when it is not listed.
    bool Remove(TFileMirror* Mirror);
    int IndexOf(const TFileMirror* Mirror) const;
    // The first mirror whose URL text, as given, equals Url; null when none.
    TFileMirror* GetMirror(const std::string& Url) const;
    // Before the first mirror whose ping is equal or larger; appended when there is none.
    void InsertSorted(TFileMirror* Mirror);
    void DeleteAndFreeAllMirrors();
    void Clear() { FItems.clear(); }
    // Every mirror may be chosen again.
    void ForgetFailures();

    std::vector<TFileMirror*> FItems;
};
