#pragma once
// Joining a download's part files into its target file: the work of the combining thread
// (TCombineParts) without the thread. The first part file is not copied: the later parts
// are appended to it in byte order, and only when its length is the download's size is it
// renamed to the target (a new unique name when a file is there, unless the user agreed to
// replace it) and are the other parts deleted. Until that rename every byte stays in the part
// files, so a failure cuts the first part back to its own length, and a crash leaves a first part
// holding copies of bytes the next parts still hold, which a resumed download cuts back
// before it joins again. A target on another volume is reached by a copy to a name of the
// download's own beside the target; once whole and flushed, the first part goes and the copy
// is renamed on its volume. Each name is handed out before the step that uses it, to be kept
// with the record: the next start removes a copy cut off, renames a whole one, and ends with
// a file renamed before a kill instead of making it again. A file the join did not write is
// never deleted or overwritten, but for the one the user agreed to replace. Portable: the
// files are reached through TJoinFiles. Any one thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDownloader;
class TLocalDownloadinfo;
class TStream;

// How a move of the joined file ended.
struct TMoveResult {
    enum TEnd {
        Moved,
        NameTaken,   // another file is at the new name and stays as it was
        OtherVolume, // the new name is on another volume: nothing moved
        Failed,      // anything else
    };
    TEnd End = Moved;
    // Why it failed, in the system's words; empty when the system gave no reason.
    std::string Reason;
};

// Asked now and then during a long operation; true ends it soon, as a failure.
using TStopCheck = std::function<bool()>;

// The file operations of a join, with Windows paths.
class TJoinFiles {
  public:
    virtual ~TJoinFiles() = default;
    virtual bool FileExists(const std::string& Path) = 0;
    // -1 when the file cannot be found.
    virtual int64_t FileSize(const std::string& Path) = 0;
    // Creates the folder with its missing parents; true when it exists afterwards.
    virtual bool ForceDirectories(const std::string& Folder) = 0;
    // Null when the file cannot be opened for reading.
    virtual std::unique_ptr<TStream> OpenRead(const std::string& Path) = 0;
    // Opens an existing file for writing, positioned at its end; null when that fails.
    // A write that puts not all its bytes throws, with the system's reason as its message.
    virtual std::unique_ptr<TStream> OpenAppend(const std::string& Path) = 0;
    // Names (without folder) of the plain files directly in the folder.
    virtual std::vector<std::string> Names(const std::string& Folder) = 0;
    // Renames the file on its volume; NameTaken when NewPath exists.
    virtual TMoveResult Rename(const std::string& OldPath, const std::string& NewPath) = 0;
    // The same, taking the place of a file at NewPath; NameTaken when that file refuses to
    // go (open in another program).
    virtual TMoveResult Replace(const std::string& OldPath, const std::string& NewPath) = 0;
    // Copies the file to a new file NewPath (NameTaken when one is there), its bytes on the
    // disk when it ends Moved. Asks Stopped (when set) between its blocks and fails when it
    // answers true. One that fails leaves at NewPath what it wrote.
    virtual TMoveResult Copy(const std::string& OldPath, const std::string& NewPath,
                             const TStopCheck& Stopped) = 0;
    virtual bool Delete(const std::string& Path) = 0;
};

enum class TJoinError {
    None,
    NoTarget,         // the record has no target name
    CantCreateTarget, // the target's folder cannot be made
    CantOpenPart,     // a part file of the chain is missing, unreadable or empty
    CantWrite,        // appending to the first part file, or moving it to the target, failed
    SizeMismatch,     // the joined length is not the download's size
    CantRename,       // every name the joined file tried was taken
    Stopped,          // stopped before its end: its names, as kept, tell the next start
};

// The names a join hands out, kept with the download's record.
struct TJoinNames {
    // The download's own file beside the target that a copy to another volume writes.
    std::string Copy;
    // The name the joined file is renamed to.
    std::string Joined;
};

struct TJoinResult {
    TJoinError Error = TJoinError::None;
    // The file the error is about (the target or a part file).
    std::string FileName;
    // Why a write failed, in the system's words (empty when it gave none).
    std::string Reason;
    // Where the joined file went: the target, or a unique name beside it (also when a file
    // to be replaced could not be).
    std::string TargetName;
    int64_t Size = 0;
    int64_t BytesCombined = 0;
};

// Reads and writes in blocks of this size: few calls, since each costs round trips under
// Wine, yet small enough to stay in the processor's cache (1 MiB blocks copy several times
// slower).
constexpr int64_t JoinBlockSize = 256 * 1024;

class TPartJoiner {
  public:
    // Called after every block with the bytes appended so far and the size.
    using TProgress = std::function<void(int64_t BytesCombined, int64_t Size)>;

    // Called with the names before each step that uses a new one; false (they cannot be
    // kept: the join is being stopped) ends the join before that step.
    using THandOut = std::function<bool(const TJoinNames& Names)>;

    // Size -1 means unknown: the single part <base>.0 is the whole file. ReplaceTarget: the
    // user agreed to replace a file at the target. Names: those an earlier join of the
    // download handed out.
    TPartJoiner(TJoinFiles& Files, std::string TargetName, std::string BaseName, int64_t Size,
                bool ReplaceTarget = false, TJoinNames Names = {});

    // Stopped ends a copy to another volume as a failed write.
    TJoinResult Join(const TProgress& Progress, const THandOut& HandOut = nullptr,
                     const TStopCheck& Stopped = nullptr);

    // Whether an earlier join moved the joined file on to Name (its copy or its final name):
    // its first part file is gone and the file at Name is there, of the size when that is
    // known. The lengths are -1 for a missing file.
    static bool EarlierJoinEnded(const std::string& Name, int64_t FirstPartLength, int64_t Length,
                                 int64_t Size);

    static std::string PartFileName(const std::string& BaseName, int64_t Start);

  private:
    TJoinResult Fail(TJoinError Error, const std::string& FileName, const std::string& Reason = "");
    // Appends the chain of parts from byte Pos on to the first part file, moving Pos on.
    TJoinResult AppendParts(const std::string& FirstPart, int64_t& Pos, const TProgress& Progress);
    bool AppendPart(TStream& First, const std::string& PartName, int64_t& Appended,
                    const TProgress& Progress);
    void CutBack(const std::string& FirstPart, int64_t Length);
    // Moves the joined first part to the target's folder, copying it there from another volume.
    TJoinResult MoveToTarget(const std::string& FirstPart, const THandOut& HandOut,
                             const TStopCheck& Stopped);
    TJoinResult CopyToTargetVolume(const std::string& FirstPart, const THandOut& HandOut,
                                   const TStopCheck& Stopped);
    // Renames Source on its volume to the target, or beside it under a new unique name;
    // OtherVolume when the target is on another.
    TJoinResult Place(const std::string& Source, const THandOut& HandOut, bool& OtherVolume);
    bool HandOutNames(const THandOut& HandOut) const;
    // The copy's name: the download's own base name, in the target's folder.
    std::string CopyName() const;
    // Renames the copy an earlier step or join made.
    TJoinResult PlaceCopy(const THandOut& HandOut);
    // A file the joined bytes were moved on to: its length is the size.
    void TakeSizeOf(const std::string& Name, const TProgress& Progress);
    // The parts other than the first deleted, the join's result with the joined file's name.
    TJoinResult Joined(const std::string& FinalName);
    void DeletePartFiles();

    TJoinFiles& FFiles;
    std::string FTargetName;
    std::string FBaseName;
    int64_t FSize;
    bool FReplaceTarget;
    TJoinNames FNames;
    int64_t FBytesCombined = 0;
    std::vector<char> FBuffer;
};

// Whole percent of the bytes combined (halves to even); 100 for an empty file.
int CombinePercent(int64_t BytesCombined, int64_t Size);

// The antivirus run on a finished file: the program (quoted, so a path with blanks cannot
// start another program), its parameters and the file in double quotes.
std::string AntivirusCommandLine(const std::string& Program, const std::string& Parameters,
                                 const std::string& FileName);

// The events of a download's join. Every event runs on the GUI thread.
struct TCombineEvents {
    // The end. Combined false: every byte was kept (in the part files, or in the copy the
    // record names) and the record already shows the error with state 10, so the handler
    // must not mark it done.
    std::function<void(TDownloader* Sender, bool Combined)> OnFilesCombined;
    // The record's status changed: the coordinator refreshes the download's row.
    std::function<void(TLocalDownloadinfo& Info)> OnUpdateRow;
    // A failure to tell the user ("Couldn't open" and the file), in a message box.
    std::function<void(const std::string& Message)> OnMessage;
};

// Starts joining a finished download's parts into its target; the record must outlive the
// join, or the join be stopped first. The combining thread on Windows, a scripted stand-in in
// tests.
class TPartsCombiner {
  public:
    virtual ~TPartsCombiner() = default;
    virtual void Combine(TDownloader* Downloader, TLocalDownloadinfo& Info,
                         TCombineEvents Events) = 0;
    // Stops the download's join, when one runs, before its record or events go: it ends
    // soon as a failed join does, taking no step its stored record does not name (so the
    // next start ends it), and none of its events comes any more.
    virtual void Stop(const TDownloader* Downloader) = 0;
};
