#pragma once
// One download record and the list of records. A record lives in its own INI-format file
// "<base>.dat" in the partial-downloads folder, beside its part files "<base>.<start byte>".
// The coordinator owns the records; TLDIList and its filters only refer to them. Portable;
// GUI thread only.
#include "engine/EngineLoop.h"
#include "engine/FileVersion.h"
#include "engine/Url.h"
#include "runtime/DateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TCategory;

// A record file's values as stored, read from its text with nothing of the running program
// (translation, categories, the password's protection, the clock), so that any thread may
// read thousands of them ahead of the load.
struct TDatFields {
    std::string Url; // without its password
    std::string UrlPasswordHex;
    std::string LocalFileName;
    std::string Status; // in English, as stored
    int64_t FileSize = 0;
    int NumOfParts = -1;
    std::string Category;
    std::optional<TDateTime> LastActivity; // nothing when missing or unreadable
    std::optional<TDateTime> Created;
    std::optional<std::string> CreatedText;
    std::string Description;
    bool OverwriteTarget = false;
    std::string JoinedFileName;
    std::string JoinCopyFileName;
    TFileVersion Version;
};
TDatFields ReadDatFields(std::string_view DatText);
// Whether a record file's text reads as a record: an INI text with a key in the record's
// section and no NUL byte. Anything else (nothing, the zeros a crash can leave, bytes of
// another file, the section alone) is no record to start anew over: every file the program
// writes holds at least the record's creation time.
bool IsRecordText(std::string_view DatText);

class TLocalDownloadinfo {
  public:
    // Loads the record of the base name, or starts a new one with a new base name in the
    // partial-downloads folder when TempFileName is empty. Url is kept unless the record file
    // holds a URL.
    TLocalDownloadinfo(std::unique_ptr<TUrl> Url, const std::string& TempFileName);
    // Loads a stored record from the text of its record file, read already (null when it
    // could not be read), and from its values when they were read from that text already.
    TLocalDownloadinfo(const std::string& TempFileName, const std::string* DatText,
                       const TDatFields* Fields = nullptr);
    TLocalDownloadinfo(const TLocalDownloadinfo&) = delete;
    TLocalDownloadinfo& operator=(const TLocalDownloadinfo&) = delete;

    std::string Status; // translated; written through SetStatus
    uint8_t State = 10;
    std::unique_ptr<TUrl> Url;
    std::string LocalFileName;
    std::unique_ptr<TEngineTimer> RetryTimer; // the pending retry's countdown, ticking each second
    int RetryCountdown = 0;
    // The retries made when a due retry found no free place: while the record waits in the
    // queue, its next downloader goes on counting from there.
    int QueuedRetryCount = 0;
    int64_t FileSize = 0;          // 0 while unknown, -1 when the server gave no length
    int NumOfParts = -1;           // -1 while never split
    std::string TempFileName;      // the base name: folder, backslash, eight characters
    TCategory* Category = nullptr; // not owned
    TDateTime LastActivity = 0;
    TDateTime Created = 0;
    std::string Description;
    // The user agreed to replace the file already at LocalFileName: the join puts the
    // download in its place instead of beside it under a new name.
    bool OverwriteTarget = false;
    // The name the join is renaming the joined file to, kept from just before the rename until
    // the join's end: a join cut off after the rename ends with that file the next time
    // instead of making it again. Empty otherwise.
    std::string JoinedFileName;
    // The download's own file beside the target that a join copying to another volume
    // writes, kept from before the copy until the join's end: the next start deletes it when
    // the copy was cut off and renames it when it is whole. Empty otherwise.
    std::string JoinCopyFileName;
    // The validators of the first answer from the download's own URL: its later answers
    // must be of this version. Unknown until that answer, and for records of older versions.
    TFileVersion Version;
    // Its record file could not be read: the file was kept aside under another name and
    // reported, and nothing was loaded but the target, as far as the file's start tells it.
    bool Unreadable = false;
    // Where that file is kept: its new name, or its own when it could not be renamed.
    std::string AsideFileName;

    // Writes every field into "<base>.dat" when that changes it; other keys of the file
    // stay. A password in the
    // URL is stored protected under a key of its own, never in the URL text.
    void SaveToDatFile();
    void DeleteDatFile();
    // Deletes the part files "<base>.<digits>" and the join's copy through the part-file
    // service; other files are left alone.
    void DeletePartFiles();
    // The same among the names of its folder listed already.
    void DeletePartFiles(const std::vector<std::string>& Names);
    // Deletes the part files for a start over; one that another program holds open without
    // delete sharing is emptied instead. False when one still holds bytes.
    bool ClearPartFiles();
    // A busy status that was not already set marks the last activity.
    void SetStatus(const std::string& Value);

    // A new base name in the folder (created when missing) that no file's name starts with.
    // Not named GetTempFileName: windows.h maps that name to GetTempFileNameA.
    static std::string GetTempBaseName(const std::string& TempDir);
    // Digits and the capitals "A" to "Y".
    static std::string GenerateRandomAlphaNums(int NumberOfAlphaNums);

    std::string DatFileName() const { return TempFileName + ".dat"; }
    // Whether a file name (without folder) is one of this record's part files.
    bool IsPartFileName(const std::string& Name) const;

  private:
    void LoadFromDatFile(const std::string* text, const TDatFields* Fields);
    void KeepAside(const std::string* Text);
};

// Whether a file name (without folder) is one of the part files "<base>.<digits>" of the base
// name (with or without its folder).
bool IsPartFileOf(std::string_view TempFileName, std::string_view Name);

// Whether the text after a base name and its dot names that base's record file in a form the
// program writes or keeps, in any letter case: "dat", its temporary "dat.tmp" (TFileStore
// Write), or a record set aside as unreadable, "dat.bad" or "dat(<n>).bad".
bool IsRecordFileExtension(std::string_view Extension);

// Records in list order; the list and every filter's result only refer to them.
class TLDIList {
  public:
    int Count() const { return static_cast<int>(FItems.size()); }
    void Add(TLocalDownloadinfo* Item) { FItems.push_back(Item); }
    // Null when the index is out of range.
    TLocalDownloadinfo* Get(int Index) const;
    void Remove(TLocalDownloadinfo* Item);

    TLDIList GetByCategory(const TCategory* Category) const;
    TLDIList GetCategorized() const;
    TLDIList GetNotDone() const;
    TLDIList GetByStatus(const std::string& Status) const;
    TLDIList GetDoneSince(TDateTime Date) const;
    // The record whose pending retry counts with Timer; null when none does.
    TLocalDownloadinfo* GetByRetryTimer(const TEngineTimer* Timer) const;
    // Whether a record's target is the file, without regard to letter case.
    bool FileInUse(const std::string& FileName) const;

    std::vector<TLocalDownloadinfo*> FItems;

  private:
    template <class Pred> TLDIList Filter(Pred pred) const;
};

// The record file's section, the key of a URL's protected password and the key of the
// consent to replace the target.
constexpr const char* DatSection = "Options";
constexpr const char* DatUrlPasswordKey = "URLPassword";
// Present ("1") only while the record may replace an existing file at its target.
constexpr const char* DatOverwriteKey = "OverwriteTarget";
constexpr const char* DatJoinedFileKey = "JoinedFileName";
constexpr const char* DatJoinCopyKey = "JoinCopyFileName";
// Present only while known: the version of the file the download fetches.
constexpr const char* DatLastModifiedKey = "LastModified";
constexpr const char* DatETagKey = "ETag";
