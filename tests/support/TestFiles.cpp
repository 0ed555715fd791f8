/*
 * Helpers that cross between Windows and Unix paths of the prefix, and that read files back for
 * checks. WinePath and UnixPath translate paths. RunUnixShell starts /bin/sh and waits for a
 * marker file that the command touches last; MakeUnixLink and RemoveUnixLink build their ln and rm
 * commands on it. ListTree, ReadBytes and CrLfLines read what a program left behind.
 */
#include "tests/support/TestFiles.h"

#include "util/ScopedWin.h"

#include <windows.h>

#include <algorithm>

namespace testsupport {

std::string WinePath(std::string unixPath) {
    std::replace(unixPath.begin(), unixPath.end(), '/', '\\');
    return "Z:" + unixPath;
}

std::string UnixPath(const std::string& windowsPath) {
    using Fn = char*(CDECL*)(LPCWSTR);
    // Looked up at run time, so this builds and runs where kernel32 lacks the export; every Unix
    // path is then empty.
    const auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!fn) return {};
    wchar_t wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH);
    char* unix = fn(wide);
    if (!unix) return {};
    // The name is copied before its buffer goes back to the process heap.
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// A Unix child is not waitable from here: the command touches a marker file last, and that is
// waited for. Bounded: a hang guard, not a timing expectation.
bool RunUnixShell(const std::string& command, const std::string& windowsFolder) {
    // The process id and tick count keep the marker names of parallel or successive runs apart.
    const std::string name =
        "unix-done-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    const std::string marker = windowsFolder + "\\" + name;
    // The marker is touched only when the command succeeds (&&), so a failure shows as a timeout.
    std::string line =
        "/bin/sh -c \"" + command + " && touch '" + UnixPath(windowsFolder) + "/" + name + "'\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // 2000 tries, with a 5 ms sleep after each, give up after at least ten seconds.
    for (int i = 0; i < 2000; ++i) {
        if (GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES) {
            // The marker is removed so that the folder ends as it began.
            DeleteFileA(marker.c_str());
            return true;
        }
        Sleep(5);
    }
    return false;
}

namespace {

// The folder part and the name of a Windows path.
std::string FolderOfPath(const std::string& path) {
    // Without a backslash, find_last_of gives npos: the folder is the whole path, and so is the
    // name, since npos + 1 wraps to 0.
    return path.substr(0, path.find_last_of('\\'));
}
std::string NameOfPath(const std::string& path) {
    return path.substr(path.find_last_of('\\') + 1);
}

} // namespace

bool MakeUnixLink(const std::string& target, const std::string& link) {
    // A target beginning with '/' is taken as already Unix, so it need not exist in the prefix.
    const std::string unixTarget = !target.empty() && target[0] == '/' ? target : UnixPath(target);
    const std::string folder = FolderOfPath(link);
    const std::string unixFolder = UnixPath(folder);
    // When either side has no Unix mapping, no command runs.
    if (unixTarget.empty() || unixFolder.empty()) return false;
    return RunUnixShell("ln -s '" + unixTarget + "' '" + unixFolder + "/" + NameOfPath(link) + "'",
                        folder);
}

bool RemoveUnixLink(const std::string& link) {
    const std::string folder = FolderOfPath(link);
    const std::string unixFolder = UnixPath(folder);
    if (unixFolder.empty()) return false;
    // rm without -r never follows the link.
    return RunUnixShell("rm -f '" + unixFolder + "/" + NameOfPath(link) + "'", folder);
}

void ListTree(const std::string& folder, std::vector<std::string>& out) {
    WIN32_FIND_DATAA entry;
    win::UniqueFind find(FindFirstFileA((folder + "\\*").c_str(), &entry));
    // A folder that cannot be listed adds nothing.
    if (!find) return;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        // Each entry is added before its contents, so parents precede children in out.
        out.push_back(folder + "\\" + name);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListTree(folder + "\\" + name, out);
    } while (FindNextFileA(find.get(), &entry));
}

std::string ReadBytes(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    // The size is taken once; bytes written later are not read, and resize trims to what ReadFile
    // delivered.
    std::string bytes(GetFileSize(f, nullptr), '\0');
    DWORD got = 0;
    if (!bytes.empty()) ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(f);
    bytes.resize(got);
    return bytes;
}

std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // "a\r\nb" gives "a" and then "<unterminated>b"; a text ending in CR LF gives no empty last
    // line.
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    if (at < text.size()) lines.push_back("<unterminated>" + text.substr(at));
    return lines;
}

} // namespace testsupport
