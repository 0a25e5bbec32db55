#pragma once
// The settings the main window's tests start from: records in "C:\Partial", downloads into
// "C:\Download" (both made in the store), no save-as, download or local-mirror windows, and
// no version check (it would ask the maker's site). Records stored there for a start.
#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Url.h"

#include <memory>
#include <string>

inline void WriteMainWindowTestSettings(TFileStore& Store) {
    WriteString(OptionsSection, "PartialDownloadsDirectory", "C:\\Partial");
    WriteString(OptionsSection, "DefaultDownloadDirectory", "C:\\Download");
    WriteBool(OptionsSection, "ShowSaveDialog", false);
    WriteBool(OptionsSection, "ShowDownloadWindow", false);
    WriteBool(OptionsSection, "TryLocalMirrorlist", false);
    WriteBool(OptionsSection, "CheckForUpdates", false);
    Store.MakeFolder("C:\\Partial");
    Store.MakeFolder("C:\\Download");
}

// A stored record with a status and a target in the download folder.
inline void StoreTestRecord(TFileStore& Store, const std::string& Name, const std::string& Status) {
    TLocalDownloadinfo info(std::make_unique<TUrl>("http://127.0.0.1:8080/" + Name), "");
    info.LocalFileName = "C:\\Download\\" + Name;
    info.SetStatus(Status);
    info.State = StatusTextToState(Status);
    info.FileSize = 1000;
    info.SaveToDatFile();
    if (Status == StatusDone) Store.Write(info.LocalFileName, "x");
}
