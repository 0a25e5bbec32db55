#pragma once
// The combining thread: joins one finished download's part files into its target file
// (TPartJoiner), shows the progress in the record's status ("Combining files (n%)"), and
// back on the GUI thread runs the antivirus program and reports the end. It starts at once
// and frees itself; the record must outlive it. Windows only.
#include "engine/PartJoiner.h"
#include "runtime/Thread.h"

#include <functional>
#include <memory>
#include <string>

class TCombineParts : public TThread {
  public:
    // Takes the target, the base name and the size from the record. Files null: the real
    // files.
    TCombineParts(TDownloader* Downloader, TLocalDownloadinfo& Info, TCombineEvents Events,
                  std::unique_ptr<TJoinFiles> Files = nullptr);

  protected:
    void Execute() override;

  private:
    void UpdateInfo(int Percent);
    void OnTerminateProc();
    std::string FailureText() const;

    std::string FLocalFileName;
    std::string FTmpFileName;
    int64_t FRemoteFSize;
    TCombineEvents FEvents;
    TDownloader* FDownloader; // not owned
    TLocalDownloadinfo& FInfo;
    std::unique_ptr<TJoinFiles> FFiles;
    TJoinResult FResult;
    int FShownPercent = -1;
};

// The real files, through the runtime's file functions.
std::unique_ptr<TJoinFiles> CreateWindowsJoinFiles();
// Joins each download on a combining thread of its own.
std::unique_ptr<TPartsCombiner> CreateThreadCombiner();
