#pragma once
// The windows' side of choosing where a download is saved: the target checks' questions
// and refusals as message boxes titled with the product name, and the "Change..." save
// dialog, both through the prompt service. GUI thread only.
#include "shell/TargetChecks.h"

#include <string>

class TComponent;
class TUrl;

// Yes/No questions with the question icon, refusals with the exclamation icon; both
// system-modal.
TTargetPrompts TargetPrompts();

// The save dialog for a download of Url: it proposes the URL's file name (the translated
// "Unknown" when it has none) in the folder of CurrentPath, else in LastFolder, else in the
// default download folder, filtered by the name's extension. The chosen path, or "" when
// cancelled; LastFolder keeps the folder chosen.
std::string ChooseTargetFile(TComponent* Owner, const TUrl& Url, const std::string& CurrentPath,
                             std::string& LastFolder);
