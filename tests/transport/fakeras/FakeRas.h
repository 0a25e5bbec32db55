#pragma once
// The test's hold on the scripted remote access library (fakeras/FakeRasapi32.cpp), loaded as
// "rasapi32.dll" in place of the system's (WINEDLLOVERRIDES=rasapi32=n, the test program
// beside it).
#include "runtime/WinApi.h"

struct TFakeRas {
    void (*Reset)();
    void (*AddEntry)(const char*);
    HRASCONN (*AddConnection)(const char*, const char*, const char*, DWORD, DWORD, int);
    void (*Fail)(const char*, DWORD);
    int (*Calls)(const char*);

    // Finds the functions in the loaded library; false when the system's was loaded.
    bool Bind() {
        HMODULE module = LoadLibraryA("rasapi32.dll");
        if (!module) return false;
        Take(module, "FakeRas_Reset", Reset);
        Take(module, "FakeRas_AddEntry", AddEntry);
        Take(module, "FakeRas_AddConnection", AddConnection);
        Take(module, "FakeRas_Fail", Fail);
        Take(module, "FakeRas_Calls", Calls);
        return Reset && AddEntry && AddConnection && Fail && Calls;
    }

  private:
    template <class T> static void Take(HMODULE Module, const char* Name, T& Target) {
        Target = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
    }
};
