#include "shell/RecordRemoval.h"

#include "engine/EngineLoop.h"
#include "engine/FileStore.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/PartFiles.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"
#include "shell/TimeSlice.h"

#include <utility>

TRecordRemoval::TRecordRemoval() {
    if (TEngineLoop* loop = EngineLoop()) FTimer = loop->CreateTimer([this] { RemoveSome(); });
}

TRecordRemoval::~TRecordRemoval() {
    FTimer.reset();
    Finish();
}

void TRecordRemoval::Add(const TLocalDownloadinfo& Info,
                         std::optional<std::vector<std::string>> Names, bool Soon) {
    const std::string folder = ExtractFilePath(Info.TempFileName);
    TPartFileSystem* parts = PartFiles();
    if (!Names) Names = parts ? parts->Names(folder) : std::vector<std::string>();
    TDoomed doomed{Info.DatFileName(), {}};
    for (const std::string& name : *Names)
        if (Info.IsPartFileName(name)) doomed.PartFiles.push_back(folder + name);
    if (!Soon || !FTimer) return Remove(doomed);
    FDoomed.push_back(std::move(doomed));
    if (!FTimer->Running()) FTimer->Start(SliceInterval);
}

void TRecordRemoval::Finish() {
    for (const TDoomed& doomed : std::exchange(FDoomed, {}))
        Remove(doomed);
}

void TRecordRemoval::Remove(const TDoomed& Doomed) {
    Guarded("procedure TLocalDownloadinfo.DeleteDatFile", [&] { Files().Remove(Doomed.DatFile); });
    Guarded("procedure TLocalDownloadinfo.DeletePartFiles", [&] {
        if (TPartFileSystem* parts = PartFiles())
            for (const std::string& path : Doomed.PartFiles)
                parts->Remove(path);
    });
}

void TRecordRemoval::RemoveSome() {
    WorkOneSlice(FDoomed, Remove);
    if (FDoomed.empty()) FTimer->Stop();
}
