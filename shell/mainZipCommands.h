#pragma once
// The main window's commands on a finished zip archive (menu and list popup): Extract... into
// a folder the user picks, and Extract and Install..., which runs the archive's setup program
// from a fresh temporary folder. GUI thread only.
#include <string>

class TMainForm;

// Whether the archive holds a setup program at its root (enables Extract and Install).
bool SetupFoundInZip(const std::string& ZipFile);
// Gives the commands their handlers.
void ConnectZipCommands(TMainForm& Form);
