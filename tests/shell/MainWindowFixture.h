#pragma once
// The main window made without its start-up, over stored records in an in-memory store,
// with scripted message boxes; a coordinator over the records is shown in its list on demand.
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "gui/Prompt.h"
#include "runtime/FileNames.h"
#include "shell/Downloads.h"
#include "shell/main.h"
#include "tests/engine/DownloadFakes.h"
#include "tests/engine/RecordsFixture.h"
#include "tests/shell/MainWindowList.h"
#include "tests/shell/MainWindowSettings.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class MainWindowTest : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        OldPrompt = SetPrompt(&Answers);
        TranslateConstants();
        WriteMainWindowTestSettings(*Store);
        WriteBool(OptionsSection, "LargeButtons", true);
        Form = std::make_unique<TMainForm>(nullptr);
        Form->SetBounds(10, 10, 623, 432);
        Form->Show();
        PumpFor(50);
    }
    void TearDown() override {
        Form.reset();
        if (DownloadSystem == System.get()) DownloadSystem = nullptr;
        System.reset();
        Services.reset();
        SetPrompt(OldPrompt);
        RecordsFixture::TearDown();
    }
    void StoreRecord(const std::string& Name, const std::string& Status) {
        StoreTestRecord(*Store, Name, Status);
    }
    // The coordinator over the stored records (by default a done, a paused and a scheduled
    // one), shown in the list's "All" view.
    void StartDownloads(bool Stored = true) {
        if (Stored) {
            StoreRecord("a.zip", StatusDone);
            StoreRecord("b.bin", StatusPaused);
            StoreRecord("c.bin", StatusScheduled);
        }
        Services = std::make_unique<DownloadServices>();
        ShowNewSystem();
    }
    // A new coordinator over the stored records, shown in the list's "All" view; the one
    // before goes once the list no longer shows its records.
    void ShowNewSystem() {
        TDownloadSystemLinks links;
        links.Rows = Form->DownloadList.get();
        links.Combiner = Combiner;
        auto system = std::make_unique<TDownloadSystem>(links);
        ShowInMainWindow(*Form, *system);
        System = std::move(system);
    }
    TLocalDownloadinfo* RecordOf(const std::string& Name) {
        for (TLocalDownloadinfo* info : System->Downloads.FItems)
            if (ExtractFileName(info->LocalFileName) == Name) return info;
        return nullptr;
    }
    PVirtualNode RowOf(const std::string& Name) {
        TLocalDownloadinfo* info = RecordOf(Name);
        return info ? Form->DownloadList->AssociatedRow(*info) : nullptr;
    }

    TScriptedPrompt Answers;
    TPromptService* OldPrompt = nullptr;
    // Joins the parts of the coordinators made from then on; none when null.
    TPartsCombiner* Combiner = nullptr;
    std::unique_ptr<DownloadServices> Services;
    std::unique_ptr<TDownloadSystem> System;
    std::unique_ptr<TMainForm> Form;
};
