/*
 * Loads, saves and deletes one download's record file and its part files, and filters lists of
 * records. A record's text goes through ReadDatFields into TDatFields, which LoadFromDatFile turns
 * into the record's fields: it translates the status, looks up the category and unprotects the
 * password. SaveToDatFile goes the other way, rewriting only the keys it owns inside the file's
 * existing text and writing only when that text changes. A record file that exists but does not
 * read as a record is renamed aside by KeepAside rather than overwritten. Base names come from
 * GetTempBaseName using one generator seeded once, and part files are recognized as the base name,
 * a dot and digits.
 */
#include "engine/LocalDownloadInfo.h"

#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/DataProtection.h"
#include "engine/FileStore.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/IniDocument.h"
#include "engine/OptionsKeys.h"
#include "engine/PartFiles.h"
#include "engine/Translator.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>

namespace {

// Seeded once: reseeding from the clock at every draw gives the same name again within one
// clock tick, and the search for a free name would spin until the tick changes.
std::mt19937& RandomGenerator() {
    // The lambda runs only on the first call; the seed mixes two words from random_device with the
    // clock's tick count split into its low and high 32 bits.
    static std::mt19937 generator = [] {
        std::random_device device;
        const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        std::seed_seq seed{device(), device(), static_cast<unsigned>(ticks),
                           static_cast<unsigned>(static_cast<uint64_t>(ticks) >> 32)};
        return std::mt19937(seed);
    }();
    return generator;
}

constexpr std::string_view DatExtension = "dat";
// Appended to the record file's name when it is set aside unreadable.
constexpr std::string_view AsideSuffix = ".bad";

// Empty text is no digits, so "<base>." alone and "dat().bad" are both rejected.
bool IsDigits(std::string_view Text) {
    return !Text.empty() &&
           std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Written only when its text changes: every write is a moment a crash could strike.
void WriteDatFile(const std::string& FileName, const TIniDocument& Document,
                  const std::string& OldText) {
    const std::string text = Document.Text();
    // Comparing against the text read before the changes means a save that sets every field to its
    // stored value leaves the file untouched; a failed write throws instead of returning.
    if (text == OldText) return;
    if (!Files().Write(FileName, text)) throw Exception("cannot write " + FileName);
}

// A key present only while it has a value, so the files of records without it stay as they
// were.
void WriteOptional(TIniDocument& Dat, const char* Key, const std::string& Value) {
    if (!Value.empty())
        Dat.WriteString(DatSection, Key, Value);
    else
        Dat.DeleteKey(DatSection, Key);
}

// Both callers fall back to Now() on nothing, so a missing or unparsable date becomes the load
// time.
std::optional<TDateTime> ReadDate(const TIniDocument& Dat, const char* Key) {
    TDateTime value = 0;
    const std::string text = Dat.ReadString(DatSection, Key, "");
    if (text.empty() || !TryStrToDateTime(text, value)) return std::nullopt;
    return value;
}

// Only these three statuses make SetStatus stamp LastActivity.
bool IsBusyStatus(const std::string& Text) {
    return Text == StatusDownloading || Text == StatusContactingHost ||
           Text == StatusGettingFileInfo;
}

} // namespace

TLocalDownloadinfo::TLocalDownloadinfo(std::unique_ptr<TUrl> Url, const std::string& TempFileName)
    : Url(std::move(Url)), TempFileName(TempFileName) {
    Guarded("constructor TLocalDownloadinfo.Create(Url: TUrl; TempFileName: string)", [&] {
        // An empty name means a new record: a fresh base name is drawn in the configured folder,
        // and no file began with it when the folder was listed, so the load below normally starts
        // from empty fields.
        if (this->TempFileName.empty())
            this->TempFileName = GetTempBaseName(ReadString(
                OptionsSection, "PartialDownloadsDirectory", DefaultPartialDownloadsDirectory));
        // A null text passes on that the file could not be read or does not exist; LoadFromDatFile
        // tells the two apart.
        const std::optional<std::string> text = Files().Read(DatFileName());
        LoadFromDatFile(text ? &*text : nullptr, nullptr);
    });
}

TLocalDownloadinfo::TLocalDownloadinfo(const std::string& TempFileName, const std::string* DatText,
                                       const TDatFields* Fields)
    : TempFileName(TempFileName) {
    // Fields, when given, must have been read from DatText: the text still decides whether the
    // record is kept aside and is the base of any rewrite of Created.
    Guarded("constructor TLocalDownloadinfo.Create(Url: TUrl; TempFileName: string)",
            [&] { LoadFromDatFile(DatText, Fields); });
}

TDatFields ReadDatFields(std::string_view DatText) {
    const TIniDocument dat(DatText);
    TDatFields fields;
    fields.Url = dat.ReadString(DatSection, "URL", "");
    fields.UrlPasswordHex = dat.ReadString(DatSection, DatUrlPasswordKey, "");
    fields.LocalFileName = dat.ReadString(DatSection, "LocalFileName", "");
    fields.Status = dat.ReadString(DatSection, "Status", "");
    fields.FileSize = StrToIntDef(dat.ReadString(DatSection, "FileSize", ""), 0);
    // A missing or non-numeric NumOfParts reads as -1, never split; FileSize falls back to 0,
    // unknown.
    fields.NumOfParts =
        static_cast<int>(StrToIntDef(dat.ReadString(DatSection, "NumOfParts", ""), -1));
    fields.Category = dat.ReadString(DatSection, "Category", "");
    fields.LastActivity = ReadDate(dat, "LastActivity");
    fields.Created = ReadDate(dat, "Created");
    // The raw stored text of Created, kept beside its parsed value so the load can tell whether
    // the file must be rewritten.
    fields.CreatedText = dat.Value(DatSection, "Created");
    fields.Description = dat.ReadString(DatSection, "Description", "");
    // Only the exact text "1" counts as consent.
    fields.OverwriteTarget = dat.ReadString(DatSection, DatOverwriteKey, "") == "1";
    fields.JoinedFileName = dat.ReadString(DatSection, DatJoinedFileKey, "");
    fields.JoinCopyFileName = dat.ReadString(DatSection, DatJoinCopyKey, "");
    fields.Version.LastModified = dat.ReadString(DatSection, DatLastModifiedKey, "");
    fields.Version.ETag = dat.ReadString(DatSection, DatETagKey, "");
    return fields;
}

bool IsRecordText(std::string_view DatText) {
    // A NUL anywhere rejects the text before it is parsed.
    if (DatText.find('\0') != std::string_view::npos) return false;
    const TIniDocument dat(DatText);
    return dat.WellFormed() && dat.HasKeys(DatSection);
}

void TLocalDownloadinfo::LoadFromDatFile(const std::string* text, const TDatFields* Fields) {
    // A file that exists but cannot be read, or reads as no record, is kept for whoever can
    // tell what it was.
    if (text ? !IsRecordText(*text) : Files().Exists(DatFileName())) return KeepAside(text);
    const TDatFields fields = Fields ? *Fields : ReadDatFields(text ? *text : std::string_view());
    if (!fields.Url.empty()) {
        // Records of older versions hold the password inside the URL and have no key.
        std::string full = fields.Url;
        // A password that cannot be unprotected is dropped and the URL is used without it.
        if (!fields.UrlPasswordHex.empty())
            if (const auto password = UnprotectFromHex(fields.UrlPasswordHex))
                full = UrlWithPassword(fields.Url, *password);
        // Only a stored URL replaces the one the first constructor was given.
        Url = std::make_unique<TUrl>(full);
    }
    LocalFileName = fields.LocalFileName;
    // An empty text is not looked up: a translation's blank line would match it.
    SetStatus(fields.Status.empty() ? fields.Status : Translate(fields.Status));
    // Derived from the translated status, so it follows whatever SetStatus stored.
    State = StatusTextToState(Status);
    FileSize = fields.FileSize;
    NumOfParts = fields.NumOfParts;
    // Null when no category list is loaded or the record names no category.
    Category = CategoryList && !fields.Category.empty() ? CategoryList->GetByName(fields.Category)
                                                        : nullptr;
    // Assigned after SetStatus, so the stored time replaces the stamp a busy status has just set.
    LastActivity = fields.LastActivity.value_or(Now());
    Created = fields.Created.value_or(Now());
    // So a new record's file exists from its creation on; a stored record's file stays as
    // it is.
    const std::string created = DateTimeToStr(Created);
    // A new record has no Created key, so CreatedText is nothing and the file is written holding
    // Created alone. A stored record is rewritten only when its stored text differs from how the
    // parsed time formats again, for instance an unparsable date replaced by now.
    if (fields.CreatedText != created) {
        // The rewrite starts from the file's own text so its other keys and lines are kept.
        TIniDocument dat = text ? TIniDocument(*text) : TIniDocument();
        dat.WriteString(DatSection, "Created", created);
        WriteDatFile(DatFileName(), dat, text ? *text : std::string());
    }
    Description = fields.Description;
    OverwriteTarget = fields.OverwriteTarget;
    JoinedFileName = fields.JoinedFileName;
    JoinCopyFileName = fields.JoinCopyFileName;
    Version = fields.Version;
}

void TLocalDownloadinfo::KeepAside(const std::string* Text) {
    // Without a text the file could not be read and LocalFileName stays as it was; otherwise only
    // the part before the first NUL is parsed, or the whole text when there is none.
    Unreadable = true;
    // What was written before the zeros still names the target, so the user can tell which
    // download it was.
    if (Text)
        LocalFileName =
            ReadDatFields(std::string_view(*Text).substr(0, Text->find('\0'))).LocalFileName;
    // The first free name built on "<base>.dat.bad"; IsRecordFileExtension recognizes the forms
    // this yields.
    const std::string aside =
        MakeUniqueFileName(DatFileName() + std::string(AsideSuffix),
                           [](const std::string& Path) { return Files().Exists(Path); });
    // When the rename fails the file stays under its own name and the report leaves out where it
    // was kept.
    const bool kept = Files().Rename(DatFileName(), aside);
    AsideFileName = kept ? aside : DatFileName();
    ReportError("constructor TLocalDownloadinfo.Create(Url: TUrl; TempFileName: string)",
                "The record file " + DatFileName() + " cannot be read" +
                    (kept ? "; it was kept as " + aside : "") + ".");
}

bool IsRecordFileExtension(std::string_view Extension) {
    // For "dat(2).bad": the prefix leaves "(2).bad", removing ".bad" leaves "(2)", three
    // characters with digits between parentheses, so true; "dat().bad" leaves "()", too short, so
    // false.
    if (!StartsText(DatExtension, Extension)) return false;
    std::string_view rest = Extension.substr(DatExtension.size());
    if (rest.empty() || SameText(rest, TemporaryFileSuffix)) return true;
    if (rest.size() < AsideSuffix.size() ||
        !SameText(rest.substr(rest.size() - AsideSuffix.size()), AsideSuffix))
        return false;
    rest.remove_suffix(AsideSuffix.size());
    // MakeUniqueFileName numbers a second record set aside of the same base.
    return rest.empty() || (rest.size() > 2 && rest.front() == '(' && rest.back() == ')' &&
                            IsDigits(rest.substr(1, rest.size() - 2)));
}

void TLocalDownloadinfo::SaveToDatFile() {
    Guarded("procedure TLocalDownloadinfo.SaveToDatFile", [&] {
        // An unreadable or missing file starts from an empty text; keys this method does not write
        // stay as they were.
        const std::string old = Files().Read(DatFileName()).value_or("");
        TIniDocument dat(old);
        std::string password;
        const std::string url = Url ? UrlWithoutPassword(Url->FUrl, &password) : "";
        dat.WriteString(DatSection, "URL", url);
        // Deleted first so a URL now without a password leaves no old key behind.
        dat.DeleteKey(DatSection, DatUrlPasswordKey);
        if (!password.empty()) {
            // Without protection the password is not kept at all: the server asks for a
            // login again rather than the file holding it in clear.
            if (const auto hex = ProtectToHex(password))
                dat.WriteString(DatSection, DatUrlPasswordKey, *hex);
            else
                ReportError("procedure TLocalDownloadinfo.SaveToDatFile",
                            "the URL's password cannot be protected and is not stored");
        }
        dat.WriteString(DatSection, "LocalFileName", LocalFileName);
        // Stored in English, the form LoadFromDatFile translates back.
        dat.WriteString(DatSection, "Status", StatusTextToSavedEnglish(Status));
        dat.WriteString(DatSection, "FileSize", IntToStr(FileSize));
        dat.WriteString(DatSection, "NumOfParts", IntToStr(NumOfParts));
        // No category stores an empty name, which the load maps back to null.
        dat.WriteString(DatSection, "Category", Category ? Category->Name : "");
        dat.WriteString(DatSection, "LastActivity", DateTimeToStr(LastActivity));
        dat.WriteString(DatSection, "Created", DateTimeToStr(Created));
        dat.WriteString(DatSection, "Description", Description);
        WriteOptional(dat, DatOverwriteKey, OverwriteTarget ? "1" : "");
        WriteOptional(dat, DatJoinedFileKey, JoinedFileName);
        WriteOptional(dat, DatJoinCopyKey, JoinCopyFileName);
        WriteOptional(dat, DatLastModifiedKey, Version.LastModified);
        WriteOptional(dat, DatETagKey, Version.ETag);
        WriteDatFile(DatFileName(), dat, old);
    });
}

void TLocalDownloadinfo::DeleteDatFile() {
    Guarded("procedure TLocalDownloadinfo.DeleteDatFile", [&] { Files().Remove(DatFileName()); });
}

bool IsPartFileOf(std::string_view TempFileName, std::string_view Name) {
    // A case-insensitive prefix: base "AB12CD34" gives stem "AB12CD34.", which matches
    // "ab12cd34.1048576" but neither "AB12CD34." nor "AB12CD34.dat".
    const std::string stem = ExtractFileName(TempFileName) + ".";
    return Name.size() > stem.size() && StartsText(stem, Name) &&
           IsDigits(Name.substr(stem.size()));
}

bool TLocalDownloadinfo::IsPartFileName(const std::string& Name) const {
    return IsPartFileOf(TempFileName, Name);
}

void TLocalDownloadinfo::DeletePartFiles() {
    Guarded("procedure TLocalDownloadinfo.DeletePartFiles", [&] {
        // Without a part-file service nothing is deleted; otherwise the folder is listed and
        // handed to the overload.
        if (TPartFileSystem* files = PartFiles())
            DeletePartFiles(files->Names(ExtractFilePath(TempFileName)));
    });
}

void TLocalDownloadinfo::DeletePartFiles(const std::vector<std::string>& Names) {
    Guarded("procedure TLocalDownloadinfo.DeletePartFiles", [&] {
        TPartFileSystem* files = PartFiles();
        if (!files) return;
        const std::string folder = ExtractFilePath(TempFileName);
        for (const std::string& name : Names)
            if (IsPartFileName(name)) files->Remove(folder + name);
        // A join's copy cut off, or standing for the first part: the download's own.
        if (!JoinCopyFileName.empty()) files->Remove(JoinCopyFileName);
    });
}

bool TLocalDownloadinfo::ClearPartFiles() {
    // Stays false when there is no part-file service, so that case reports as not cleared.
    bool cleared = false;
    Guarded("function TLocalDownloadinfo.ClearPartFiles: Boolean", [&] {
        TPartFileSystem* files = PartFiles();
        if (!files) return;
        const std::string folder = ExtractFilePath(TempFileName);
        cleared = true;
        for (const std::string& name : files->Names(folder)) {
            if (!IsPartFileName(name)) continue;
            const std::string path = folder + name;
            // A file that could not be removed still counts as cleared when it is empty or can be
            // cut to zero bytes; only one that keeps bytes through both clears the flag.
            if (!files->Remove(path) && files->Size(path) > 0 && !files->SetSize(path, 0))
                cleared = false;
        }
    });
    return cleared;
}

void TLocalDownloadinfo::SetStatus(const std::string& Value) {
    // Compared before assigning: setting the same busy status again keeps the earlier stamp.
    if (IsBusyStatus(Value) && Value != Status) LastActivity = Now();
    Status = Value;
}

std::string TLocalDownloadinfo::GetTempBaseName(const std::string& TempDir) {
    // Made before listing, so a new folder simply lists empty.
    Files().MakeFolder(TempDir);
    const std::string folder = IncludeTrailingBackslash(TempDir);
    // Listed once: every drawn name is checked against this snapshot, not the disk.
    const std::vector<std::string> existing = Files().FileNames(folder);
    for (;;) {
        const std::string name = GenerateRandomAlphaNums(8);
        const bool taken = std::any_of(existing.begin(), existing.end(), [&](const auto& file) {
            // Taken when a file is exactly the name or starts with it and a dot, as its record and
            // part files do, in any letter case.
            return SameText(file, name) || StartsText(name + ".", file);
        });
        // Returned without extension; DatFileName and the part names add theirs.
        if (!taken) return folder + name;
    }
}

std::string TLocalDownloadinfo::GenerateRandomAlphaNums(int NumberOfAlphaNums) {
    // 42 codes from "0": draws 0 to 9 give digits, 10 to 16 fall between "9" and "A" and move to
    // "A" to "G", and 17 to 41 give "A" to "Y"; draw 10 and draw 17 both give "A".
    std::uniform_int_distribution<int> draw(0, 41);
    std::string text;
    for (int i = 0; i < NumberOfAlphaNums; ++i) {
        int code = '0' + draw(RandomGenerator());
        // Codes between "9" and "A" move up to the capitals, which is why "A" to "G" come
        // twice as often and "Z" never.
        if (code > '9' && code < 'A') code += 7;
        text += static_cast<char>(code);
    }
    return text;
}

TLocalDownloadinfo* TLDIList::Get(int Index) const {
    // An index of -1 or Count() gives null rather than an out-of-range access.
    return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)] : nullptr;
}

void TLDIList::Remove(TLocalDownloadinfo* Item) {
    // Only the first occurrence is removed; an item not in the list is ignored.
    const auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it != FItems.end()) FItems.erase(it);
}

// The result holds the same pointers, so records are shared, never copied.
template <class Pred> TLDIList TLDIList::Filter(Pred pred) const {
    TLDIList result;
    for (TLocalDownloadinfo* item : FItems)
        if (pred(*item)) result.Add(item);
    return result;
}

TLDIList TLDIList::GetByCategory(const TCategory* Category) const {
    return Filter([&](const TLocalDownloadinfo& r) { return r.Category == Category; });
}

TLDIList TLDIList::GetCategorized() const {
    return Filter([](const TLocalDownloadinfo& r) { return r.Category != nullptr; });
}

TLDIList TLDIList::GetNotDone() const {
    return Filter([](const TLocalDownloadinfo& r) { return r.Status != StatusDone; });
}

TLDIList TLDIList::GetByStatus(const std::string& Status) const {
    return Filter([&](const TLocalDownloadinfo& r) { return r.Status == Status; });
}

TLDIList TLDIList::GetDoneSince(TDateTime Date) const {
    return Filter([&](const TLocalDownloadinfo& r) {
        // Inclusive: a record done exactly at Date counts.
        return r.Status == StatusDone && r.LastActivity >= Date;
    });
}

TLocalDownloadinfo* TLDIList::GetByRetryTimer(const TEngineTimer* Timer) const {
    // A null timer returns null at once, so records whose RetryTimer is null are never matched.
    if (!Timer) return nullptr;
    const auto found = std::find_if(FItems.begin(), FItems.end(), [&](const TLocalDownloadinfo* r) {
        return r->RetryTimer.get() == Timer;
    });
    return found == FItems.end() ? nullptr : *found;
}

bool TLDIList::FileInUse(const std::string& FileName) const {
    return std::any_of(FItems.begin(), FItems.end(), [&](const TLocalDownloadinfo* r) {
        // An empty FileName matches every record that has no target.
        return SameText(r->LocalFileName, FileName);
    });
}
