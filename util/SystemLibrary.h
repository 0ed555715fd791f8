// Libraries the setup loads at run time: from the system folder only, and their functions
// looked up by name, so that nothing newer than Windows 2000 is imported statically.
#pragma once

#include <windows.h>

// A setup is started from a downloads folder, where a planted DLL of a system name may wait;
// so the library comes from the system folder only, never from the setup's own folder.
HMODULE LoadSystemLibrary(const char* name);
// True where the system can limit a library search to its own folder (SetDefaultDllDirectories).
bool SystemSearchAvailable();

template <typename Proc> Proc LookUpProc(HMODULE module, const char* name) {
    // GetProcAddress hands back a generic function pointer; the cast goes through void*.
    return module ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}
