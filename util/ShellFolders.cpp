// Program start and end of the shell: a safe DLL search, OLE, and the shell-folder lookup.
#include "util/InstUtils.h"
#include "util/SystemLibrary.h"
#include "util/WideText.h"

#include <windows.h>

#include <ole2.h>

namespace {

using SHGetFolderPathWProc = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
using SetDefaultDllDirectoriesProc = BOOL(WINAPI*)(DWORD);

constexpr DWORD LoadLibrarySearchSystem32 = 0x800; // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD ShGfpTypeCurrent = 0;              // SHGFP_TYPE_CURRENT

SHGetFolderPathWProc ShGetFolderPath = nullptr;
bool OleStarted = false;

template <typename Proc> Proc LookUp(HMODULE module, const char* name) {
    // GetProcAddress hands back a generic function pointer; the cast goes through void*.
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}


// Resolved once; the libraries stay loaded for the whole run. A thread that comes meanwhile waits
// for the first one's answer (the initialization of a local static). Not std::call_once: that
// brings the runtime's emulation of POSIX threads and thread-local storage into the setup.
void ResolveShellLookup() {
    static const bool resolved = [] {
        for (const char* library : {"shell32.dll", "shfolder.dll"}) {
            const HMODULE module = LoadSystemLibrary(library);
            if (!module) continue;
            ShGetFolderPath = LookUp<SHGetFolderPathWProc>(module, "SHGetFolderPathW");
            if (ShGetFolderPath) break;
        }
        return true;
    }();
    (void)resolved;
}

} // namespace

bool SystemSearchAvailable() {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel && LookUp<SetDefaultDllDirectoriesProc>(kernel, "SetDefaultDllDirectories");
}

HMODULE LoadSystemLibrary(const char* name) {
    if (SystemSearchAvailable()) return LoadLibraryExW(Widen(name).c_str(), nullptr, LoadLibrarySearchSystem32);
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::string path = Narrow(system, length);
    AppendBackslash(path);
    path += name;
    // Its own dependencies are then looked for beside it first, also in the system folder.
    return LoadLibraryExW(Widen(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void StartUpShell() {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel)
        if (auto setDefault =
                LookUp<SetDefaultDllDirectoriesProc>(kernel, "SetDefaultDllDirectories"))
            setDefault(LoadLibrarySearchSystem32);
    // Once per run: ShutDownShell balances exactly one initialization.
    if (!OleStarted) OleStarted = SUCCEEDED(OleInitialize(nullptr));
    ResolveShellLookup();
}

void ShutDownShell() {
    if (OleStarted) OleUninitialize();
    OleStarted = false;
}

std::string GetShellFolder(int csidl) {
    ResolveShellLookup(); // also for callers that run without the program's start-up
    if (!ShGetFolderPath) return {};
    wchar_t buffer[MAX_PATH + 1] = {};
    if (ShGetFolderPath(nullptr, csidl, nullptr, ShGfpTypeCurrent, buffer) != S_OK) return {};
    buffer[MAX_PATH] = L'\0';
    return Narrow(buffer);
}
