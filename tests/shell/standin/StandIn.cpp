// A stand-in for one of the browser-integration libraries that ship beside the program: its
// self-registration entry points only append "<library> <entry point>" to the file named by
// BDM_STANDIN_LOG, so tests see which calls the program made.
#include <windows.h>

#include <cstdio>

namespace {

void Log(const char* EntryPoint) {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("BDM_STANDIN_LOG", path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    if (FILE* log = std::fopen(path, "ab")) {
        std::fprintf(log, "%s %s\n", STANDIN_NAME, EntryPoint);
        std::fclose(log);
    }
}

} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
    Log("DllRegisterServer");
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
    Log("DllUnregisterServer");
    return S_OK;
}
