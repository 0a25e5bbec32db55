/*
 * Loads resources of a module: cursors at the system's default size through LoadImageA, and the
 * raw bytes of any resource copied into a string.
 */
#include "gui/Resources.h"

HINSTANCE MainInstance() {
    return GetModuleHandleA(nullptr);
}

HCURSOR LoadCursorResource(const std::string& name, HINSTANCE instance) {
    return static_cast<HCURSOR>(
        LoadImageA(instance, name.c_str(), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
}

std::string ResourceData(LPCSTR type, LPCSTR name, HINSTANCE instance) {
    HRSRC found = FindResourceA(instance, name, type);
    if (!found) return {};
    // A loaded resource lives as long as its module; nothing is freed here.
    HGLOBAL loaded = LoadResource(instance, found);
    const auto* bytes = static_cast<const char*>(loaded ? LockResource(loaded) : nullptr);
    // The length comes from SizeofResource, so bytes past a zero byte are kept.
    return bytes ? std::string(bytes, SizeofResource(instance, found)) : std::string();
}
