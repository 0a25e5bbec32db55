#include "vtree/VTGlobals.h"

#include "gui/Screen.h"
#include "vtree/VTErrors.h"
#include "vtree/VTGdi.h"

#include <mmsystem.h>

#include <mutex>

namespace {

struct TListResource {
    const char* Name;
    bool Masked;
};
// In the order of TCheckImageKind, then the utility images.
constexpr TListResource ListResources[7] = {{"VT_CHECK_LIGHT", true}, {"VT_CHECK_DARK", true},
                                            {"VT_TICK_LIGHT", true},  {"VT_TICK_DARK", true},
                                            {"VT_FLAT", true},        {"VT_XP", false},
                                            {"VT_UTILITIES", true}};

TVTGlobals* globals = nullptr;
int references = 0;
std::mutex imageLock;

} // namespace

TVTGlobals::TReference::TReference() {
    if (references++ == 0) {
        try {
            globals = new TVTGlobals;
        } catch (...) {
            --references;
            throw;
        }
    }
    globals_ = globals;
}

TVTGlobals::TReference::~TReference() {
    if (--references == 0) {
        delete globals;
        globals = nullptr;
    }
}

TVTGlobals::TVTGlobals() : system_(CurrentSystemInfo()) {
    referenceFormat_ = RegisterClipboardFormatA("Virtual Tree Reference");
    for (size_t i = 0; i < lists_.size(); ++i) {
        lists_[i] = std::make_unique<TImageList>(nullptr, 16, 16);
        LoadInternalImage(*lists_[i], ListResources[i].Name, ListResources[i].Masked);
    }
    // Timed scrolling and animation steps need a finer clock than the default 15 ms.
    timeBeginPeriod(1);
    Screen.SetCursors(crHeaderSplit, LoadCursorA(GetModuleHandleA(nullptr), "VT_HEADERSPLIT"));
}

TVTGlobals::~TVTGlobals() {
    timeEndPeriod(1);
}

void TVTGlobals::ReloadImages() {
    for (size_t i = 0; i < lists_.size(); ++i)
        if (ListResources[i].Masked)
            LoadInternalImage(*lists_[i], ListResources[i].Name, ListResources[i].Masked);
}

void LoadInternalImage(TImageList& List, const std::string& ResourceName, bool Masked) {
    std::lock_guard<std::mutex> lock(imageLock);
    // Every list keys its tiles on the top-left pixel; only the masked ones take the system's
    // colours for their white, silver and grey.
    if (!List.LoadStrip(GetModuleHandleA(nullptr), ResourceName, true, 0, Masked))
        AssertionFailed(("Internal image \"" + ResourceName + "\" is missing or corrupt.").c_str(),
                        __LINE__);
}

COLORREF ColorToImageListColor(TColor Color) {
    if (Color == clNone) return CLR_NONE;
    if (Color == clDefault) return CLR_DEFAULT;
    return ColorToRGB(Color);
}
