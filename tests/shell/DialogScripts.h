#pragma once
// Scripts that answer the main window's modal dialogs from inside their modal loops: each
// returns a timer that waits for its dialog to show, fills it and confirms it. Kept apart
// from the main window's header, whose list control names a scroll style of its own.
#include "runtime/Timer.h"

#include <memory>
#include <string>

// The options window: the language chosen by its name, then OK.
std::unique_ptr<TTimer> ChooseLanguageWhenOptionsOpen(const std::string& Language);
// The category window: a name, extensions and a folder, then OK.
std::unique_ptr<TTimer> FillCategoryWhenItOpens(const std::string& Name,
                                                const std::string& Extensions,
                                                const std::string& Folder);
