#include "shell/TargetChecks.h"

#include "engine/Constants.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/Translator.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"

#include <algorithm>
#include <string_view>

namespace {

std::string Quoted(const std::string& Text) {
    return "\"" + Text + "\"";
}

// The longest path the system's file functions take: MAX_PATH less the terminating zero.
constexpr size_t LongestPath = 259;

// Whether the path holds a character Windows refuses in file and folder names: control
// characters and ':*?"<>|', a ":" only as the drive's ("C:").
bool HasInvalidNameCharacters(std::string_view Path) {
    if (Path.size() >= 2 && Path[1] == ':') Path.remove_prefix(2);
    return std::any_of(Path.begin(), Path.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view(":*?\"<>|").find(c) != std::string_view::npos;
    });
}

// Whether a file or folder of the path is a device ("con.zip", "newdir\\nul.txt"): the
// system opens the device for it, so it seems to exist and takes any write.
bool NamesDevice(std::string_view Path) {
    size_t start = 0;
    while (start <= Path.size()) {
        const size_t end = std::min(Path.find_first_of("\\/", start), Path.size());
        if (IsReservedDeviceName(std::string(Path.substr(start, end - start)))) return true;
        start = end + 1;
    }
    return false;
}

// A path the system cannot use as a file: no name, no folder, a character or a device name
// it refuses, or too long.
bool IsInvalidTargetPath(const std::string& Path) {
    return ExtractFileName(Path).empty() || ExtractFileDir(Path).empty() ||
           HasInvalidNameCharacters(Path) || NamesDevice(Path) || Path.size() > LongestPath;
}

} // namespace

TTargetCheck CheckTargetPath(std::string& Path, TTargetFileSystem& Files,
                             const TTargetPrompts& Prompts,
                             const std::function<bool(const std::string&)>& InUse) {
    Path = Trim(Path);
    // Before any question: a device name seems to exist, a ":" would be taken apart into a
    // folder to make.
    if (IsInvalidTargetPath(Path)) {
        Prompts.Refuse(Translate("Please enter a valid filepath."));
        return {false, true};
    }
    const bool exists = Files.FileExists(Path);
    if (exists && !Prompts.Ask(Translate("The file") + " " + Quoted(Path) + " " +
                               Translate("already exists. Do you want to overwrite it?")))
        return {};
    // Going on would offer to make folders and test writing for a file another download
    // owns.
    if (InUse && InUse(Path)) {
        Prompts.Refuse(Translate("This file name is in use by another downloading process. "
                                 "Please choose another file name."));
        return {};
    }
    const std::string folder = ExtractFileDir(Path);
    if (!Files.FolderExists(folder)) {
        if (!Prompts.Ask(Translate("The directory") + " " + Quoted(folder) + " " +
                         Translate("doesn't exist. Do you want to create it?")))
            return {};
        if (!Files.MakeFolder(folder)) {
            Prompts.Refuse(Translate("The directory couldn't be created."));
            return {false, true};
        }
    }
    // The download writes a new file there when it ends; an existing one (the user agreed to
    // replace it) must open for writing too. Neither test may change what the user has.
    if (!Files.CanCreateFileIn(folder) || (exists && !Files.CanWriteFile(Path))) {
        Prompts.Refuse(Translate("The file") + " " + Quoted(Path) + " " +
                       Translate("couldn't be opened for writing."));
        return {false, true};
    }
    return {true, false, exists};
}

std::string ProposedTargetPath(const TUrl& Url, const std::string& Folder) {
    const std::string folder = IncludeTrailingBackslash(Folder);
    const std::string name = SafeFileNameFromUrl(Url);
    if (name.empty()) return folder + TextUnknown;
    return MakeUniqueFileName(folder + name);
}
