#pragma once
// The download dialogs under Wine and Xvfb against nginx: the real coordinator with the
// real download controllers and combining threads, the program's windows for its downloads,
// recording stand-ins for the list's rows, and scripted message boxes.
#include "engine/CombineParts.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/FileStore.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "gui/Prompt.h"
#include "runtime/FileNames.h"
#include "shell/Auth.h"
#include "shell/DownloadDialogs.h"
#include "shell/DownloadWindowLinks.h"
#include "shell/Downloads.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/NginxTestEnv.h"
#include "tests/support/Pump.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

// The bytes of a served file.
inline std::string DialogTestBytes(size_t Size) {
    return TestBytes(Size, 1);
}

class DialogsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(Env.Port.empty()) << "needs the harness's nginx";
        OldPrompt = SetPrompt(&Answers);
        TNginxTestEnv::EmptyFolder(PartialFolder);
        TNginxTestEnv::EmptyFolder(TargetFolder);
        WriteString(OptionsSection, "DefaultDownloadDirectory",
                    ExcludeTrailingBackslash(TargetFolder));
        WriteString(OptionsSection, "PartialDownloadsDirectory",
                    ExcludeTrailingBackslash(PartialFolder));
        WriteBool(OptionsSection, "ShowSaveDialog", true);
        WriteBool(OptionsSection, "ShowCompletedDialog", false);
        WriteBool(OptionsSection, "ShowDownloadWindow", false);
        WriteBool(OptionsSection, "TryLocalMirrorlist", false);
        WriteInteger(OptionsSection, "SplitParts", 2);
    }
    void TearDown() override {
        if (DownloadSystem == System.get()) DownloadSystem = nullptr;
        System.reset();
        PumpFor(100);
        SetPrompt(OldPrompt);
    }

    // The coordinator, made after the test's settings.
    void Start() {
        TDownloadSystemLinks links = Recording.Links(Combiner.get());
        links.Windows = &Dialogs;
        links.Logins = &Dialogs;
        System = std::make_unique<TDownloadSystem>(links);
        DownloadSystem = System.get();
    }
    // A file served by nginx; its URL.
    std::string Serve(const std::string& Name, const std::string& Data) {
        Files().MakeFolder(ExtractFilePath(Env.Root + Name));
        EXPECT_TRUE(Files().Write(Env.Root + Name, Data));
        return Url(Name);
    }
    // Name may hold nginx's folders ("paced\\x.bin").
    std::string Url(std::string Name) const {
        std::replace(Name.begin(), Name.end(), '\\', '/');
        return "http://127.0.0.1:" + Env.Port + "/" + Name;
    }
    TLocalDownloadinfo* Add(const std::string& Url) {
        auto info = std::make_unique<TLocalDownloadinfo>(std::make_unique<TUrl>(Url), "");
        TLocalDownloadinfo* record = info.get();
        System->AddDownload(std::move(info));
        return record;
    }
    // A download of the slow location that holds the only place of a limit of one for far
    // longer than a test: the downloads added after it wait "Queued". It asks nothing.
    void HoldTheOnlyPlace() {
        WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 1);
        const bool ask = ReadBool(OptionsSection, "ShowSaveDialog", true);
        WriteBool(OptionsSection, "ShowSaveDialog", false);
        Add(Serve("slow\\holder.bin", DialogTestBytes(8 * 1024 * 1024)));
        WriteBool(OptionsSection, "ShowSaveDialog", ask);
    }
    // The save-as window of the download with the id.
    TForm_DownloadFileInfo* SaveAs(TDownloadId Id) const {
        TDownloadForms* forms = System->FindDownloadForms(Id);
        auto* link =
            forms ? dynamic_cast<TFileInfoWindowLink*>(forms->FileInfoForm.get()) : nullptr;
        return link ? &link->Form() : nullptr;
    }
    bool WaitForStatus(const TLocalDownloadinfo* Info, const std::string& Status,
                       DWORD Ms = 60000) {
        return PumpUntil([&] { return Info->Status == Status; }, Ms);
    }
    // The question texts asked so far.
    std::vector<std::string> Asked() const {
        std::vector<std::string> texts;
        for (const auto& question : Answers.Asked)
            texts.push_back(question.Text);
        return texts;
    }

    TNginxTestEnv Env{"bdm-dialogs-"};
    const std::string PartialFolder = Env.Folder + "Partial\\";
    const std::string TargetFolder = Env.Folder + "Downloads\\";
    TScriptedPrompt Answers;
    TPromptService* OldPrompt = nullptr;
    std::unique_ptr<TPartsCombiner> Combiner = CreateThreadCombiner();
    TRecordingLinks Recording;
    TDownloadDialogs Dialogs;
    std::unique_ptr<TDownloadSystem> System;
};
