#include "shell/FolderPickerCaptions.h"

#include "engine/Translator.h"
#include "runtime/StringList.h"
#include "shell/components/FolderDialog.h"

void SetFolderDialogCaptions(TFolderDialog& Picker) {
    // Only a "Default" entry: the picker's own texts by system language would win otherwise.
    TStringList labels;
    labels.Add("Default=" + Translate("Current folder:"));
    Picker.SetLabelCaptions(labels);
    TStringList buttons;
    buttons.Add("Default=" + Translate("New folder"));
    Picker.SetNewFolderCaptions(buttons);
}
