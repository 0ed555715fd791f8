// Program start and end of the shell: a safe DLL search, the shell-folder lookup, and OLE when
// first needed.
#include "util/Errors.h"
#include "util/InstUtils.h"
#include "util/Ole.h"
#include "util/SystemLibrary.h"
#include "util/WideText.h"

#include <windows.h>

#include <ole2.h>

namespace {

using SHGetFolderPathWProc = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
using SetDefaultDllDirectoriesProc = BOOL(WINAPI*)(DWORD);
using OleInitializeProc = HRESULT(WINAPI*)(LPVOID);
using OleUninitializeProc = void(WINAPI*)();
using CoCreateInstanceProc = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);

constexpr DWORD LoadLibrarySearchSystem32 = 0x800; // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD ShGfpTypeCurrent = 0;              // SHGFP_TYPE_CURRENT

SHGetFolderPathWProc ShGetFolderPath = nullptr;
// OLE: started by one thread, the user interface's, and ended by ShutDownShell.
bool OleStarted = false;
DWORD OleThread = 0;
OleUninitializeProc OleEnd = nullptr;
CoCreateInstanceProc CoCreate = nullptr;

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
    ResolveShellLookup();
}

void StartOle() {
    if (OleThread != 0) {
        if (OleThread != GetCurrentThreadId())
            throw ELogicError("OLE is started on the user-interface thread only");
        return;
    }
    OleThread = GetCurrentThreadId();
    // Not a static import: the library and the ones it brings would load, and start, before
    // the program's first line, also where nothing needs them before the window shows.
    const HMODULE ole = LoadSystemLibrary("ole32.dll");
    const auto init = ole ? LookUp<OleInitializeProc>(ole, "OleInitialize") : nullptr;
    OleEnd = ole ? LookUp<OleUninitializeProc>(ole, "OleUninitialize") : nullptr;
    CoCreate = ole ? LookUp<CoCreateInstanceProc>(ole, "CoCreateInstance") : nullptr;
    // Once per run: ShutDownShell balances exactly one initialization.
    OleStarted = init && OleEnd && SUCCEEDED(init(nullptr));
}

HRESULT CreateComObject(REFCLSID cls, REFIID iid, void** object) {
    *object = nullptr;
    if (!OleStarted || OleThread != GetCurrentThreadId() || !CoCreate)
        return CO_E_NOTINITIALIZED;
    return CoCreate(cls, nullptr, CLSCTX_INPROC_SERVER, iid, object);
}

void ShutDownShell() {
    if (OleStarted) OleEnd();
    OleStarted = false;
    OleThread = 0;
}

std::string GetShellFolder(int csidl) {
    ResolveShellLookup(); // also for callers that run without the program's start-up
    if (!ShGetFolderPath) return {};
    wchar_t buffer[MAX_PATH + 1] = {};
    if (ShGetFolderPath(nullptr, csidl, nullptr, ShGfpTypeCurrent, buffer) != S_OK) return {};
    buffer[MAX_PATH] = L'\0';
    return Narrow(buffer);
}
