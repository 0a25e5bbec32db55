#include "shell/mainZipCommands.h"

#include "engine/Constants.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/Translator.h"
#include "gui/Prompt.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"
#include "shell/DownloadCompleteRules.h"
#include "shell/FolderPickerCaptions.h"
#include "shell/ZipArchive.h"
#include "shell/components/FolderDialog.h"
#include "shell/main.h"

namespace {

// The focused record when it is a zip archive, else null.
TLocalDownloadinfo* FocusedArchive(TMainForm& Form) {
    TLocalDownloadinfo* info = Form.FocusedRecord();
    return info && IsZipFileName(info->LocalFileName) ? info : nullptr;
}

void Extract(TMainForm& Form) {
    Guarded("procedure TForm_Main.Extract1Click(Sender: TObject)", [&] {
        TLocalDownloadinfo* info = FocusedArchive(Form);
        if (!info) return;
        TFolderDialog picker(&Form);
        SetFolderDialogCaptions(picker);
        picker.SetFolder(ExtractFileDir(info->LocalFileName));
        if (!picker.Execute()) return;
        const std::string folder = IncludeTrailingBackslash(picker.Folder());
        const TExtraction result = ExtractAllFromZipFile(info->LocalFileName, folder);
        const std::string done = Translate("File(s) extracted to:") + " " + folder;
        if (result.Complete()) return ShowMessage(done);
        const std::string problems = ExtractionProblems(result, info->LocalFileName);
        Prompt().MessageBox(result.Opened ? done + "\r\r" + problems : problems, ProductName,
                            MB_OK | MB_ICONEXCLAMATION);
    });
}

void ExtractAndInstall(TMainForm& Form) {
    Guarded("procedure TForm_Main.ExtractandInstall1Click(Sender: TObject)", [&] {
        TLocalDownloadinfo* info = Form.FocusedRecord();
        if (!info) return;
        const std::string setup = FindSetupFileInZip(info->LocalFileName);
        if (setup.empty() || setup == NotAZipFile) return;
        TExtraction result;
        ExtractAllAndRun(info->LocalFileName, setup, result);
        if (!result.Complete())
            Prompt().MessageBox(ExtractionProblems(result, info->LocalFileName), ProductName,
                                MB_OK | MB_ICONEXCLAMATION);
    });
}

} // namespace

bool SetupFoundInZip(const std::string& ZipFile) {
    const std::string setup = FindSetupFileInZip(ZipFile);
    return !setup.empty() && setup != NotAZipFile;
}

void ConnectZipCommands(TMainForm& Form) {
    for (TMenuItem* item : {Form.Extract1, Form.Extract2})
        item->OnClick = [&Form](TComponent*) { Extract(Form); };
    for (TMenuItem* item : {Form.ExtractandInstall1, Form.ExtractandInstall2})
        item->OnClick = [&Form](TComponent*) { ExtractAndInstall(Form); };
    Form.VDT_DownloadsFocusChanged();
}
