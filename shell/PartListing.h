#pragma once
// One listing of the partial-downloads folder, asked about many records: loading and
// showing thousands of stored records must not list the folder once for each. A record's
// files are "<base>.*" (letter case ignored), its part files' bytes the sizes of those whose
// names hold no ".dat", a byte of the file that two part files hold counted once. Portable;
// GUI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TPartListing {
  public:
    // Lists nothing: it answers for no folder.
    TPartListing() = default;
    explicit TPartListing(const std::string& Folder);

    // Whether it lists the folder (with or without its trailing backslash).
    bool Lists(const std::string& Folder) const;

    // Each answers nothing for a record of another folder.
    // The names of the record's files, without folder.
    std::optional<std::vector<std::string>> NamesOf(const std::string& TempFileName) const;
    // The bytes of its part files.
    std::optional<int64_t> BytesOf(const std::string& TempFileName) const;

  private:
    struct TEntry {
        std::string Key; // upper case
        std::string Name;
    };
    std::string FFolder;
    std::string FFolderKey;
    std::vector<TEntry> FEntries; // by key
};
