/*
 * Links the target checks to system-modal message boxes titled with the product name, and opens
 * the save dialog, both through Prompt(). The folder chosen in the dialog is handed back through
 * LastFolder, so the caller can start the next dialog there.
 */
#include "shell/TargetDialog.h"

#include "engine/Constants.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Url.h"
#include "gui/Dialogs.h"
#include "gui/Prompt.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"

namespace {

// The nearest folder at or above Folder that is there, or "" when none is: the system's
// save dialog cannot open in a missing folder and opens in the program's working folder
// instead.
std::string NearestExistingFolder(std::string Folder) {
    // Climbs one level per pass, for example from "C:\a\b\" to "C:\a\". When the parent no longer
    // differs from Folder, "" is returned instead of looping forever.
    while (!Folder.empty() && !DirectoryExists(Folder)) {
        std::string parent = ExtractFilePath(ExcludeTrailingBackslash(Folder));
        if (parent == Folder) return "";
        Folder = std::move(parent);
    }
    return Folder;
}

} // namespace

TTargetPrompts TargetPrompts() {
    TTargetPrompts prompts;
    prompts.Ask = [](const std::string& Question) {
        return Prompt().MessageBox(Question, ProductName,
                                   MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) == IDYES;
    };
    prompts.Refuse = [](const std::string& Text) {
        Prompt().MessageBox(Text, ProductName, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    };
    return prompts;
}

std::string ChooseTargetFile(TComponent* Owner, const TUrl& Url, const std::string& CurrentPath,
                             std::string& LastFolder) {
    const std::string urlName = SafeFileNameFromUrl(Url);
    const std::string name = urlName.empty() ? TextUnknown : urlName;
    // The fallback order is the current path's folder, then the last chosen folder, then the
    // default download folder option, each moved up to its nearest existing folder.
    std::string folder = NearestExistingFolder(ExtractFilePath(CurrentPath));
    if (folder.empty()) folder = NearestExistingFolder(LastFolder);
    if (folder.empty())
        folder = NearestExistingFolder(
            ReadString(OptionsSection, "DefaultDownloadDirectory", "C:\\Download"));
    TSaveDialog dialog(Owner);
    dialog.SetFileName(name);
    dialog.SetInitialDir(folder);
    // The extension keeps its dot: ".zip" gives the filter "(*.zip)|*.zip|All files (*.*)|*.*" and
    // the default extension "zip".
    const std::string ext = ExtractFileExt(name);
    if (!ext.empty()) {
        dialog.SetFilter("(*" + ext + ")|*" + ext + "|All files (*.*)|*.*");
        dialog.SetDefaultExt(ext.substr(1));
    }
    // On cancel, LastFolder stays as it was.
    if (!Prompt().Execute(dialog)) return "";
    LastFolder = ExtractFilePath(dialog.FileName());
    return dialog.FileName();
}
