#include "engine/CombineParts.h"

#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "engine/Translator.h"
#include "runtime/Exception.h"
#include "runtime/FileStream.h"
#include "runtime/Files.h"
#include "runtime/Handle.h"
#include "runtime/OSError.h"
#include "runtime/Strings.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace {

// The first part file the join appends to: a write that puts not all its bytes throws the
// system's reason, as TJoinFiles asks.
class TAppendStream : public TFileStream {
  public:
    using TFileStream::TFileStream;
    int64_t Write(const void* Buffer, int64_t Count) override {
        const int64_t put = TFileStream::Write(Buffer, Count);
        if (put < Count) throw EWriteError(WriteFailure());
        return put;
    }
};

// A move that failed with Error: the name taken, another volume, or a failure in the system's
// words. A move without MOVEFILE_REPLACE_EXISTING finds a file at the new name before it
// changes anything; one with it is refused when the file there is held or read-only.
TMoveResult MoveEnd(DWORD Error, bool Replacing) {
    const bool taken = Replacing ? Error == ERROR_SHARING_VIOLATION ||
                                       Error == ERROR_ACCESS_DENIED || Error == ERROR_LOCK_VIOLATION
                                 : Error == ERROR_ALREADY_EXISTS || Error == ERROR_FILE_EXISTS;
    if (taken) return {TMoveResult::NameTaken, ""};
    if (Error == ERROR_NOT_SAME_DEVICE) return {TMoveResult::OtherVolume, ""};
    return {TMoveResult::Failed, SysErrorMessage(Error)};
}

TMoveResult Move(const std::string& OldPath, const std::string& NewPath, DWORD Flags) {
    if (MoveFileExA(OldPath.c_str(), NewPath.c_str(), Flags)) return {};
    return MoveEnd(GetLastError(), (Flags & MOVEFILE_REPLACE_EXISTING) != 0);
}

// Copies block by block, asking Stopped before each block: the system's copy cannot be
// stopped where its progress routine is never called (Wine), and a join must end soon when
// the program does. The copy is flushed, so the rename that follows never names a file whose
// bytes a power cut could still lose.
TMoveResult CopyBlocks(const std::string& OldPath, const std::string& NewPath,
                       const TStopCheck& Stopped) {
    const THandle source(CreateFileA(OldPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source) return {TMoveResult::Failed, SysErrorMessage(GetLastError())};
    const THandle target(CreateFileA(NewPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!target) return MoveEnd(GetLastError(), false);
    std::vector<char> block(static_cast<size_t>(JoinBlockSize));
    for (;;) {
        if (Stopped && Stopped())
            return {TMoveResult::Failed, SysErrorMessage(ERROR_REQUEST_ABORTED)};
        DWORD got = 0;
        if (!ReadFile(source.Get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr))
            return {TMoveResult::Failed, SysErrorMessage(GetLastError())};
        if (got == 0) break;
        DWORD put = 0;
        if (!WriteFile(target.Get(), block.data(), got, &put, nullptr) || put != got) {
            const DWORD error = GetLastError();
            return {TMoveResult::Failed, SysErrorMessage(error ? error : ERROR_DISK_FULL)};
        }
    }
    if (!FlushFileBuffers(target.Get()))
        return {TMoveResult::Failed, SysErrorMessage(GetLastError())};
    return {};
}

// Every Read and Write is one ReadFile or WriteFile of the joiner's large block.
class TWindowsJoinFiles : public TJoinFiles {
  public:
    bool FileExists(const std::string& Path) override { return ::FileExists(Path); }
    int64_t FileSize(const std::string& Path) override { return ::FileSize(Path); }
    bool ForceDirectories(const std::string& Folder) override { return ::ForceDirectories(Folder); }
    std::unique_ptr<TStream> OpenRead(const std::string& Path) override {
        return Open<TFileStream>(Path, fmOpenRead | fmShareDenyWrite);
    }
    std::unique_ptr<TStream> OpenAppend(const std::string& Path) override {
        std::unique_ptr<TStream> stream = Open<TAppendStream>(Path, fmOpenWrite | fmShareDenyWrite);
        if (stream) stream->Seek(0, TSeekOrigin::soEnd);
        return stream;
    }
    std::vector<std::string> Names(const std::string& Folder) override {
        return FFolders->FileNames(Folder);
    }
    TMoveResult Rename(const std::string& OldPath, const std::string& NewPath) override {
        return Move(OldPath, NewPath, 0);
    }
    TMoveResult Replace(const std::string& OldPath, const std::string& NewPath) override {
        return Move(OldPath, NewPath, MOVEFILE_REPLACE_EXISTING);
    }
    TMoveResult Copy(const std::string& OldPath, const std::string& NewPath,
                     const TStopCheck& Stopped) override {
        return CopyBlocks(OldPath, NewPath, Stopped);
    }
    bool Delete(const std::string& Path) override { return DeleteFile(Path); }

  private:
    // Real files even where a test keeps the records in memory.
    std::unique_ptr<TFileStore> FFolders = CreateWindowsFileStore();

    template <class TOpened>
    static std::unique_ptr<TStream> Open(const std::string& Path, uint16_t Mode) {
        try {
            return std::make_unique<TOpened>(Path, Mode);
        } catch (const EStreamError&) {
            return nullptr;
        }
    }
};

// Thrown through the joiner from its progress: the joiner ends as on a failed write,
// deleting its temporary file and keeping every part.
class EJoinStopped : public std::exception {
  public:
    const char* what() const noexcept override { return "join stopped"; }
};

class TThreadCombiner : public TPartsCombiner {
  public:
    explicit TThreadCombiner(TJoinFilesFactory Files) : FFiles(std::move(Files)) {}
    TThreadCombiner(const TThreadCombiner&) = delete;
    TThreadCombiner& operator=(const TThreadCombiner&) = delete;

    // The process may end right after: a join cut off while it copies to another volume
    // would leave a broken file under the download's name.
    ~TThreadCombiner() override {
        for (const auto& join : FJoins)
            join->Stopped = true;
        // The ends are reported through Synchronize, which this thread runs meanwhile.
        while (std::any_of(FJoins.begin(), FJoins.end(),
                           [](const auto& join) { return !join->Ended; }))
            if (!CheckSynchronize()) Sleep(StopPollMs);
    }

    void Combine(TDownloader* Downloader, TLocalDownloadinfo& Info,
                 TCombineEvents Events) override {
        std::erase_if(FJoins, [](const auto& join) { return join->Ended; });
        FJoins.push_back(std::make_shared<TJoinControl>(Downloader));
        // The thread frees itself when its end has been reported.
        new TCombineParts(Downloader, Info, std::move(Events), FFiles ? FFiles() : nullptr,
                          FJoins.back());
    }

    void Stop(const TDownloader* Downloader) override {
        // Kept until it ends, so the combiner's end can wait for it.
        for (const auto& join : FJoins)
            if (join->Downloader == Downloader) join->Stopped = true;
    }

  private:
    static constexpr DWORD StopPollMs = 5;
    TJoinFilesFactory FFiles;
    std::vector<std::shared_ptr<TJoinControl>> FJoins;
};

} // namespace

std::unique_ptr<TJoinFiles> CreateWindowsJoinFiles() {
    return std::make_unique<TWindowsJoinFiles>();
}

std::unique_ptr<TPartsCombiner> CreateThreadCombiner(TJoinFilesFactory Files) {
    return std::make_unique<TThreadCombiner>(std::move(Files));
}

TCombineParts::TCombineParts(TDownloader* Downloader, TLocalDownloadinfo& Info,
                             TCombineEvents Events, std::unique_ptr<TJoinFiles> Files,
                             std::shared_ptr<TJoinControl> Control)
    : FLocalFileName(Info.LocalFileName), FTmpFileName(Info.TempFileName),
      FRemoteFSize(Info.FileSize),
      FReplaceTarget(Info.OverwriteTarget), FNames{Info.JoinCopyFileName, Info.JoinedFileName},
      FEvents(std::move(Events)), FDownloader(Downloader), FInfo(Info),
      FFiles(Files ? std::move(Files) : CreateWindowsJoinFiles()),
      FControl(Control ? std::move(Control) : std::make_shared<TJoinControl>(Downloader)) {
    FResult.Error = TJoinError::CantOpenPart;
    OnTerminate = [this](TThread*) { OnTerminateProc(); };
    SetFreeOnTerminate(true);
    Start();
}

void TCombineParts::Execute() {
    TPartJoiner joiner(*FFiles, FLocalFileName, FTmpFileName, FRemoteFSize, FReplaceTarget, FNames);
    try {
        FResult = joiner.Join(
            [this](int64_t BytesCombined, int64_t Size) {
                if (FControl->Stopped) throw EJoinStopped();
                // The record and its row change only with the whole percentage, so a large
                // file does not wait on the GUI thread after every block.
                const int percent = CombinePercent(BytesCombined, Size);
                if (percent != FShownPercent) Synchronize([&] { UpdateInfo(percent); });
            },
            [this](const TJoinNames& Names) {
                bool kept = false;
                Synchronize([&] { kept = KeepNames(Names); });
                return kept;
            },
            [this] { return FControl->Stopped.load(); });
    } catch (const EJoinStopped&) {
        // Stopped before the joiner made anything.
    }
}

void TCombineParts::UpdateInfo(int Percent) {
    Guarded("procedure TCombineParts.UpdateInfo", [&] {
        if (FControl->Stopped) return;
        FShownPercent = Percent;
        const std::string text = StatusCombiningFiles + " (" + IntToStr(Percent) + "%)";
        if (FInfo.Status == text) return;
        FInfo.SetStatus(text);
        if (FEvents.OnUpdateRow) FEvents.OnUpdateRow(FInfo);
    });
}

bool TCombineParts::KeepNames(const TJoinNames& Names) {
    bool kept = false;
    Guarded("procedure TCombineParts.KeepNames", [&] {
        // A stopped join's record may be gone: the join then takes no further step, so the
        // record as last stored names what is on disk.
        if (FControl->Stopped) return;
        // On disk before the step that uses them, so a kill right after it finds its file.
        FInfo.JoinCopyFileName = Names.Copy;
        FInfo.JoinedFileName = Names.Joined;
        FInfo.SaveToDatFile();
        kept = true;
    });
    return kept;
}

std::string TCombineParts::FailureText() const {
    switch (FResult.Error) {
    case TJoinError::None:
        return "";
    case TJoinError::SizeMismatch:
        return StatusFilesizeMismatch;
    case TJoinError::CantWrite:
        return Translate("Couldn't write") + " " + FResult.FileName +
               (FResult.Reason.empty() ? "" : ": " + FResult.Reason);
    case TJoinError::NoTarget:
    case TJoinError::CantCreateTarget:
    case TJoinError::CantOpenPart:
    case TJoinError::CantRename:
    case TJoinError::Stopped:
        break;
    }
    return Translate("Couldn't open") + " " + FResult.FileName;
}

void TCombineParts::OnTerminateProc() {
    Guarded("procedure TCombineParts.OnTerminateProc(Sender: TObject)", [&] {
        FControl->Ended = true;
        // Whoever stopped it may have freed the record and the handlers meanwhile.
        if (FControl->Stopped) return;
        const bool combined = FResult.Error == TJoinError::None;
        if (combined) {
            // Its names mean nothing to a next join; a failed join keeps them, as its whole
            // copy may stand for the first part.
            FInfo.JoinCopyFileName.clear();
            FInfo.JoinedFileName.clear();
            // A file that appeared at the target meanwhile was kept; the record follows the
            // name the joined file got instead.
            FInfo.LocalFileName = FResult.TargetName;
            if (ReadBool(OptionsSection, "VirusChecking", false)) {
                const std::string program =
                    ReadString(OptionsSection, "AntivirusExecutablePath", "");
                if (!program.empty())
                    RunFile(AntivirusCommandLine(
                        program, ReadString(OptionsSection, "AntivirusExecutableParameters", ""),
                        FInfo.LocalFileName));
            }
        } else {
            const std::string text = FailureText();
            // The row has no room for the file's whole path; the message names it.
            FInfo.SetStatus(
                FResult.Error == TJoinError::CantWrite ? WriteFailureStatus(FResult.Reason) : text);
            FInfo.State = StateFailed;
            if (FEvents.OnUpdateRow) FEvents.OnUpdateRow(FInfo);
            if (FEvents.OnMessage) FEvents.OnMessage(text);
        }
        if (FEvents.OnFilesCombined) FEvents.OnFilesCombined(FDownloader, combined);
    });
}
