#pragma once
// The program's folder pickers speak its language rather than the system's: their caption
// above the tree and their "New folder" button take the translated texts. Windows only.
class TFolderDialog;

void SetFolderDialogCaptions(TFolderDialog& Picker);
