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
#include "runtime/OSError.h"
#include "runtime/Strings.h"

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

// A move that failed with Error: the name taken, or a failure in the system's words. A move
// without MOVEFILE_REPLACE_EXISTING finds a file at the new name before it writes anything;
// one with it is refused before it writes when the file there is held or read-only.
TMoveResult MoveEnd(DWORD Error, bool Replacing) {
    const bool taken = Replacing ? Error == ERROR_SHARING_VIOLATION ||
                                       Error == ERROR_ACCESS_DENIED || Error == ERROR_LOCK_VIOLATION
                                 : Error == ERROR_ALREADY_EXISTS || Error == ERROR_FILE_EXISTS;
    if (taken) return {TMoveResult::NameTaken, ""};
    return {TMoveResult::Failed, SysErrorMessage(Error)};
}

TMoveResult Move(const std::string& OldPath, const std::string& NewPath, DWORD Flags) {
    // To another volume MoveFileEx copies, and a copy that fails leaves what it wrote.
    if (MoveFileExA(OldPath.c_str(), NewPath.c_str(), Flags | MOVEFILE_COPY_ALLOWED)) return {};
    return MoveEnd(GetLastError(), (Flags & MOVEFILE_REPLACE_EXISTING) != 0);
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
    void Combine(TDownloader* Downloader, TLocalDownloadinfo& Info,
                 TCombineEvents Events) override {
        std::erase_if(FJoins, [](const auto& join) { return join->Ended; });
        FJoins.push_back(std::make_shared<TJoinControl>(Downloader));
        // The thread frees itself when its end has been reported.
        new TCombineParts(Downloader, Info, std::move(Events), nullptr, FJoins.back());
    }

    void Stop(const TDownloader* Downloader) override {
        for (const auto& join : FJoins)
            if (join->Downloader == Downloader) join->Stopped = true;
        std::erase_if(FJoins, [&](const auto& join) { return join->Downloader == Downloader; });
    }

  private:
    std::vector<std::shared_ptr<TJoinControl>> FJoins;
};

} // namespace

std::unique_ptr<TJoinFiles> CreateWindowsJoinFiles() {
    return std::make_unique<TWindowsJoinFiles>();
}

std::unique_ptr<TPartsCombiner> CreateThreadCombiner() {
    return std::make_unique<TThreadCombiner>();
}

TCombineParts::TCombineParts(TDownloader* Downloader, TLocalDownloadinfo& Info,
                             TCombineEvents Events, std::unique_ptr<TJoinFiles> Files,
                             std::shared_ptr<TJoinControl> Control)
    : FLocalFileName(Info.LocalFileName), FTmpFileName(Info.TempFileName),
      FRemoteFSize(Info.FileSize), FReplaceTarget(Info.OverwriteTarget),
      FJoinedName(Info.JoinedFileName), FEvents(std::move(Events)), FDownloader(Downloader),
      FInfo(Info), FFiles(Files ? std::move(Files) : CreateWindowsJoinFiles()),
      FControl(Control ? std::move(Control) : std::make_shared<TJoinControl>(Downloader)) {
    FResult.Error = TJoinError::CantOpenPart;
    OnTerminate = [this](TThread*) { OnTerminateProc(); };
    SetFreeOnTerminate(true);
    Start();
}

void TCombineParts::Execute() {
    TPartJoiner joiner(*FFiles, FLocalFileName, FTmpFileName, FRemoteFSize, FReplaceTarget,
                       FJoinedName);
    try {
        FResult = joiner.Join(
            [this](int64_t BytesCombined, int64_t Size) {
                if (FControl->Stopped) throw EJoinStopped();
                // The record and its row change only with the whole percentage, so a large
                // file does not wait on the GUI thread after every block.
                const int percent = CombinePercent(BytesCombined, Size);
                if (percent != FShownPercent) Synchronize([&] { UpdateInfo(percent); });
            },
            [this](const std::string& Name) { Synchronize([&] { KeepJoinedName(Name); }); });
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

void TCombineParts::KeepJoinedName(const std::string& Name) {
    Guarded("procedure TCombineParts.KeepJoinedName", [&] {
        // A stopped join's record may be gone.
        if (FControl->Stopped) return;
        // On disk before the rename, so a kill right after it still finds the joined file.
        FInfo.JoinedFileName = Name;
        FInfo.SaveToDatFile();
    });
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
        // The join ended either way: its name means nothing to the next one.
        FInfo.JoinedFileName.clear();
        if (combined) {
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
