#pragma once
// A download coordinator over scripted downloads for one test: settings and files in memory,
// the partial and target folders made, recording stand-ins for its windows, and a loop whose
// timers fire when the test says. The coordinator is made by StartSystem, after the test's
// own settings.
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "shell/Downloads.h"
#include "tests/engine/DownloadFakes.h"
#include "tests/engine/RecordsFixture.h"
#include "tests/shell/ShellFakes.h"

#include <memory>
#include <string>
#include <utility>

class ScriptedDownloadsFixture : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        TranslateConstants();
        Services = std::make_unique<DownloadServices>();
        WriteString(OptionsSection, "PartialDownloadsDirectory", "C:\\Partial");
        WriteString(OptionsSection, "DefaultDownloadDirectory", "C:\\Download");
        WriteBool(OptionsSection, "ShowSaveDialog", false);
        WriteBool(OptionsSection, "TryLocalMirrorlist", false);
        Store->MakeFolder("C:\\Partial");
        Store->MakeFolder("C:\\Download");
    }
    void TearDown() override {
        System.reset();
        Services.reset();
        RecordsFixture::TearDown();
    }

    // Prefetch (not owned, may be null): the stored records read ahead.
    TDownloadSystem& StartSystem(TRecordPrefetch* Prefetch = nullptr) {
        TDownloadSystemLinks links = Links.Links();
        links.Prefetch = Prefetch;
        System = std::make_unique<TDownloadSystem>(std::move(links));
        return *System;
    }
    // A new download of a file of the test server, started (or queued).
    TLocalDownloadinfo* Add(const std::string& Name) {
        auto info = std::make_unique<TLocalDownloadinfo>(
            std::make_unique<TUrl>("http://127.0.0.1:8080/pub/" + Name), "");
        TLocalDownloadinfo* record = info.get();
        System->AddDownload(std::move(info));
        Services->Loop->Run();
        return record;
    }
    // The scripted fetch of the record's first part, or null.
    TFakePartDownloader* Part(const TLocalDownloadinfo* Info) const {
        TDownloader* downloader = System->AssociatedDownloader(*Info);
        TPartDownloadSlot* slot = downloader ? downloader->FSlots.GetSlot(0) : nullptr;
        return slot ? dynamic_cast<TFakePartDownloader*>(slot->FPartDownloader.get()) : nullptr;
    }
    // One tick of every running timer, then what they posted.
    void Tick() {
        Services->Loop->FireTimers();
        Services->Loop->Run();
    }

    std::unique_ptr<DownloadServices> Services;
    TRecordingLinks Links;
    std::unique_ptr<TDownloadSystem> System;
};
