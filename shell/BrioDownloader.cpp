// The program. The single-instance decision comes first, before anything else is made: a
// later start hands its first argument to the running one and ends. The first instance sets
// up the process-wide objects, builds the main window and runs the message loop.
#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/GeneralFunctions.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/ServerStats.h"
#include "engine/Translator.h"
#include "gui/OleSession.h"
#include "gui/Prompt.h"
#include "runtime/Application.h"
#include "runtime/Exception.h"
#include "runtime/FormatSettings.h"
#include "shell/BrowserIntegration.h"
#include "shell/Downloads.h"
#include "shell/InstanceManager.h"
#include "shell/StoredRecords.h"
#include "shell/main.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Only the first argument counts; a URL with blanks arrives whole when it is quoted.
std::string FirstArgument() {
    return __argc > 1 ? __argv[1] : "";
}

int RunProgram(const std::string& Argument, TInstanceManager& Instance) {
    SetFormatSettings(LocaleFormatSettings());
    SetProgramFolders(GetProgramFileName());
    // Read while the window is made; the coordinator takes it when it loads.
    TRecordPrefetch prefetch(TDownloadSystem::PartialDownloadsFolder(),
                             ReadBool(OptionsSection, "RemoveUnexistingFilesFromList", true));
    CreateCategoryList(CategoriesFile);
    CreateServerStats(ProgramFolder);
    TOleSession ole;
    Application().Initialize();
    Application().SetTitle(ProductName);

    auto form = std::make_unique<TMainForm>(nullptr);
    Form_Main = form.get();
    SetMainForm(form.get());
    form->FormCreate(Argument, &Instance, &prefetch);
    Application().Run();
    form->FormDestroy();
    SetMainForm(nullptr);
    form.reset();
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string argument = FirstArgument();
    std::unique_ptr<TInstanceManager> instance;
    try {
        instance = std::make_unique<TInstanceManager>(argument);
    } catch (const std::exception& e) {
        Prompt().MessageBox(e.what(), ProductName, MB_OK | MB_ICONSTOP);
        return 1;
    }
    switch (instance->Role()) {
    case TInstanceRole::HandedOver:
    case TInstanceRole::Busy:
        return 0;
    case TInstanceRole::NoAnswer:
        Prompt().MessageBox(ProductName + Translate(" is already running but does not answer."),
                            ProductName, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    case TInstanceRole::First:
    case TInstanceRole::Alone:
        break;
    }
    // Uninstalling removes what the browser integration put in place and ends before any
    // window shows.
    if (argument == "/uninstall") {
        SetProgramFolders(GetProgramFileName());
        TBrowserIntegration(ProgramFolder).UninstallBD();
        return 0;
    }
    int status = 1;
    Guarded("program BrioDownloader", [&] { status = RunProgram(argument, *instance); });
    return status;
}
