#pragma once
// The combining thread: joins one finished download's part files into its target file
// (TPartJoiner), shows the progress in the record's status ("Combining files (n%)"), and
// back on the GUI thread runs the antivirus program and reports the end. It starts at once
// and frees itself; the record must outlive it. Windows only.
#include "engine/PartJoiner.h"
#include "runtime/Thread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// What a join shares with whoever may stop it.
struct TJoinControl {
    explicit TJoinControl(const TDownloader* Downloader) : Downloader(Downloader) {}
    const TDownloader* const Downloader;
    // Set on the GUI thread; the join then ends at its next block and reports nothing.
    std::atomic<bool> Stopped{false};
    // The join's end ran (GUI thread).
    bool Ended = false;
};

class TCombineParts : public TThread {
  public:
    // Takes the target, the base name and the size from the record. Files null: the real
    // files. Control null: a join nobody stops.
    TCombineParts(TDownloader* Downloader, TLocalDownloadinfo& Info, TCombineEvents Events,
                  std::unique_ptr<TJoinFiles> Files = nullptr,
                  std::shared_ptr<TJoinControl> Control = nullptr);

  protected:
    void Execute() override;

  private:
    void UpdateInfo(int Percent);
    // Stores the names the join hands out; false when it is stopped and must not go on.
    bool KeepNames(const TJoinNames& Names);
    void OnTerminateProc();
    std::string FailureText() const;

    std::string FLocalFileName;
    std::string FTmpFileName;
    int64_t FRemoteFSize;
    bool FReplaceTarget;
    TJoinNames FNames;
    TCombineEvents FEvents;
    TDownloader* FDownloader; // not owned
    TLocalDownloadinfo& FInfo;
    std::unique_ptr<TJoinFiles> FFiles;
    std::shared_ptr<TJoinControl> FControl;
    TJoinResult FResult;
    int FShownPercent = -1;
};

// The real files, through the runtime's file functions.
std::unique_ptr<TJoinFiles> CreateWindowsJoinFiles();
// Makes the files of one join.
using TJoinFilesFactory = std::function<std::unique_ptr<TJoinFiles>()>;
// Joins each download on a combining thread of its own (Files null: the real files). Freed, it
// stops every join still running and returns once each has ended, its copy to another volume
// removed, so none is cut off half-way by the process's end.
std::unique_ptr<TPartsCombiner> CreateThreadCombiner(TJoinFilesFactory Files = nullptr);
