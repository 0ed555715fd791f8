/*
 * Makes a path immutable by running chattr on its Unix path, then polls from the Windows side
 * until a write attempt fails. The destructor clears the flag and polls until writing works again.
 * Only the polling shows success, since the Unix child is not waited for.
 */
#include "tests/support/TestImmutable.h"

#include "tests/support/TestFiles.h"

#include "util/ScopedWin.h"

#include <windows.h>

namespace testsupport {

namespace {

// Wine starts Unix programs given by their Unix path.
bool RunUnix(std::string cmd) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

} // namespace

TImmutable::TImmutable(const std::string& path) : Path(path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A folder is probed by creating a file in it, a file by opening it for writing.
    Folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    Unix = UnixPath(path);
    if (Unix.empty() || !RunUnix("/usr/bin/chattr +i \"" + Unix + "\"")) return;
    // True only once writing is seen to fail.
    Immutable = WaitUntilChangeable(false);
}

TImmutable::~TImmutable() {
    // This runs even when the constructor's wait failed, so a flag set late is still cleared.
    if (!Unix.empty() && RunUnix("/usr/bin/chattr -i \"" + Unix + "\"")) WaitUntilChangeable(true);
}

// A Unix child is not waitable from here; its effect is. Bounded: a hang guard, not a timing
// expectation.
bool TImmutable::WaitUntilChangeable(bool changeable) const {
    const std::string probe = Path + "\\~immutable-probe";
    for (int i = 0; i < 2000; ++i) {
        bool can;
        if (Folder) {
            win::UniqueFile f(CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_FLAG_DELETE_ON_CLOSE, nullptr));
            can = static_cast<bool>(f);
        } else {
            win::UniqueFile f(CreateFileA(Path.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
            can = static_cast<bool>(f);
        }
        // Returns as soon as the probe matches the wanted state; false after 2000 tries of 5 ms.
        if (can == changeable) return true;
        Sleep(5);
    }
    return false;
}

} // namespace testsupport
