#pragma once
// The settings the main window's tests start from: records in "C:\Partial", downloads into
// "C:\Download" (both made in the store), no save-as, download or local-mirror windows, and
// no version check (it would ask the maker's site).
#include "engine/FileStore.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"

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
