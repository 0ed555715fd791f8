/*
 * Finds processes by their full program path and ends them. ProcessesOfImage narrows a process
 * snapshot by file name and then confirms each process by its full path. EndProcessesOfImage asks
 * each one's windows to close before it falls back to TerminateProcess.
 */
#include "tests/support/TestProcesses.h"

#include "util/ScopedWin.h"

#include <tlhelp32.h>

namespace testsupport {

namespace {

using QueryImageNameProc = BOOL(WINAPI*)(HANDLE, DWORD, LPSTR, PDWORD);

BOOL CALLBACK CloseWindowOf(HWND window, LPARAM processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(processId)) PostMessageA(window, WM_CLOSE, 0, 0);
    return TRUE;
}

} // namespace

std::vector<DWORD> ProcessesOfImage(const std::string& image) {
    const auto query = reinterpret_cast<QueryImageNameProc>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA")));
    std::vector<DWORD> ids;
    win::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot || !query) return ids;
    // Snapshot entries carry only the file name, so "C:\a\setup.exe" first matches "setup.exe",
    // and the full path then tells copies in other folders apart.
    const std::string name = image.substr(image.find_last_of('\\') + 1);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32First(snapshot.get(), &entry); ok;
         ok = Process32Next(snapshot.get(), &entry)) {
        if (lstrcmpiA(entry.szExeFile, name.c_str()) != 0) continue;
        win::UniqueHandle process(
            OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID));
        char path[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (process && query(process.get(), 0, path, &size) && lstrcmpiA(path, image.c_str()) == 0)
            ids.push_back(entry.th32ProcessID);
    }
    return ids;
}

void EndProcessesOfImage(const std::string& image) {
    for (const DWORD id : ProcessesOfImage(image)) {
        win::UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
        if (!process) continue;
        // WM_CLOSE is posted to each top-level window of the process, so that it can end on its
        // own.
        EnumWindows(CloseWindowOf, static_cast<LPARAM>(id));
        // Up to 15 seconds to close, then it is ended with exit code 1 and given up to 5 seconds
        // more.
        if (WaitForSingleObject(process.get(), 15000) != WAIT_OBJECT_0) {
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 5000);
        }
    }
}

} // namespace testsupport
